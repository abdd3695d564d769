// Init SD and Eject SD on a temporary card (a folder standing for the mount
// point) with a fake backend and a fake format dialog that wipes the card.
#include "FakeCardBackend.h"
#include "common/format/CardInit.h"
#include "common/MessageBox.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tl::format {
namespace {

// 8 GiB, or 8589934592 bytes; the ll suffix keeps the shift from overflowing an int.
constexpr qint64 kCard8GB = 8ll << 30;

// A throwaway card and all that one run touches. The card is a folder, and one volume in the fake
// backend points at it; the fake format deletes the folder, and the next mount brings the card
// back under another path. The callbacks in env capture this, so a fixture must stay where it was
// built and must not be copied or moved.
struct Fixture {
    tl::test::TempDir tmp;
    test::FakeCardBackend backend;
    CardInitEnv env;
    // What the fake dialog returns. The callback reads it when it is called, so a test may change
    // it up to the call of OnInitSD.
    FormatDialogOutcome outcome;
    int dialogRuns = 0;
    // False plays a dialog that was closed without a format: the card keeps its files and stays
    // mounted.
    bool wipe = true;
    // card is the mount point before the format, cardAfter the one the backend is told to use when
    // it mounts the device again.
    QString card, cardAfter, backup, settings, module;
    // Catches the messages for as long as the fixture lives, so a test can check the text and
    // title the user would have seen.
    MessageRecorder messages;

