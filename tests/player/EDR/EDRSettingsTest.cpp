// The analysis settings: key table, formats, the +1000 rule, the C locale,
// and their place in the viewer settings file.
#include "player/EDR/EDRSettings.h"

#include "common/Folders.h"
#include "common/Profile.h"
#include "player/core/ViewerSettings.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <clocale>

namespace tl {
namespace {

// Takes EDRSettings through its text form in both directions: WriteEDRSettings into a
// ProfileFile's bytes, and ReadEDRSettings back from bytes. Loops over EDRSettingKeys set and look
// up the values, so a key added to the table is covered by the same loops. The later tests go
// through CViewerSettings and a real file; their fixture points the folders at a temporary
// directory before the settings object is made, since that object has its file path from the
// start.
QByteArray Golden()
{
    QFile f(QStringLiteral(TL_EDR_TEST_DATA "/EDRSettingsDefaults.ini"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    return f.readAll();
}

QByteArray Written(const EDRSettings& s)
{
    ProfileFile file;
    WriteEDRSettings(file, s);
    return file.toBytes();
}

TEST(EDRSettings, DefaultsAsLoadedFromNothing)
{
    // An empty profile has none of the keys, so each value read here is a default.
    const EDRSettings s = ReadEDRSettings(ProfileFile());
    EXPECT_EQ(s, EDRSettings());
    for (const EDRCheckGroup& g : s.checkGroups) {
        EXPECT_EQ(g.SPEED, 80);
        EXPECT_EQ(g.ECOSPEED, 60);
        EXPECT_EQ(g.RPM, 2400);
        EXPECT_EQ(g.GX, 400);
        EXPECT_EQ(g.CNTSPDSEC, 10);
        EXPECT_EQ(g.IDLE_TIME, 600);
    }
    EXPECT_EQ(s.GRID_RPM, 3000);
    EXPECT_EQ(s.JUD_ACCEL, (EDRFloatBounds{0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_EQ(s.JUD_SPEEDDURATION_P, (EDRFloatBounds{20, 30, 40, 50}));
    EXPECT_EQ(s.JUD_TOPSPEED_G, (EDRIntBounds{10, 20, 30, 40}));
    EXPECT_EQ(s.JUD_AVGSPEED, (EDRIntBounds{-50, -20, -10, 0}));
    EXPECT_EQ(s.POINT_EIDLING, (EDRPoints{100, 80, 70, 60, 50}));
    EXPECT_EQ(s.POINT_JUDGMENT, (EDRIntBounds{90, 80, 70, 60}));
    // The eight safety weights have to add up to 100, as CheckPointSettings refuses another sum.
    EXPECT_EQ(s.POINTWEIGHT_SACCEL + s.POINTWEIGHT_SBRAKE + s.POINTWEIGHT_SSTART + s.POINTWEIGHT_OVERSPEED
                  + s.POINTWEIGHT_OVERSPEEDDUR + s.POINTWEIGHT_STOPSPEED + s.POINTWEIGHT_SAVGSPEED
                  + s.POINTWEIGHT_SKLAXON,
              100);
    EXPECT_EQ(s.POINTWEIGHT_EOVERRPM, 12);
}

TEST(EDRSettings, TheWholeSetIsWrittenInItsOrder)
{
    const auto& keys = EDRSettingKeys();
    EXPECT_EQ(keys.size(), 236u);
    QSet<QString> names;
    for (const EDRSettingKey& k : keys)
        names.insert(k.key);
    // The ten groups repeat the same eight names: 236 entries less 80 leave 156 in the EDR
    // section, and 156 + 8 names are 164.
    EXPECT_EQ(names.size(), 164);
    // Byte for byte: the EDR section in write order, then the ten groups.
    EXPECT_EQ(Written(EDRSettings()), Golden());
}

TEST(EDRSettings, EveryValueRoundTrips)
{
    EDRSettings s;
    int n = 0;
    for (const EDRSettingKey& k : EDRSettingKeys()) {
        // An integer key at n = 3 gets 9, at n = 7 it gets -7; a Fixed2 key at n = 1 gets -98.75.
        // Steps of 1.25 give multiples of a quarter, which a float holds exactly and two decimals
        // write in full, so the exact comparison at the end can hold.
        ++n;
        // Distinct values, negative ones among them, floats of two decimals.
        const double v = k.format == EDRFormat::Fixed2 ? n * 1.25 - 100 : (n % 7 == 0 ? -n : n * 3);
        SetEDRValue(s, k, v);
    }
    EXPECT_NE(s, EDRSettings());
    ProfileFile file;
    WriteEDRSettings(file, s);
    ProfileFile again;
    // Reads from the bytes, not from the profile that was written, so the text itself has to carry
    // the values.
    again.loadBytes(file.toBytes());
    EXPECT_EQ(ReadEDRSettings(again), s);
}

TEST(EDRSettings, StoredForms)
{
    EDRSettings s;
    s.JUD_AVGSPEED[0] = -50;
    s.JUD_ACCEL[0] = 0.333f;
    s.checkGroups[7].SPEED = 95;
    const QByteArray text = Written(s);
    EXPECT_TRUE(text.contains("JUD_AVGSPEEDA=950\r\n"));  // value + 1000
    EXPECT_TRUE(text.contains("JUD_ACCELA=0.33\r\n"));
    EXPECT_TRUE(text.contains("[CHKGRP7]\r\nECOSPEED=60\r\nSPEED=95\r\n"));

    ProfileFile file;
    // A key that is present but has no leading number reads as 0, as JUD_KLAXONA does; a missing
    // key keeps its default, as the speed of group 4 does. The first two values take the +1000
    // rule back: 1005 gives 5.
    file.loadBytes("[EDR]\r\nJUD_AVGSPEEDA=1000\r\nJUD_TOPSPEED_GB=1005\r\nJUD_BRAKEC=0.3333\r\n"
                   "JUD_IDLINGD= 2.5 per hour\r\nJUD_KLAXONA=none\r\nGRID_SPEED=120km\r\n"
                   "[chkgrp3]\r\nspeed=70\r\n");
    const EDRSettings read = ReadEDRSettings(file);
    EXPECT_EQ(read.JUD_AVGSPEED[0], 0);
    EXPECT_EQ(read.JUD_TOPSPEED_G[1], 5);
    EXPECT_EQ(read.JUD_BRAKE[2], 0.3333f);  // read in full ...
    EXPECT_TRUE(Written(read).contains("JUD_BRAKEC=0.33\r\n"));  // ... written with two decimals
    EXPECT_EQ(read.JUD_IDLING[3], 2.5f);
    EXPECT_EQ(read.JUD_KLAXON[0], 0.0f);
    EXPECT_EQ(read.GRID_SPEED, 120);
    EXPECT_EQ(read.checkGroups[3].SPEED, 70);  // names match without case
    EXPECT_EQ(read.checkGroups[4].SPEED, 80);
}

TEST(EDRSettings, NumbersAreCLocaleWhateverTheUsersLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale here";
    // Qt keeps its own default locale, so both are set. With a decimal comma, a locale-bound read
    // of 0.75 would stop at 0.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ProfileFile file;
    file.loadBytes("[EDR]\r\nJUD_STARTA=0.75\r\n");
    const EDRSettings read = ReadEDRSettings(file);
    const QByteArray text = Written(read);
    std::setlocale(LC_NUMERIC, previous.c_str());
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(read.JUD_START[0], 0.75f);
    EXPECT_EQ(read.JUD_ACCEL[0], 0.4f);  // the default as "%f" text
    EXPECT_TRUE(text.contains("JUD_STARTA=0.75\r\n"));
    EXPECT_TRUE(text.contains("JUD_ACCELA=0.40\r\n"));
}

TEST(EDRSettings, LeadingNumbersAsTheCRuntimeReadsThem)
{
    // Reading stops at the first character that cannot continue the number, so the comma in 7,5
    // ends it at 7.
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5}, {"  -2.25x", -2.25}, {"+.5", 0.5}, {"1e2", 100}, {"abc", 0}, {"", 0}, {"7,5", 7}, {"0x10", 16},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseLeadingDouble(QString::fromLatin1(text)), value) << text;
}

// Keeps the tests away from the user's real folders. TearDown clears the overrides before home is
// destroyed, so none is left pointing at a removed directory.
class EDRViewerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFolderOverride(Folder::Documents, home.file("Documents"));
        SetFolderOverride(Folder::UserConfig, home.file(".config"));
        SetFolderOverride(Folder::Program, home.file("program"));
    }
    void TearDown() override
    {
        for (auto f : {Folder::Documents, Folder::UserConfig, Folder::Program})
            SetFolderOverride(f, {});
    }
    test::TempDir home;
};

TEST_F(EDRViewerSettingsTest, LoadedWithTheViewerSettingsAndSavedInOneWrite)
{
    CViewerSettings settings;
    ASSERT_FALSE(settings.settingsFile.isEmpty());
    settings.Load();
    EXPECT_EQ(settings.edr, EDRSettings());

    QFile live(settings.settingsFile);
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("[GUI]\r\nLANGUAGE=1\r\n[EDR]\r\nGRID_SPEED=140\r\nPOINT_JUDGMENTA=95\r\n[CHKGRP0]\r\nGX=450\r\n");
    live.close();
    settings.Load();
    EXPECT_EQ(settings.edr.GRID_SPEED, 140);
    EXPECT_EQ(settings.edr.POINT_JUDGMENT[0], 95);
    EXPECT_EQ(settings.edr.checkGroups[0].GX, 450);
    EXPECT_EQ(settings.language, 1);

    settings.edr.checkGroups[0].SPEED = 90;
    ASSERT_TRUE(settings.SaveEDRSettings()) << qPrintable(settings.lastError());
    ProfileFile saved;
    ASSERT_TRUE(saved.load(settings.settingsFile));
    EXPECT_EQ(saved.readString(u"GUI", u"LANGUAGE"), "1");  // the rest of the file stays
    // The save writes the full key set, though the file held just three of these keys before.
    for (const EDRSettingKey& k : EDRSettingKeys())
        EXPECT_TRUE(saved.hasKey(k.section, k.key)) << qPrintable(k.section + "/" + k.key);
    EXPECT_EQ(ReadEDRSettings(saved), settings.edr);
    // The keys that existed keep their places; the others follow in write order.
    const auto edrKeys = saved.readSection(u"EDR");
    ASSERT_EQ(edrKeys.size(), 236u - 80u);
    EXPECT_EQ(edrKeys[0].first, "GRID_SPEED");
    EXPECT_EQ(edrKeys[1].first, "POINT_JUDGMENTA");
    EXPECT_EQ(edrKeys[2].first, "GRID_RPM");
    EXPECT_EQ(edrKeys.back().first, "POINT_JUDGMENTD");
}

TEST_F(EDRViewerSettingsTest, AFailedSaveSaysSoAndKeepsTheFile)
{
    CViewerSettings settings;
    settings.Load();
    // A first save that works gives the file whose bytes must survive the failed one.
    ASSERT_TRUE(settings.SaveEDRSettings());
    QFile live(settings.settingsFile);
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    const QByteArray saved = live.readAll();
    live.close();
    test::ReadOnlyFolder lock(QFileInfo(settings.settingsFile).path());
    // Some accounts may write despite the permissions, and the save would then succeed.
    if (!lock.effective())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    // Differs from the saved value, so a write that got through would show in the bytes.
    settings.edr.GRID_SPEED = 77;
    EXPECT_FALSE(settings.SaveEDRSettings());
    EXPECT_FALSE(settings.lastError().isEmpty());
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    EXPECT_EQ(live.readAll(), saved);
}

}  // namespace
}  // namespace tl
