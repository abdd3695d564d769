// libFuzzer target for judgment files (a file of the user's choice).
// Properties: a file taken in gives settings the points dialog accepts (no
// score can leave 0..100); those settings written into a judgment file of
// our own read back the same.
#include "player/EDR/EDRSetupRules.h"
#include "player/EDR/JudgmentFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tl::EDRSettings defaults;
    const QString path = tl::fuzz::WriteInput(QStringLiteral("judgment.ini"), data, size);
    const tl::JudgmentImport taken = tl::ReadJudgmentFile(path, defaults);
    if (taken.error != tl::JudgmentImportError::None)
        return 0;
    if (tl::CheckPointSettings(taken.settings))
        __builtin_trap();

    const QString again = tl::fuzz::Folder().filePath(QStringLiteral("again.ini"));
    QFile::remove(again);
    if (!tl::WriteJudgmentFile(again, taken.settings))
        __builtin_trap();
    const tl::JudgmentImport back = tl::ReadJudgmentFile(again, defaults);
    if (back.error != tl::JudgmentImportError::None || !(back.settings == taken.settings))
        __builtin_trap();
    return 0;
}