    // The size is what the backend reports for the volume, not the room in the folder; -1 plays a
    // size that could not be read.
    explicit Fixture(qint64 size = kCard8GB)
    {
        card = tmp.file(QStringLiteral("media/NO NAME"));
        cardAfter = tmp.file(QStringLiteral("media/TRKVL"));
        backup = tmp.file(QStringLiteral("Documents/backup"));
        settings = tmp.file(QStringLiteral("settings"));
        module = tmp.file(QStringLiteral("program"));
        // The backup folder is not made here, so a test can take its presence as a sign that a run
        // reached the backup step.
        QDir().mkpath(card);
        QDir().mkpath(module);
        CardVolume v;
        v.device = QStringLiteral("/dev/sdz1");
        v.mountPoint = card;
        v.totalBytes = size;
        v.removable = true;
        backend.volumes << v;
        // The path changes across the format, as it does when the new label names the mount point.
        // Code that held on to the old path would write into a folder that is no longer the card.
        backend.remountAt.insert(v.device, cardAfter);
        tmp.write(QStringLiteral("settings/config/setting.ini"), "working copy");
        tmp.write(QStringLiteral("settings/config/selfadj.ini"), "");

        // The defaults describe the good path: accepted, format started, backup ticked. Each test
        // changes just the fields it is about.
        outcome.result = IDOK;
        outcome.started = true;
        outcome.backupConfig = true;
        env.backend = &backend;
        // The added slash makes the picked path differ from the mount point as text, so the flow
        // must treat the two as the same folder.
        env.pickFolder = [this]() -> std::optional<QString> { return card + u'/'; };
        env.runFormatDialog = [this](const CardVolume& vol) {
            ++dialogRuns;
            // Checked in each run that reaches this dialog: the volume about to be formatted is
            // the one that was picked.
            EXPECT_EQ(vol.mountPoint, card);
            if (wipe) {
                // The format empties the card and leaves it unmounted.
                QDir(card).removeRecursively();
                backend.Unmount(vol.device, nullptr);
            }
            return outcome;
        };
        env.backupDir = backup;
        env.settingsDir = settings;
        env.moduleDir = module;
    }
    // Writes below the old mount point, so it serves to fill the card before the format.
    void onCard(const QString& rel, const QByteArray& bytes) { tmp.write(QStringLiteral("media/NO NAME/") + rel, bytes); }
    // Looks below the new mount point only. Where an empty file is expected, pair it with
    // existsAfter, since empty bytes alone do not prove that the file is there.
    QByteArray after(const QString& rel) const { return tmp.read(cardAfter + u'/' + rel); }
    bool existsAfter(const QString& rel) const { return QFileInfo::exists(cardAfter + u'/' + rel); }
    // The run folders below the backup folder.
    QStringList runFolders() const
    {
        // Sorted by name. A backup folder that does not exist gives an empty list, so callers need
        // no check of their own.
        QStringList out;
        for (const QString& d : QDir(backup).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            out << backup + u'/' + d;
        return out;
    }
    int backupFiles() const
    {
        // Each file that exists adds one, as the bool counts as 0 or 1. Files whose names are not
        // in BackupFileNames() go unseen here.
        int n = 0;
        for (const QString& dir : runFolders())
            for (const QString& name : BackupFileNames())
                n += QFileInfo::exists(dir + u'/' + name);
        return n;
    }
    QByteArray kept(const QString& name) const
    {
        // Takes the last folder by name. The tests that call this make a single run, so it is the
        // folder of that run.
        const QStringList dirs = runFolders();
        return dirs.isEmpty() ? QByteArray() : tmp.read(dirs.last() + u'/' + name);
    }
    // back() on an empty list is undefined, hence the test for no messages first.
    QString lastMessage() const { return messages.shown.empty() ? QString() : messages.shown.back().text; }
};

TEST(InitSD, BacksUpFormatsAndRestores)
{
    Fixture f;
    // Two copies of setting.ini with different texts: the one from device_info must win and end up
    // in config on the new card.
    f.onCard(QStringLiteral("device_info/setting.ini"), "card settings (device_info)");
    f.onCard(QStringLiteral("config/setting.ini"), "card settings (config)");
    f.onCard(QStringLiteral("config/sdid.ini"), "sd id");
    f.onCard(QStringLiteral("config/VehicleId.INI"), "vehicle id");  // written in another case
    f.onCard(QStringLiteral("config/time.ini"), "time");
    f.onCard(QStringLiteral("driver.inf"), "driver");
    f.onCard(QStringLiteral("media/normal/old.mdt"), "old recording");

    // Picks, backs up, formats, mounts again, restores and reports in one call; the checks below
    // follow its traces on the card, in the backend and in the backup folder.
    EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
    EXPECT_EQ(f.lastMessage(), QStringLiteral("INITSDCARDOK"));
    // Worked in the card's new mount point.
    EXPECT_EQ(f.backend.mounted, QStringList {QStringLiteral("/dev/sdz1")});
    EXPECT_EQ(f.after(QStringLiteral("config/setting.ini")), "card settings (device_info)");
    EXPECT_EQ(f.after(QStringLiteral("config/sdid.ini")), "sd id");
    // The source was VehicleId.INI. It is found whatever its letter case and written back under
    // the lower-case name.
    EXPECT_EQ(f.after(QStringLiteral("config/vehicleid.ini")), "vehicle id");
    EXPECT_EQ(f.after(QStringLiteral("config/time.ini")), "time");
    EXPECT_EQ(f.after(QStringLiteral("driver.inf")), "driver");
    for (const char* dir : {"config", "driving", "media", "program", "media/normal", "media/event"})
        EXPECT_TRUE(QFileInfo(f.cardAfter + u'/' + QLatin1String(dir)).isDir()) << dir;
    // Neither this file nor clear_format_info was on the card, so both come from the run itself;
    // selfadj.ini must exist and be empty.
    EXPECT_TRUE(f.existsAfter(QStringLiteral("config/selfadj.ini")));
    EXPECT_TRUE(f.after(QStringLiteral("config/selfadj.ini")).isEmpty());
    EXPECT_TRUE(f.existsAfter(QStringLiteral("config/clear_format_info")));
    // Only the configuration files are carried over, so a recording does not survive the format.
    EXPECT_FALSE(f.existsAfter(QStringLiteral("media/normal/old.mdt")));
    EXPECT_FALSE(f.existsAfter(QStringLiteral("pcsw")));
    // After a complete restore the saved files are removed; the failure tests further down expect
    // the opposite.
    EXPECT_EQ(f.backupFiles(), 0);
}

TEST(InitSD, ConfigurationChoices)
{
    {  // empty card: the working copy is written
        Fixture f;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        EXPECT_EQ(f.after(QStringLiteral("config/setting.ini")), "working copy");
        EXPECT_TRUE(f.after(QStringLiteral("config/selfadj.ini")).isEmpty());
    }
    {  // backup box unticked: the working copy, although the card had its own
        Fixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        f.onCard(QStringLiteral("config/sdid.ini"), "sd id");
        f.outcome.backupConfig = false;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        EXPECT_EQ(f.after(QStringLiteral("config/setting.ini")), "working copy");
        // An unticked box means that the card's own files are neither saved nor brought back, also
        // those for which there is no working copy.
        EXPECT_FALSE(f.existsAfter(QStringLiteral("config/sdid.ini")));
        EXPECT_EQ(f.backupFiles(), 0);
    }
    {  // no configuration file: markers only
        Fixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        f.outcome.backupConfig = false;
        // The working copy is present in the settings folder, but this choice keeps it off the
        // card. The two marker files are written all the same.
        f.outcome.noConfig = true;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        EXPECT_FALSE(f.existsAfter(QStringLiteral("config/setting.ini")));
        EXPECT_TRUE(f.existsAfter(QStringLiteral("config/selfadj.ini")));
        EXPECT_TRUE(f.existsAfter(QStringLiteral("config/clear_format_info")));
    }
}

TEST(InitSD, CopiesThePlayerSetupAndTheTools)
{
    Fixture f;
    f.tmp.write(QStringLiteral("program/setup.exe"), "setup");
    f.tmp.write(QStringLiteral("program/tunekit(A).exe"), "tool a");
    f.tmp.write(QStringLiteral("program/tunekit(B).exe"), "tool b");
    // Tools are picked by name: the two with a letter in brackets are copied, this one without
    // must stay behind.
    f.tmp.write(QStringLiteral("program/tunekit.exe"), "not matching");
    f.outcome.copyPlayer = true;
    f.outcome.copyTool = true;
    EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
    EXPECT_EQ(f.after(QStringLiteral("pcsw/setup.exe")), "setup");
    EXPECT_EQ(f.after(QStringLiteral("pcsw/tunekit(A).exe")), "tool a");
    EXPECT_EQ(f.after(QStringLiteral("pcsw/tunekit(B).exe")), "tool b");
    EXPECT_FALSE(f.existsAfter(QStringLiteral("pcsw/tunekit.exe")));
}

TEST(InitSD, RefusalsChangeNothing)
{
    {  // picker cancelled
        Fixture f;
        // An empty optional means that the user closed the picker. That is a choice and not an
        // error, so no message follows.
        f.env.pickFolder = [] { return std::optional<QString>(); };
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Cancelled);
        EXPECT_TRUE(f.messages.shown.empty());
    }
    {  // a folder on the card: refused before anything is unmounted or copied
        Fixture f;
        f.onCard(QStringLiteral("DCIM/x.jpg"), "x");
        // The pick has to be the mount point itself. A format takes the whole card, so accepting
        // /DCIM would wipe far more than the folder the user pointed at.
        f.env.pickFolder = [&f]() -> std::optional<QString> { return f.card + QStringLiteral("/DCIM"); };
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::NotSdDrive);
        EXPECT_EQ(f.lastMessage(), QStringLiteral("NOTSDDRIVE"));
        EXPECT_EQ(f.dialogRuns, 0);
        EXPECT_TRUE(f.backend.unmounted.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(f.backup));
    }
    {  // a fixed drive
        Fixture f;
        // Path and size are those of the good case, so the refusal rests on this flag alone.
        f.backend.volumes[0].removable = false;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::NotSdDrive);
        EXPECT_EQ(f.dialogRuns, 0);
    }
    {  // a 2 GB card
        // 2ll << 30 is 2147483648 bytes, or 2048 MiB, which is too small; the refusal has its own
        // result and text and comes before the dialog.
        Fixture f(2ll << 30);
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::NotSupported);
        EXPECT_EQ(f.lastMessage(), QStringLiteral("NOTSUPORTSD"));
        EXPECT_EQ(f.dialogRuns, 0);
    }
    {  // size unknown: goes on
        // Taken as a number, -1 would fall below the minimum and be refused. An unknown size must
        // not count as a small one.
        Fixture f(-1);
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
    }
}

