// The cfgprobe program as scripts run it: a card's setting.ini loaded and
// saved back through every page, long values kept whole, the changed keys
// reported as JSON, and failures that leave OUT as it was.
#include "tools/cfgprobe/Cfgprobe.h"
#include "tools/samplecard/SampleCard.h"

#include "common/Profile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using tl::test::RunProgram;
using tl::test::TempDir;

QString Cfgprobe()
{
    // Run as a separate process, so the tests see its real exit code and output streams.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/cfgprobe");
}

QByteArray readFile(const QString& path)
{
    // The marker keeps a file that cannot be opened apart from an empty one when two contents are
    // compared.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// (section/key) -> value of a profile text.
QMap<QString, QString> values(const QByteArray& bytes)
{
    tl::ProfileFile ini;
    ini.loadBytes(bytes);
    // A key met twice keeps the value met first: x=1 followed by x=9 in one section counts as 1.
    // The order of sections and keys is lost in the map, so two texts that differ only in order
    // compare equal.
    QMap<QString, QString> out;
    for (const QString& section : ini.sectionNames())
        for (const auto& [key, value] : ini.readSection(section))
            if (!out.contains(section + "/" + key))
                out.insert(section + "/" + key, value);
    return out;
}

// 3 * 11 + 7 = 40 characters.
const QString kUser40 = QString("modem.user-").repeated(3) + "1234567";
// 8 + 7 * 9 + 12 = 83 characters.
const QString kUrl83 = "https://" + QString("tracking-").repeated(7) + "srv.net:5000";
// 16 + 1 + 16 + 3 = 36 characters, with both letter cases and punctuation, so a change of case or
// a lost sign would show too.
const QString kKey36 = "0123456789abcdef-0123456789ABCDEF-!?";

class CfgprobeTest : public testing::Test {
protected:
    // A sample card's setting.ini with long modem and server values and an
    // out-of-range threshold written into its own sections.
    QString MakeCard(const QString& name)
    {
        // Two seconds of one small channel are enough, as only the card's config folder is used
        // here.
        tl::samplecard::SampleCardOptions o;
        o.outDir = m_dir.file(name);
        o.start = QStringLiteral("2024-03-15 09:59:50");
        o.durationSeconds = 2;
        o.recordingSeconds = 2;
        o.channels = 1;
        o.fps = 5;
        o.width = 160;
        o.height = 120;
        const tl::samplecard::SampleCardResult result = tl::samplecard::WriteSampleCard(o);
        EXPECT_TRUE(result.ok) << qPrintable(result.error);
        const QString path = o.outDir + "/config/setting.ini";
        // Loaded and saved back rather than written afresh, so the card's other keys stay in the
        // file beside the four values set here.
        tl::ProfileFile ini;
        EXPECT_TRUE(ini.load(path));
        ini.writeString(u"3G/LTE", u"NET_3G_USER", kUser40);
        ini.writeString(u"FNQ4", u"NET_URL", kUrl83);
        ini.writeString(u"FNQ4", u"NET_DASKEY", kKey36);
        ini.writeString(u"DEVICE", u"THRESHOLD_X", "10000");
        EXPECT_TRUE(ini.saveAs(path));
        return path;
    }

    tl::test::ProgramResult Resave(const QString& in, const QString& out, const QStringList& more = {})
    {
        // Further options go after the two paths.
        return RunProgram(QStringList{Cfgprobe(), "resave", in, out} + more);
    }

    // GoogleTest builds a new fixture for each test, so every test has its own folder and may
    // change its card freely.
    TempDir m_dir;
};

// Each reported change, applied to IN's keys, gives OUT's keys: the report
// lists exactly what changed.
void ExpectReportMatches(const QByteArray& in, const QByteArray& out, const QJsonObject& report)
{
    // Starts from IN's keys and replays the report on them. A change the report leaves out, or one
    // it makes up, leaves the result different from OUT's keys in the last check.
    QMap<QString, QString> applied = values(in);
    for (const QJsonValue& v : report["changed"].toArray()) {
        const QJsonObject c = v.toObject();
        const QString name = c["section"].toString() + "/" + c["key"].toString();
        // A null "before" stands for a key that IN does not have. An empty value is an empty
        // string instead, so an added key and a key that was empty stay apart.
        EXPECT_EQ(c["before"].isNull(), !applied.contains(name)) << qPrintable(name);
        if (!c["before"].isNull()) {
            EXPECT_EQ(c["before"].toString(), applied.value(name)) << qPrintable(name);
        }
        // In the same way a null "after" means that the key was removed.
        if (c["after"].isNull())
            applied.remove(name);
        else
            applied.insert(name, c["after"].toString());
    }
    EXPECT_EQ(applied, values(out));
}

QJsonObject change(const QJsonObject& report, const QString& section, const QString& key)
{
    // An empty object means that the key was not reported, which is what the callers' isEmpty()
    // checks ask for.
    for (const QJsonValue& v : report["changed"].toArray())
        if (v["section"].toString() == section && v["key"].toString() == key)
            return v.toObject();
    return {};
}

TEST_F(CfgprobeTest, ResaveOntoItselfKeepsLongValuesAndReportsTheSaveRules)
{
    const QString path = MakeCard("card");
    // Read before the run, which overwrites this very file; the report can only be checked against
    // the old bytes.
    const QByteArray before = readFile(path);
    const auto r = Resave(path, path);
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    const QByteArray after = readFile(path);
    ExpectReportMatches(before, after, report);

    // The long texts come back whole and are not reported.
    EXPECT_EQ(tl::GetPrivateProfileString(u"3G/LTE", u"NET_3G_USER", {}, path), kUser40);
    EXPECT_EQ(tl::GetPrivateProfileString(u"FNQ4", u"NET_URL", {}, path), kUrl83);
    EXPECT_EQ(tl::GetPrivateProfileString(u"FNQ4", u"NET_DASKEY", {}, path), kKey36);
    for (const char* key : {"NET_URL", "NET_DASKEY"})
        EXPECT_TRUE(change(report, "FNQ4", key).isEmpty()) << key;
    EXPECT_TRUE(change(report, "3G/LTE", "NET_3G_USER").isEmpty());
    // The threshold goes by its rule, the added keys are listed as new.
    EXPECT_EQ(change(report, "DEVICE", "THRESHOLD_X")["before"].toString(), QString("10000"));
    EXPECT_EQ(change(report, "DEVICE", "THRESHOLD_X")["after"].toString(), QString("600"));
    EXPECT_TRUE(change(report, "DEVICE", "THRESHOLD_X_HIGH")["before"].isNull());
    EXPECT_EQ(change(report, "DEVICE", "THRESHOLD_X_HIGH")["after"].toString(), QString("900"));
    // As a save onto a card: the flag file beside it.
    EXPECT_TRUE(QFile::exists(m_dir.file("card/config/selfadj.ini")));

    // Saved again, nothing changes any more.
    const auto again = Resave(path, path);
    ASSERT_EQ(again.exitCode, 0) << again.describe();
    EXPECT_TRUE(QJsonDocument::fromJson(again.out).object()["changed"].toArray().isEmpty()) << again.out.constData();
    // Compared byte for byte, which also covers the order of the keys; the report says nothing
    // about a key that only moved.
    EXPECT_EQ(readFile(path), after);
}

TEST_F(CfgprobeTest, ResaveToAnotherFileLeavesInAlone)
{
    const QString in = MakeCard("card");
    const QByteArray before = readFile(in);
    // The three outputs are a plain new file without an edition, an existing card file whose
    // POWERTYPE=3 must give way to IN's value, and a new card file for another edition.
    struct Case {
        QString out;
        QStringList options;
        bool card;  // saved as a card's file, with selfadj.ini beside it
        const char* atws46;
    } const cases[] = {
        {m_dir.file("plain.ini"), {}, false, "<none>"},
        {m_dir.write("other/config/setting.ini", "[DEVICE]\r\nPOWERTYPE=3\r\n"), {"--edition", "11"}, true, "0"},
        {m_dir.file("other22/config/setting.ini"), {"--edition", "22"}, true, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        // The program does not make the folder of OUT: a missing one is an error, as the failure
        // test below checks.
        QDir().mkpath(QFileInfo(c.out).absolutePath());
        const auto r = Resave(in, c.out, c.options);
        ASSERT_EQ(r.exitCode, 0) << r.describe();
        EXPECT_EQ(readFile(in), before);
        const QJsonObject report = QJsonDocument::fromJson(r.out).object();
        ExpectReportMatches(before, readFile(c.out), report);
        // Without --edition the report gives 0, otherwise the number that follows the option.
        EXPECT_EQ(report["edition"].toInt(), c.options.isEmpty() ? 0 : c.options[1].toInt());
        // OUT's old keys are gone: it is a copy of IN.
        EXPECT_EQ(tl::GetPrivateProfileString(u"DEVICE", u"POWERTYPE", {}, c.out),
                  tl::GetPrivateProfileString(u"DEVICE", u"POWERTYPE", {}, in));
        EXPECT_EQ(tl::GetPrivateProfileString(u"FNQ4", u"NET_URL", {}, c.out), kUrl83);
        // Both files at config/setting.ini get the flag file beside them; plain.ini gets none.
        EXPECT_EQ(QFile::exists(QFileInfo(c.out).absolutePath() + "/selfadj.ini"), c.card);
        // An edition's own keys.
        EXPECT_EQ(tl::GetPrivateProfileString(u"3G/LTE", u"NET_3G_ATWS46", "<none>", c.out), QString(c.atws46));
    }
}

TEST_F(CfgprobeTest, FailuresLeaveOutAsItWas)
{
    const QString in = MakeCard("card");
    // Wrong calls.
    struct Call {
        QStringList args;
        // 2 is for arguments that make no valid call, 1 for a valid call whose files cannot be
        // used.
        int code;
        // Only a part of the message, looked for in the error stream; standard output must stay
        // empty, so a script never takes a failure for a report.
        const char* says;
    } const calls[] = {
        {{}, 2, "usage: cfgprobe resave"},
        {{"save", in, in}, 2, "unknown command save"},
        {{"resave", in}, 2, "IN.ini and OUT.ini"},
        {{"resave", in, in, "--edition", "5"}, 2, "--edition must be"},
        {{"resave", in, in, "--quiet"}, 2, "unknown option"},
        {{"resave", m_dir.file("none.ini"), m_dir.file("out.ini")}, 1, "none.ini"},
        {{"resave", in, m_dir.file("nofolder/out.ini")}, 1, "the folder does not exist"},
        {{"resave", in, m_dir.path()}, 1, "not a file"},
    };
    for (const Call& c : calls) {
        const auto r = RunProgram(QStringList{Cfgprobe()} + c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.describe();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The call with the missing IN named this file as OUT; it must fail before creating it.
    EXPECT_FALSE(QFile::exists(m_dir.file("out.ini")));

    // The save cannot write: the copy put into OUT is taken back.
    const QByteArray old = "[X]\r\nA=1\r\n";
    const QString out = m_dir.write("small/out.ini", old);
    // IN is tiny on purpose. Its 23 bytes fit under the limit of 2000 when copied to OUT, but the
    // save that adds the pages' keys does not, so the failure comes after OUT has already been
    // overwritten.
    const QString sparse = m_dir.write("sparse.ini", "[DEVICE]\r\nPOWERTYPE=4\r\n");
    QString err;
    const int code = tl::test::RunProgramWithFileSizeLimit(
        2000, m_dir.path(), {Cfgprobe(), QStringLiteral("resave"), sparse, out}, &err);
    EXPECT_EQ(code, 1) << err.toStdString();
    EXPECT_TRUE(err.contains("File too large")) << err.toStdString();  // the system's reason
    EXPECT_EQ(readFile(out), old);

    // A card whose config folder cannot be written keeps its file.
    const QByteArray card = readFile(in);
    // The lock is on the folder alone, while setting.ini keeps its own mode. The guard is a local,
    // so it unlocks before the fixture removes the temporary folder.
    tl::test::ReadOnlyFolder locked(m_dir.file("card/config"));
    // The checks above have already run by now; the skip leaves out only the locked folder.
    if (!locked.effective())
        GTEST_SKIP() << "a read-only folder is writable here";
    const auto r = Resave(in, in);
    EXPECT_EQ(r.exitCode, 1) << r.describe();
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(readFile(in), card);
}

// defaults writes what the pages hold without a file, which they read back
// unchanged; the player's setting.ini beside the programs is exactly that.
TEST_F(CfgprobeTest, DefaultsAreThePagesOwnAndShipWithThePlayer)
{
    const QString out = m_dir.file("setting.ini");
    const auto r = RunProgram({Cfgprobe(), "defaults", out});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_TRUE(r.out.isEmpty());
    const QByteArray written = readFile(out);
    // Saved to a second file, so that the bytes already read stay the ones on disk for the
    // comparison below.
    const auto again = Resave(out, m_dir.file("again.ini"));
    ASSERT_EQ(again.exitCode, 0) << again.describe();
    EXPECT_TRUE(QJsonDocument::fromJson(again.out).object()["changed"].toArray().isEmpty()) << again.out.constData();
    // Without a lower bound an almost empty file would pass the check for no changes.
    EXPECT_GT(values(written).size(), 100);
    // Byte for byte, so when a page's default changes, the setting.ini beside the programs has to
    // change with it.
    EXPECT_EQ(readFile(QCoreApplication::applicationDirPath() + "/setting.ini"), written);

    const auto wrong = RunProgram({Cfgprobe(), "defaults"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("defaults takes OUT.ini")) << wrong.err.constData();
}

TEST(CfgprobeChangedKeys, AddedChangedAndRemovedKeysInOrder)
{
    // The second [A] repeats x, and the first value counts, so x is 1 on both sides and is not
    // reported although it moved. z is empty on both sides and is not reported either.
    const QByteArray before = "[A]\r\nx=1\r\ny=2\r\ngone=3\r\n[A]\r\nx=9\r\n[B]\r\nz=\r\n";
    const QByteArray after = "[B]\r\nz=\r\nnew=5\r\n[A]\r\ny=20\r\nx=1\r\n";
    const QList<tl::cfgprobe::KeyChange> changes = tl::cfgprobe::ChangedKeys(before, after);
    // Added and changed keys come first, in the order of the new text: new, then y. Removed keys
    // follow, here gone.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].key, QString("new"));
    EXPECT_FALSE(changes[0].before.has_value());
    EXPECT_EQ(changes[0].after, QString("5"));
    EXPECT_EQ(changes[1].key, QString("y"));
    EXPECT_EQ(changes[1].before, QString("2"));
    EXPECT_EQ(changes[1].after, QString("20"));
    EXPECT_EQ(changes[2].key, QString("gone"));
    EXPECT_EQ(changes[2].before, QString("3"));
    EXPECT_FALSE(changes[2].after.has_value());
}

}  // namespace
