#include "LangText.h"

#include "FileIo.h"
#include "Folders.h"
#include "Profile.h"

#include <QFile>
#include <QHash>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace tl {

namespace {

// Codes of indices 1 to 29; the two programs differ only at index 17.
constexpr std::array<const char*, 30> kPlayerCodes = {
    "en", "kr", "jp", "sp", "po", "pt", "cz", "da", "du", "fn", "hg", "it", "ru", "he", "ar",
    "tk", "fr", "ge", "cs", "ct", "gr", "hi", "ng", "rm", "se", "sl", "th", "uk", "uz", "vt",
};
constexpr std::array<const char*, 30> kConfiguratorCodes = {
    "en", "kr", "jp", "sp", "po", "pt", "cz", "da", "du", "fn", "hg", "it", "ru", "he", "ar",
    "tk", "fr", "fe", "cs", "ct", "gr", "hi", "ng", "rm", "se", "sl", "th", "uk", "uz", "vt",
};

// The texts of one file, keyed by case-folded section and key.
struct Texts {
    QString path;
    int limit = 499;
    QHash<QString, QString> values;
};

std::shared_mutex g_mutex;
std::shared_ptr<const Texts> g_texts = std::make_shared<Texts>();

QString mapKey(QStringView section, QStringView key)
{
    return section.toString().toCaseFolded() + QChar(0) + key.toString().toCaseFolded();
}

// As the profile reader would hand the value over: cut to the limit, then
// backslash-n turned into line feeds.
QString finish(QString text, int limit)
{
    if (text.size() > limit)
        text.truncate(limit);
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

std::shared_ptr<const Texts> readTexts(const QString& path, int limit)
{
    auto texts = std::make_shared<Texts>();
    texts->path = path;
    texts->limit = limit;
    ProfileFile file;
    if (!file.load(path))
        return texts;
    for (const QString& section : file.sectionNames()) {
        // readSection gives the first section of a name, each key in file
        // order: the first occurrence of a key wins, as in the profile reader.
        for (const auto& [key, value] : file.readSection(section)) {
            const QString k = mapKey(section, key);
            if (!texts->values.contains(k))
                texts->values.insert(k, value);
        }
    }
    return texts;
}

}  // namespace

QString LanguageCode(int index, LangProgram program)
{
    const auto& codes = program == LangProgram::Configurator ? kConfiguratorCodes : kPlayerCodes;
    if (index < 1 || index >= int(codes.size()))
        index = 0;
    return QLatin1String(codes[std::size_t(index)]);
}

int LangTextLimit(LangProgram program)
{
    return program == LangProgram::Configurator ? 1023 : 499;
}

namespace {
std::atomic<unsigned> g_generation{0};
}  // namespace

QString LoadLanguageFile(int index, LangProgram program, const QString& folder)
{
    const QString dir = folder.isEmpty() ? StandardFolder(Folder::Program) : folder;
    QString path = dir + QStringLiteral("/zodirovulang_%1.ini").arg(LanguageCode(index, program));
    if (QFile file; !OpenRegularFile(file, path))
        path = dir + QStringLiteral("/zodirovulang_en.ini");
    std::shared_ptr<const Texts> texts = readTexts(path, LangTextLimit(program));
    std::unique_lock lock(g_mutex);
    g_texts = std::move(texts);
    g_generation.fetch_add(1);
    return path;
}

unsigned LanguageGeneration()
{
    return g_generation.load();
}

QString LanguageFilePath()
{
    std::shared_lock lock(g_mutex);
    return g_texts->path;
}

QString GetLangText(QStringView section, QStringView key, const QString& def)
{
    std::shared_ptr<const Texts> texts;
    {
        std::shared_lock lock(g_mutex);
        texts = g_texts;
    }
    const auto it = texts->values.constFind(mapKey(section, key));
    return finish(it == texts->values.cend() ? def : *it, texts->limit);
}

}  // namespace tl