TEST(InitSD, KeepsTheBackupWhenTheFormatMayHaveWipedTheCard)
{
    {  // a format ran and failed: the card is wiped, the backup stays
        Fixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        // This block and the next both return IDCANCEL. What differs in the outcome is started:
        // true here, so the card may be wiped and the backup may be the only copy left.
        f.outcome.result = IDCANCEL;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::FormatNotDone);
        EXPECT_EQ(f.kept(QStringLiteral("setting.ini")), "card settings");
        // The message must name the place of the backup, or the user could not find the files
        // again.
        EXPECT_TRUE(f.lastMessage().startsWith(QStringLiteral("BACKUPKEPT")));
        EXPECT_TRUE(f.lastMessage().contains(f.backup));
    }
    {  // the dialog was closed without a run: the card is untouched, the backup goes
        Fixture f;
        // Goes together with started = false below: the fake must leave the card alone when it
        // reports that no format ran.
        f.wipe = false;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        f.outcome.result = IDCANCEL;
        f.outcome.started = false;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::FormatNotDone);
        EXPECT_EQ(f.backupFiles(), 0);
        EXPECT_TRUE(f.messages.shown.empty());
        // Read from the old mount point, since nothing was unmounted in this case.
        EXPECT_EQ(f.tmp.read(f.card + QStringLiteral("/config/setting.ini")), "card settings");
    }
    {  // formatted but not found again
        Fixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        // The format succeeds, but the card cannot be mounted again. There is nowhere to restore
        // to, so the backup must stay.
        f.backend.mountWorks = false;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::CardNotFound);
        EXPECT_EQ(f.kept(QStringLiteral("setting.ini")), "card settings");
        EXPECT_TRUE(f.lastMessage().startsWith(QStringLiteral("CARDNOTFOUND")));
        EXPECT_TRUE(f.lastMessage().contains(f.backup));
    }
}

