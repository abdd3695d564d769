// libFuzzer target for the language file: the input is loaded as the
// language file and a few texts are looked up.
#include "common/LangText.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tl::fuzz::WriteInput(QStringLiteral("zodirovulang_en.ini"), data, size);
    tl::LoadLanguageFile(0, tl::LangProgram::Player, tl::fuzz::Folder().path());
    for (const char16_t* key : {u"AM", u"PM", u"TITLE", u"TURN"}) {
        const QString text = tl::GetLangText(u"GUI", key, QStringLiteral("default"));
        if (text.size() > tl::LangTextLimit(tl::LangProgram::Player))
            __builtin_trap();
    }
    tl::LoadLanguageFile(0, tl::LangProgram::Configurator, tl::fuzz::Folder().path());
    (void)tl::GetLangText(u"GUI", u"AM");
    return 0;
}
