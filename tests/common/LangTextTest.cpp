/*
 * Runs the language loader and the text lookup on small files written to temporary folders. The
 * loaded language is shared by the whole process: LoadLanguageFile replaces it and GetLangText
 * reads it without naming a file or program. A test therefore loads before it looks anything up,
 * and the fixture loads from a missing folder at the end so that no texts stay behind.
 */
#include "common/LangText.h"

#include "tests/support/TempDir.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using tl::LangProgram;

// The byte order mark is put in front by hand, because QStringEncoder writes none unless asked to.
QByteArray utf16LeWithBom(const QString& text)
{
    QStringEncoder encode(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encode(text));
}

class LangTextTest : public ::testing::Test {
protected:
    // m_dir still exists here, since the fixture's members are destroyed only after TearDown.
    void TearDown() override { tl::LoadLanguageFile(0, LangProgram::Player, m_dir.file("none")); }
    QString fileName(const QString& path) { return QFileInfo(path).fileName(); }
    tl::test::TempDir m_dir;
};

TEST_F(LangTextTest, IndexChoosesTheFileByTheProgramsTable)
{
    for (const char* code : {"en", "kr", "ge", "fe", "vt"})
        m_dir.write(QString("zodirovulang_%1.ini").arg(code), "[GUI]\r\nOK=OK\r\n");
    struct Case {
        int index;
        LangProgram program;
        const char* file;
    };
    // An index has a meaning only together with the program: 17 picks ge for the player but fe for
    // the configurator. 29 still has a file for the configurator, while 30 and -1 lie outside the
    // table and give English for both.
    const Case cases[] = {
        {17, LangProgram::Player, "zodirovulang_ge.ini"},
        {17, LangProgram::Configurator, "zodirovulang_fe.ini"},
        {1, LangProgram::Player, "zodirovulang_kr.ini"},
        {29, LangProgram::Configurator, "zodirovulang_vt.ini"},
        {0, LangProgram::Player, "zodirovulang_en.ini"},
        {30, LangProgram::Player, "zodirovulang_en.ini"},
        {-1, LangProgram::Player, "zodirovulang_en.ini"},
        {30, LangProgram::Configurator, "zodirovulang_en.ini"},
        {-1, LangProgram::Configurator, "zodirovulang_en.ini"},
        // A code without a file falls back to English.
        {2, LangProgram::Player, "zodirovulang_en.ini"},
    };
    for (const Case& c : cases) {
        const QString path = tl::LoadLanguageFile(c.index, c.program, m_dir.path());
        EXPECT_EQ(path, m_dir.file(c.file)) << c.index;
        EXPECT_EQ(tl::LanguageFilePath(), path);
    }
    // The code comes from the table alone: no fr or cs file was written above.
    EXPECT_EQ(tl::LanguageCode(16, LangProgram::Player), "fr");
    EXPECT_EQ(tl::LanguageCode(18, LangProgram::Configurator), "cs");
}

TEST_F(LangTextTest, MissingKoreanFileUsesTheEnglishTexts)
{
    m_dir.write("zodirovulang_en.ini", "[GUI]\nCANCEL=Cancel\n");
    EXPECT_EQ(fileName(tl::LoadLanguageFile(1, LangProgram::Player, m_dir.path())), "zodirovulang_en.ini");
    EXPECT_EQ(tl::GetLangText(u"GUI", u"CANCEL", "CANCEL"), "Cancel");

    // No English file either: every lookup gives its default.
    tl::test::TempDir empty;
    // The path returned is that of the English file even though it does not exist, and the lookup
    // after it shows that the texts of the load before are dropped.
    EXPECT_EQ(fileName(tl::LoadLanguageFile(1, LangProgram::Player, empty.path())), "zodirovulang_en.ini");
    EXPECT_EQ(tl::GetLangText(u"GUI", u"CANCEL", "CANCEL"), "CANCEL");
}