TEST(InitSD, AFailedRestoreIsReportedAndTheBackupKept)
{
    Fixture f;
    f.onCard(QStringLiteral("config/setting.ini"), "card settings");
    f.onCard(QStringLiteral("config/sdid.ini"), "sd id");
    // Replaces the fixture's dialog, so dialogRuns does not count here. The folder made at the
    // path of sdid.ini cannot be overwritten by a file, which makes that one copy fail.
    f.env.runFormatDialog = [&f](const CardVolume& v) {
        QDir(f.card).removeRecursively();
        f.backend.Unmount(v.device, nullptr);
        // Something on the new card stands in the way of sdid.ini.
        QDir().mkpath(f.cardAfter + QStringLiteral("/config/sdid.ini"));
        return f.outcome;
    };
    EXPECT_EQ(OnInitSD(f.env), InitSdResult::WriteFailed);
    // One blocked file does not hold up the others: setting.ini is back, yet the run as a whole
    // counts as failed.
    EXPECT_EQ(f.after(QStringLiteral("config/setting.ini")), "card settings");
    EXPECT_TRUE(f.lastMessage().startsWith(QStringLiteral("RESTOREFAIL")));
    EXPECT_TRUE(f.lastMessage().contains(QStringLiteral("sdid.ini")));
    EXPECT_TRUE(f.lastMessage().contains(f.backup));
    EXPECT_EQ(f.kept(QStringLiteral("sdid.ini")), "sd id");
    // Goes through all messages, not just the last, so a success text shown before the failure
    // would be caught too.
    for (const auto& m : f.messages.shown)
        EXPECT_NE(m.text, QStringLiteral("INITSDCARDOK"));
}

