// The judgment file: its 152 keys, a round trip, defaults for missing keys,
// other keys of the file kept, refused files leaving the settings as they
// were, and a failed write reported.
#include "player/EDR/JudgmentFile.h"

#include "common/Profile.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tl {
namespace {

// Settings unlike the defaults in every judgement value.
EDRSettings Edited()
{
    // The weights and points set here have to pass the importer's point check, because the round
    // trip below expects no error for them. The fractions have at most two decimals, as the file
    // writes them, so they come back as the same floats.
    EDRSettings s;
    s.JUD_START = {0.25f, 0.5f, 0.75f, 2.5f};
    s.JUD_KLAXON = {0.1f, 0.2f, 0.3f, 0.4f};
    s.JUD_RPMDURATION_P = {5, 10, 15, 99.5f};
    // The two speed difference rows include negatives on purpose: the file stores them shifted up
    // by 1000, so -5 becomes 995 and -50 becomes 950.
    s.JUD_TOPSPEED_G = {-5, 0, 25, 60};
    s.JUD_AVGSPEED = {-50, -20, -10, 0};
    s.POINT_SSCCEL = {100, 90, 50, 20, 0};
    s.POINT_ERPMDUR = {95, 85, 75, 65, 55};
    s.POINTWEIGHT_SACCEL = 10;
    s.POINTWEIGHT_SKLAXON = 5;
    s.POINTWEIGHT_EIDLING = 20;
    s.POINTWEIGHT_EACCEL = 5;
    s.POINT_JUDGMENT = {95, 85, 75, 65};
    s.GRID_SPEED = 180;            // not a judgement value
    s.checkGroups[3].SPEED = 111;  // nor is this
    return s;
}

TEST(JudgmentFile, HoldsThe152KeysInSectionGui)
{
    const auto& keys = JudgmentFileKeys();
    // An ASSERT, since the fixed positions read below would lie outside a shorter list.
    ASSERT_EQ(keys.size(), 152u);
    EXPECT_EQ(keys.front()->key, "JUD_STARTA");
    // Positions 51 and 52 pin the border between the thresholds and the weights, so a key inserted
    // or moved before it fails here even if the total stays 152.
    EXPECT_EQ(keys[51]->key, "JUD_IDLINGD");
    EXPECT_EQ(keys[52]->key, "POINTWEIGHT_SACCEL");
    EXPECT_EQ(keys[55]->key, "POINTWEIGHT_OVERSPEEDDUR");  // written before POINTWEIGHT_OVERSPEED
    EXPECT_EQ(keys.back()->key, "POINT_JUDGMENTD");

    ProfileFile file;
    WriteJudgmentKeys(file, Edited());
    EXPECT_EQ(file.sectionNames(), QStringList{"GUI"});
    // 2.5 gains a second decimal in the file.
    EXPECT_EQ(file.readString(u"GUI", u"JUD_STARTD"), "2.50");
    EXPECT_EQ(file.readString(u"GUI", u"JUD_AVGSPEEDA"), "950");
    EXPECT_EQ(file.readString(u"GUI", u"JUD_TOPSPEED_GA"), "995");
    EXPECT_EQ(file.readString(u"GUI", u"POINT_SSCCELE"), "0");
}

TEST(JudgmentFile, ExportThenImportGivesTheValuesBackAndKeepsForeignKeys)
{
    test::TempDir dir;
    // The old file already holds JUD_STARTA=9, so the write has to replace a value in place while
    // the comment line, the foreign section and the foreign key in GUI survive.
    const QString path =
        dir.write("Judgment.ini", "; kept\r\n[Mine]\r\nCOLOUR=blue\r\n[GUI]\r\nLANGUAGE=1\r\nJUD_STARTA=9\r\n");
    const EDRSettings edited = Edited();
    QString error;
    ASSERT_TRUE(WriteJudgmentFile(path, edited, &error)) << qPrintable(error);

    ProfileFile written;
    ASSERT_TRUE(written.load(path));
    EXPECT_EQ(written.readString(u"Mine", u"COLOUR"), "blue");
    EXPECT_EQ(written.readString(u"GUI", u"LANGUAGE"), "1");
    EXPECT_EQ(written.readString(u"GUI", u"JUD_STARTA"), "0.25");
    EXPECT_TRUE(dir.read("Judgment.ini").startsWith("; kept\r\n"));

    // Reading over the defaults, not over the edited settings, proves that the values come from
    // the file.
    const EDRSettings current;  // the defaults
    const JudgmentImport read = ReadJudgmentFile(path, current);
    ASSERT_EQ(read.error, JudgmentImportError::None);
    EDRSettings expected = edited;
    expected.GRID_SPEED = current.GRID_SPEED;  // only judgement values come from the file
    expected.checkGroups = current.checkGroups;
    EXPECT_EQ(read.settings, expected);
}

TEST(JudgmentFile, OnlyTheWeightKeyGivesTheDefaults)
{
    test::TempDir dir;
    // The current settings differ from the defaults, so a missing key that fell back to the
    // current value instead of the default would show in the loop.
    EDRSettings current = Edited();
    current.POINTWEIGHT_SACCEL = 15;
    current.POINTWEIGHT_SKLAXON = 0;
    const JudgmentImport read =
        ReadJudgmentFile(dir.write("only.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\n"), current);
    ASSERT_EQ(read.error, JudgmentImportError::None);
    const EDRSettings defaults;
    for (const EDRSettingKey* key : JudgmentFileKeys())
        EXPECT_EQ(GetEDRValue(read.settings, *key), GetEDRValue(defaults, *key)) << qPrintable(key->key);
    // Settings without a key in this file still come from the current ones, not from the defaults.
    EXPECT_EQ(read.settings.GRID_SPEED, 180);
}

TEST(JudgmentFile, EmptyValuesAndSpeedOffsets)
{
    test::TempDir dir;
    const JudgmentImport read = ReadJudgmentFile(
        dir.write("j.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nJUD_ACCELB=\r\nJUD_TOPSPEED_GC=\r\nJUD_AVGSPEEDA=1010\r\n"),
        EDRSettings());
    ASSERT_EQ(read.error, JudgmentImportError::None);
    // A key that is present but empty reads as 0, unlike a missing key, which gets its default.
    EXPECT_EQ(read.settings.JUD_ACCEL[1], 0.0f);
    // The shift by 1000 is taken off the empty value too: 0 - 1000 = -1000. Likewise 1010 gives 10
    // below.
    EXPECT_EQ(read.settings.JUD_TOPSPEED_G[2], -1000);
    EXPECT_EQ(read.settings.JUD_AVGSPEED[0], 10);
    // Thresholds out of order are taken: the judgement dialog reports them at its next OK.
    EXPECT_EQ(read.settings.JUD_ACCEL[0], 0.4f);
}

TEST(JudgmentFile, RefusedFilesChangeNothing)
{
    test::TempDir dir;
    // Edited settings serve as the current ones, so a refusal that returned defaults or a partly
    // imported file would be noticed.
    const EDRSettings current = Edited();
    struct Case {
        const char* name;
        QString path;
        JudgmentImportError error;
        std::optional<PointFailure> refused;
    };
    // Without a real pipe its case would pass merely as another missing file.
    ASSERT_TRUE(test::MakeNamedPipe(dir.file("pipe.ini")));
    // A weight of 9999 counts like an absent key, hence NotJudgment. The negative case pairs -37
    // with 62, which add up to 25 just as 5 and 20 do in the edited settings, and expects Below0
    // rather than a sum failure.
    const Case cases[] = {
        {"missing", dir.file("none.ini"), JudgmentImportError::Unreadable, {}},
        {"a named pipe", dir.file("pipe.ini"), JudgmentImportError::Unreadable, {}},
        {"a folder", dir.path(), JudgmentImportError::Unreadable, {}},
        {"keys in another section", dir.write("edr.ini", "[EDR]\r\nPOINTWEIGHT_SACCEL=15\r\n"),
         JudgmentImportError::NotJudgment, {}},
        {"9999", dir.write("9999.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=9999\r\n"), JudgmentImportError::NotJudgment, {}},
        {"a weight sum over 100", dir.write("sum.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=50\r\n"),
         JudgmentImportError::PointsRefused, PointFailure{PointFailureKind::SafetyWeightSum, 0}},
        {"a negative weight",
         dir.write("neg.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nPOINTWEIGHT_EACCEL=-37\r\nPOINTWEIGHT_EIDLING=62\r\n"),
         JudgmentImportError::PointsRefused, PointFailure{PointFailureKind::Below0, 0}},
        {"a point of 120", dir.write("120.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nPOINT_ESTARTA=120\r\n"),
         JudgmentImportError::PointsRefused, PointFailure{PointFailureKind::Over100, 1369}},
    };
    for (const Case& c : cases) {
        const JudgmentImport read = ReadJudgmentFile(c.path, current);
        EXPECT_EQ(read.error, c.error) << c.name;
        // Only PointsRefused carries a failure; for the other errors the optional stays empty.
        EXPECT_EQ(read.refused, c.refused) << c.name;
        EXPECT_EQ(read.settings, current) << c.name;
    }
}

TEST(JudgmentFile, AFailedWriteSaysSoAndKeepsTheFile)
{
    test::TempDir dir;
    // The file has to exist before its folder is locked.
    const QString path = dir.write("locked/Judgment.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\n");
    {
        // The lock lives only in this block, so the checks after it run once it is gone.
        test::ReadOnlyFolder lock(dir.file("locked"));
        if (!lock.effective())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        QString error;
        EXPECT_FALSE(WriteJudgmentFile(path, Edited(), &error));
        EXPECT_FALSE(error.isEmpty());
        // The error text is optional. This path does not exist yet, so the failed write must not
        // leave a new file behind either.
        EXPECT_FALSE(WriteJudgmentFile(dir.file("locked/new.ini"), Edited()));
    }
    EXPECT_EQ(dir.read("locked/Judgment.ini"), "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\n");
    EXPECT_FALSE(QFile::exists(dir.file("locked/new.ini")));
}

}  // namespace
}  // namespace tl