TEST_F(LangTextTest, LookupRules)
{
    // 600 characters lie between the player's limit of 499 and the configurator's 1023; 1100 lie
    // above both, so each cut can be told apart.
    const QString longValue(600, 'v');
    const QString veryLong(1100, 'w');
    m_dir.write("zodirovulang_en.ini",
                QString("; language file\r\n"
                        "[GUI]\r\n"
                        "TWO=first\\nsecond\r\n"
                        "LONG=%1\r\n"
                        "VERYLONG=%2\r\n"
                        "Altitude=Altitude (m)\r\n"
                        "DUP=first one\r\n"
                        "DUP=second one\r\n"
                        "[Message]\r\n"
                        "NOFILE=No file.\r\n")
                    .arg(longValue, veryLong)
                    .toUtf8());
    tl::LoadLanguageFile(0, LangProgram::Player, m_dir.path());
    // The file holds a backslash and an n, which the lookup turns into one line break.
    EXPECT_EQ(tl::GetLangText(u"GUI", u"TWO", "TWO"), "first\nsecond");
    EXPECT_EQ(tl::GetLangText(u"GUI", u"LONG"), longValue.left(499));
    EXPECT_EQ(tl::GetLangText(u"gui", u"ALTITUDE"), "Altitude (m)");
    EXPECT_EQ(tl::GetLangText(u"MESSAGE", u"nofile"), "No file.");
    EXPECT_EQ(tl::GetLangText(u"Message", u"NOFILE"), "No file.");
    EXPECT_EQ(tl::GetLangText(u"GUI", u"DUP"), "first one");
    EXPECT_EQ(tl::GetLangText(u"GUI", u"MISSING", "MISSING"), "MISSING");
    // A default goes through the same escape step as a stored text.
    EXPECT_EQ(tl::GetLangText(u"NOSECTION", u"TWO", "x\\ny"), "x\ny");
    EXPECT_EQ(tl::GetLangText(u"GUI", u"MISSING"), QString());

    // The configurator keeps up to 1023 characters.
    tl::LoadLanguageFile(0, LangProgram::Configurator, m_dir.path());
    // GetLangText takes no program, so the length limit follows from the one given to the last
    // load.
    EXPECT_EQ(tl::GetLangText(u"GUI", u"LONG"), longValue);
    EXPECT_EQ(tl::GetLangText(u"GUI", u"VERYLONG"), veryLong.left(1023));
}

TEST_F(LangTextTest, Utf16AndUtf8FilesReadTheSame)
{
    const QString text = QString::fromUtf8("[GUI]\r\nKOREAN=한국어\r\nSEARCH=검색\\n시작\r\n");
    tl::test::TempDir utf8Dir, utf16Dir;
    utf8Dir.write("zodirovulang_kr.ini", text.toUtf8());
    utf16Dir.write("zodirovulang_kr.ini", utf16LeWithBom(text));
    for (const tl::test::TempDir* dir : {&utf8Dir, &utf16Dir}) {
        tl::LoadLanguageFile(1, LangProgram::Player, dir->path());
        EXPECT_EQ(tl::GetLangText(u"GUI", u"KOREAN"), QString::fromUtf8("한국어"));
        EXPECT_EQ(tl::GetLangText(u"GUI", u"SEARCH"), QString::fromUtf8("검색\n시작"));
    }
}

TEST_F(LangTextTest, LookupsFromThreadsWhileTheLanguageChanges)
{
    m_dir.write("zodirovulang_en.ini", "[GUI]\nOK=OK\n");
    m_dir.write("zodirovulang_kr.ini", QString::fromUtf8("[GUI]\nOK=확인\n").toUtf8());
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const QString t = tl::GetLangText(u"GUI", u"OK", "OK");
                // Either language is right at any moment, depending on the last load; a mixed or
                // damaged text is neither. Threads only count here, and the check is made after
                // they have ended.
                if (t != "OK" && t != QString::fromUtf8("확인"))
                    ++bad;
            }
        });
    for (int i = 0; i < 50; ++i)
        tl::LoadLanguageFile(i % 2, LangProgram::Player, m_dir.path());
    // Must come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(bad, 0);
}

}  // namespace