TEST(InitSD, AKeptBackupSurvivesTheNextRun)
{
    Fixture f;
    f.onCard(QStringLiteral("config/setting.ini"), "card settings");
    f.outcome.result = IDCANCEL;
    EXPECT_EQ(OnInitSD(f.env), InitSdResult::FormatNotDone);
    // Must hold before first() is called below, which needs a list that is not empty.
    ASSERT_EQ(f.runFolders().size(), 1);
    const QString first = f.runFolders().first();

    // Tried again on the wiped card, this time with success.
    QDir().mkpath(f.card);
    // The fake format deleted the folder and unmounted the volume. Both are put back by hand, so
    // the picked path leads to a card again, now a blank one.
    f.backend.volumes[0].mountPoint = f.card;
    f.outcome.result = IDOK;
    EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
    EXPECT_EQ(f.tmp.read(first + QStringLiteral("/setting.ini")), "card settings");
    // The second run clears away its own folder and leaves the first alone. If the runs shared one
    // folder, the clean-up after the success would delete the only copy of the card's settings.
    EXPECT_EQ(f.runFolders(), QStringList {first});
}

TEST(InitSD, ABackupThatCannotBeMadeStopsBeforeTheFormat)
{
    Fixture f;
    f.onCard(QStringLiteral("config/setting.ini"), "card settings");
    // The backup folder cannot be made: a file stands in its place.
    f.tmp.write(QStringLiteral("Documents/backup"), "a file");
    // Formatting without a saved copy would lose the settings, so the run has to end before the
    // dialog opens and leave the card as it was.
    EXPECT_EQ(OnInitSD(f.env), InitSdResult::BackupFailed);
    EXPECT_EQ(f.dialogRuns, 0);
    EXPECT_TRUE(f.lastMessage().startsWith(QStringLiteral("BACKUPFAIL")));
    EXPECT_EQ(f.tmp.read(f.card + QStringLiteral("/config/setting.ini")), "card settings");
}

// The player's initialisation: the same flow with its own files, folders
// and default setting.ini.
struct PlayerFixture : Fixture {
    // The base constructor has already set up paths, backend and callbacks; only what is different
    // for the player is added here.
    explicit PlayerFixture(qint64 size = kCard8GB) : Fixture(size)
    {
        // The text handed to the plan is expected back as the title of the messages.
        env.plan = PlayerCardPlan(QStringLiteral("SETTING"));
        env.log = [this](const QString& line) { log << line; };
        // Lies beside the program and serves as the fallback, where the other flow takes the
        // working copy from the settings folder.
        tmp.write(QStringLiteral("program/setting.ini"), "player default");
    }
    // Every file below the backup folder, kept from any run.
    int keptFiles() const
    {
        // Lists whatever files are there instead of asking for known names as backupFiles does, so
        // a leftover under an unexpected name counts too.
        int n = 0;
        for (const QString& dir : runFolders())
            n += QDir(dir).entryList(QDir::Files).size();
        return n;
    }
    // Filled through env.log while OnInitSD runs; the tests read it after the call has returned.
    QStringList log;
};

TEST(PlayerInitSD, RestoreMatrix)
{
    {  // ticked, the card had three of the six files: those three come back
        PlayerFixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        f.onCard(QStringLiteral("config/sdid.ini"), "sd id");
        f.onCard(QStringLiteral("config/vehicleid.ini"), "vehicle id");
        // The other flow prefers this place. Here it must be ignored, so the text from config is
        // expected below.
        f.onCard(QStringLiteral("device_info/setting.ini"), "not the player's place");
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        EXPECT_EQ(f.lastMessage(), QStringLiteral("INITSDCARDOK"));
        EXPECT_EQ(f.messages.shown.back().title, QStringLiteral("SETTING"));
        EXPECT_EQ(f.after(QStringLiteral("config/setting.ini")), "card settings");
        EXPECT_EQ(f.after(QStringLiteral("config/sdid.ini")), "sd id");
        EXPECT_EQ(f.after(QStringLiteral("config/vehicleid.ini")), "vehicle id");
        // What the card lacked is not made up: no empty selfadj.ini, no clear_format_info and no
        // program folder, all of which the other flow creates.
        for (const char* absent : {"driver.inf", "config/version.ini", "config/selfadj.ini",
                                   "config/clear_format_info", "program", "pcsw"})
            EXPECT_FALSE(f.existsAfter(QLatin1String(absent))) << absent;
        for (const char* dir : {"config", "driving", "media", "media/normal", "media/event"})
            EXPECT_TRUE(QFileInfo(f.cardAfter + u'/' + QLatin1String(dir)).isDir()) << dir;
        EXPECT_EQ(f.keptFiles(), 0);
    }
    {  // all six, driver.inf at the root
        PlayerFixture f;
        // Each file holds its own name as content, so two files swapped on the way would show up
        // in the comparison.
        for (const char* name : {"setting.ini", "sdid.ini", "vehicleid.ini", "version.ini", "selfadj.ini"})
            f.onCard(QStringLiteral("config/") + QLatin1String(name), QByteArray(name));
        f.onCard(QStringLiteral("driver.inf"), "driver");
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        for (const char* name : {"setting.ini", "sdid.ini", "vehicleid.ini", "version.ini", "selfadj.ini"})
            EXPECT_EQ(f.after(QStringLiteral("config/") + QLatin1String(name)), QByteArray(name));
        EXPECT_EQ(f.after(QStringLiteral("driver.inf")), "driver");
    }
    {  // ticked on a blank card: the player's default and nothing else
        PlayerFixture f;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        EXPECT_EQ(f.after(QStringLiteral("config/setting.ini")), "player default");
        // Compares the whole list of files in config, so an extra file fails the test as well. The
        // selfadj.ini in the settings folder must not find its way here.
        EXPECT_EQ(QDir(f.cardAfter + QStringLiteral("/config")).entryList(QDir::Files),
                  QStringList {QStringLiteral("setting.ini")});
        // A card with nothing to save leaves a line in the log, but the run still ends as Done.
        EXPECT_TRUE(f.log.contains(QStringLiteral("Backup config fail")));
    }
    {  // unticked: the default, although the card had its own
        PlayerFixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        f.onCard(QStringLiteral("config/sdid.ini"), "sd id");
        f.outcome.backupConfig = false;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        // Both the card's own text and the "working copy" in the settings folder would be wrong
        // here; the fallback is the file beside the program.
        EXPECT_EQ(f.after(QStringLiteral("config/setting.ini")), "player default");
        EXPECT_FALSE(f.existsAfter(QStringLiteral("config/sdid.ini")));
    }
    {  // the setup program on request
        PlayerFixture f;
        f.tmp.write(QStringLiteral("program/setup.exe"), "setup");
        f.outcome.copyPlayer = true;
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        EXPECT_EQ(f.after(QStringLiteral("pcsw/setup.exe")), "setup");
    }
}

TEST(PlayerInitSD, RefusesSmallCardsAndFoldersBeforeTouchingAnything)
{
    {
        PlayerFixture f(2ll << 30);
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::NotSupported);
        EXPECT_EQ(f.lastMessage(), QStringLiteral("NOTSUPORTSD"));
        EXPECT_EQ(f.messages.shown.back().title, QStringLiteral("SETTING"));
        EXPECT_EQ(f.dialogRuns, 0);
        // The size is checked before the backup, so a refused card leaves no folder behind.
        EXPECT_FALSE(QFileInfo::exists(f.backup));
    }
    {  // just above 3000 MB passes; an unreadable size passes
        // 3001ll << 20 is 3146776576 bytes, one MiB more than 3000 MiB.
        PlayerFixture f(3001ll << 20);
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::Done);
        // A second fixture beside the first has its own temporary folder and backend, so the two
        // runs do not meet.
        PlayerFixture g(-1);
        EXPECT_EQ(OnInitSD(g.env), InitSdResult::Done);
    }
    {
        PlayerFixture f;
        f.env.pickFolder = [&f]() -> std::optional<QString> { return f.card + QStringLiteral("/config"); };
        // The folder has to exist, so that the refusal comes from its place below the mount point
        // and not from a missing path.
        QDir().mkpath(f.card + QStringLiteral("/config"));
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::NotSdDrive);
        EXPECT_EQ(f.dialogRuns, 0);
    }
}

TEST(PlayerInitSD, BackupsStayUntilTheRestoreIsVerified)
{
    {  // the format failed after it started: the card's files are kept and the user told where
        PlayerFixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        f.onCard(QStringLiteral("driver.inf"), "driver");
        f.outcome.result = IDCANCEL;
        int closes = 0;
        f.env.beforeFormat = [&closes] { ++closes; };
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::FormatNotDone);
        // The hook runs exactly once in this run, also when the format fails afterwards.
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(f.kept(QStringLiteral("setting.ini")), "card settings");
        EXPECT_EQ(f.kept(QStringLiteral("driver.inf")), "driver");
        EXPECT_TRUE(f.lastMessage().startsWith(QStringLiteral("BACKUPKEPT")));
        EXPECT_TRUE(f.lastMessage().contains(f.backup));
    }
    {  // the restore fails: reported with the backup's place, never INITSDCARDOK
        PlayerFixture f;
        f.onCard(QStringLiteral("config/setting.ini"), "card settings");
        f.env.runFormatDialog = [&f](const CardVolume& v) {
            QDir(f.card).removeRecursively();
            f.backend.Unmount(v.device, nullptr);
            // A folder under the name of the file blocks the copy, so the restore fails although
            // the card was mounted again.
            QDir().mkpath(f.cardAfter + QStringLiteral("/config/setting.ini"));
            return f.outcome;
        };
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::WriteFailed);
        EXPECT_TRUE(f.lastMessage().startsWith(QStringLiteral("RESTOREFAIL")));
        EXPECT_TRUE(f.lastMessage().contains(f.backup));
        EXPECT_EQ(f.kept(QStringLiteral("setting.ini")), "card settings");
        for (const auto& m : f.messages.shown)
            EXPECT_NE(m.text, QStringLiteral("INITSDCARDOK"));
    }
    {  // no default setting.ini beside the program: a failure, not INITSDCARDOK
        PlayerFixture f;
        // The card has no setting.ini of its own either, so the run needs the default and finds
        // none.
        QFile::remove(f.module + QStringLiteral("/setting.ini"));
        EXPECT_EQ(OnInitSD(f.env), InitSdResult::WriteFailed);
        EXPECT_TRUE(f.lastMessage().startsWith(QStringLiteral("RESTOREFAIL")));
        EXPECT_TRUE(f.log.contains(QStringLiteral("Copy Failed")));
    }
}

TEST(EjectSD, EjectsTheCardAndForgetsItsPath)
{
    Fixture f;
    EjectState state;
    bool forgotten = false;
    // Lies outside the card and must survive the eject. saveTarget lies on the card, so it is
    // cleared and forgetSaveChoice is called.
    state.loadSource = f.settings + QStringLiteral("/config/setting.ini");
    state.saveTarget = f.card + u'/';
    state.ejectPath = f.card + u'/';
    state.forgetSaveChoice = [&] { forgotten = true; };
    OnEjectSD(state, f.backend);
    EXPECT_EQ(f.backend.ejected, QStringList {QStringLiteral("/dev/sdz1")});
    // The message repeats the path as it was given, with its closing slash.
    EXPECT_EQ(f.lastMessage(), f.card + QStringLiteral("/ REMOVEOK "));
    EXPECT_TRUE(state.saveTarget.isEmpty());
    EXPECT_TRUE(forgotten);
    EXPECT_FALSE(state.loadSource.isEmpty());
    EXPECT_TRUE(state.ejectPath.isEmpty());

    // A second eject without a new open or save has no path.
    OnEjectSD(state, f.backend);
    // ejectPath was cleared by the first call, so the text begins with the blank that follows an
    // empty path.
    EXPECT_EQ(f.lastMessage(), QStringLiteral(" REMOVEFAIL "));
    EXPECT_EQ(f.backend.ejected.size(), 1);
}

TEST(EjectSD, LoadSourceAndRefusals)
{
    Fixture f;
    EjectState state;
    state.loadSource = f.card + QStringLiteral("/config/setting.ini");
    // A file deep inside the card, not its mount point; the volume to eject has to be found from
    // the path.
    state.ejectPath = state.loadSource;
    // Not on the card, so this one must be left as it is while loadSource is cleared.
    state.saveTarget = QStringLiteral("/elsewhere");
    OnEjectSD(state, f.backend);
    EXPECT_TRUE(state.loadSource.isEmpty());
    EXPECT_EQ(state.saveTarget, QStringLiteral("/elsewhere"));
    // The card holding the path is ejected.
    EXPECT_EQ(f.backend.ejected, QStringList {QStringLiteral("/dev/sdz1")});

    // Refused: the system's reason follows the text.
    f.backend.volumes[0].mountPoint = f.card;
    f.backend.ejectWorks = false;
    EXPECT_FALSE(EjectDrive(f.card, f.backend));
    EXPECT_EQ(f.lastMessage(), f.card + QStringLiteral(" REMOVEFAIL : refused"));
    // Set again because an eject unmounts the volume first, even when the eject itself is then
    // refused.
    f.backend.volumes[0].mountPoint = f.card;
    f.backend.ejectWorks = true;
    f.backend.volumes[0].removable = false;
    EXPECT_FALSE(EjectDrive(f.card, f.backend));
    // The list held one entry before the two refused calls, so only one of them got as far as the
    // backend's eject.
    EXPECT_EQ(f.backend.ejected.size(), 2);
}

TEST(EjectSD, UnmountsBeforeTheDriveIsEjected)
{
    Fixture f;
    EXPECT_TRUE(EjectDrive(f.card, f.backend, nullptr, QStringLiteral("REMOVEDRIVE")));
    // The order matters: unmounting writes out pending data, which a drive ejected first could
    // lose.
    EXPECT_EQ(f.backend.calls, (QStringList {QStringLiteral("unmount /dev/sdz1"), QStringLiteral("eject /dev/sdz1")}));
    EXPECT_EQ(f.messages.shown.back().title, QStringLiteral("REMOVEDRIVE"));

    // A card that stays mounted (a file held open) is not cut off.
    Fixture busy;
    // The second fixture's recorder has taken over from the first, so the messages from here on
    // are found in busy.
    busy.backend.alwaysMounted = true;
    EXPECT_FALSE(EjectDrive(busy.card, busy.backend));
    EXPECT_EQ(busy.backend.calls, QStringList {QStringLiteral("unmount /dev/sdz1")});
    EXPECT_EQ(busy.lastMessage(), busy.card + QStringLiteral(" REMOVEFAIL : busy"));
}

}  // namespace
}  // namespace tl::format

namespace tl::format {
namespace {

TEST(SystemCardBackend, AnswersWithoutACardOrASystemBus)
{
    // Works with the real backend, so the checks are limited to what holds on a machine with or
    // without a card or a system bus.
    tl::test::TempDir dir;
    SystemCardBackend backend;
    // A folder that is no mount point is no card.
    EXPECT_FALSE(backend.VolumeAt(dir.path()).has_value());
    // The root file system is a fixed disk, never a card.
    if (const auto root = backend.VolumeAt(QStringLiteral("/"))) {
        // A machine where no volume is reported for the root passes as well; the check applies
        // only when there is one.
        EXPECT_FALSE(root->removable) << root->device.toStdString();
    }
    // A character device holds no file system, so it has no mount points.
    EXPECT_TRUE(backend.MountPointsOf(QStringLiteral("/dev/null")).isEmpty());
    QString error;
    // A failure has to fill in the text too, since a refused eject shows the system's reason to
    // the user.
    EXPECT_FALSE(backend.Eject(dir.file(QStringLiteral("no-such-device")), &error));
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the last check sees the text from Mount and not the one left by Eject.
    error.clear();
    EXPECT_TRUE(backend.Mount(dir.file(QStringLiteral("no-such-device")), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace tl::format
