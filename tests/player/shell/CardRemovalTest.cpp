// A card that goes away while the player reads it, the eject command and
// the card initialisation: a generated card opened as a folder that stands
// for the card's mount point, the player's monitor over a fake volume list,
// a fake card backend and a fake format.
#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/VolumeMonitor.h"
#include "player/export/gui/DlgSaveAVI.h"
#include "player/export/search/DlgSearchEvent.h"
#include "player/shell/DlgFormatSD.h"
#include "player/shell/DlgOpenSD.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/TracklensApp.h"
#include "tests/common/format/FakeCardBackend.h"
#include "tests/support/LogCollector.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/WhenModal.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tl {
namespace {

VolumeInfo mounted(const QString& at)
{
    VolumeInfo v;
    v.mountPoint = at;
    v.kind = VolumeKind::Removable;
    v.ready = true;
    v.label = QStringLiteral("TRKVL");
    return v;
}

// The fake list, as the player's own provider.
class SharedProvider : public VolumeProvider {
public:
    explicit SharedProvider(const FakeVolumeProvider& fake) : m_fake(fake) {}
    std::vector<VolumeInfo> Volumes() const override { return m_fake.Volumes(); }

private:
    const FakeVolumeProvider& m_fake;
};

struct LoadedCard {
    LoadedCard()
    {
        SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
        SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
        samplecard::SampleCardOptions o;
        o.outDir = dir.file(QStringLiteral("card"));
        o.durationSeconds = 40;
        o.recordingSeconds = 20;
        o.channels = 1;
        o.fps = 2;
        o.width = 160;
        o.height = 120;
        card = samplecard::WriteSampleCard(o);
        cardDir = o.outDir;
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        // The card, a look-alike beside it and another card are mounted.
        provider.volumes = {mounted(cardDir), mounted(cardDir + u'2'), mounted(dir.file(QStringLiteral("other")))};
        app.volumeProvider = [this] { return std::make_unique<SharedProvider>(provider); };
        started = app.InitInstance({});
        if (!started)
            return;
        frame = app.MainFrame();
        wiring = app.FileLists();
        monitor = &wiring->Monitor();
    }
    ~LoadedCard()
    {
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    void Open()
    {
        wiring->folderPicker = [this](const QString&, QWidget*) { return cardDir; };
        QTimer::singleShot(0, [] {
            if (auto* chooser = qobject_cast<CDlgOpenSD*>(QApplication::activeModalWidget()))
                chooser->OnSelectFolder();
        });
        wiring->RunCommand(cmd::ID_LOAD_SD);
    }
    // The volume at `at` goes away; the monitor sees it and the frame's
    // posted notification is handled.
    void Remove(const QString& at)
    {
        std::erase_if(provider.volumes, [&](const VolumeInfo& v) { return v.mountPoint == at; });
        monitor->Rescan();
        QApplication::processEvents();
    }
    bool Loaded() const { return !frame->cardPath.isEmpty() && frame->Loaded(); }

    test::TempDir dir;
    samplecard::SampleCardResult card;
    QString cardDir;
    MessageRecorder boxes;
    CTracklensApp app;
    bool started = false;
    CMainFrame* frame = nullptr;
    CFileListWiring* wiring = nullptr;
    FakeVolumeProvider provider;
    VolumeMonitor* monitor = nullptr;
};

QString removeOk()
{
    return GetLangText(u"Message", u"REMOVEOK", QStringLiteral("REMOVEOK"));
}

TEST(CardRemoval, OnlyTheLoadedCardsVolumeClosesTheData)
{
    LoadedCard p;
    ASSERT_TRUE(p.card.ok) << p.card.error.toStdString();
    ASSERT_TRUE(p.started);
    p.Open();
    ASSERT_TRUE(p.Loaded());
    ASSERT_TRUE(p.boxes.shown.empty());

    // Another card, and one whose mount point only begins like the loaded one.
    p.Remove(p.dir.file(QStringLiteral("other")));
    p.Remove(p.cardDir + u'2');
    EXPECT_TRUE(p.Loaded());
    EXPECT_TRUE(p.boxes.shown.empty());

    p.Remove(p.cardDir);
    EXPECT_FALSE(p.Loaded());
    EXPECT_TRUE(p.frame->cardPath.isEmpty());
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, p.cardDir + u' ' + removeOk());

    // Nothing loaded: a removal is only logged.
    p.provider.volumes.push_back(mounted(p.cardDir));
    p.monitor->Rescan();
    p.Remove(p.cardDir);
    EXPECT_EQ(p.boxes.shown.size(), 1u);
}

TEST(CardRemoval, AWorkerThatReadsTheCardIsStoppedBeforeTheDataCloses)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    p.Open();
    ASSERT_TRUE(p.Loaded());

    // A dialog's worker reads the card's recordings until it is stopped.
    ASSERT_FALSE(p.card.recordings.empty());
    const QString recording = p.card.recordings[0].mdtPath;
    ASSERT_FALSE(recording.isEmpty());
    std::atomic<bool> stop {false}, reading {false};
    std::atomic<int> reads {0};
    std::thread worker([&] {
        while (!stop) {
            QFile f(recording);
            if (f.open(QIODevice::ReadOnly)) {
                reading = true;
                f.read(4096);
                ++reads;
            }
        }
    });
    bool loadedWhenStopped = false;
    std::size_t boxesWhenStopped = 99;
    DataWorkers::Guard guard(p.frame->Workers(), [&] {
        loadedWhenStopped = p.Loaded();
        boxesWhenStopped = p.boxes.shown.size();
        stop = true;
        worker.join();
    });

    // The card goes while the worker's modal dialog runs: the removal is
    // handled inside that dialog's loop.
    QDialog modal(p.frame);
    QTimer::singleShot(0, [&] {
        while (!reading)
            std::this_thread::yield();
        p.provider.volumes.erase(p.provider.volumes.begin());
        p.monitor->Rescan();
        QTimer::singleShot(50, &modal, [&] { modal.reject(); });
    });
    modal.exec();
    // Stopped while the data was still loaded, before the user was told.
    EXPECT_TRUE(loadedWhenStopped);
    EXPECT_EQ(boxesWhenStopped, 0u);
    EXPECT_FALSE(worker.joinable());
    EXPECT_FALSE(p.Loaded());
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, p.cardDir + u' ' + removeOk());
    if (worker.joinable()) {
        stop = true;
        worker.join();
    }
}

TEST(CardRemoval, TheVideoExportIsStoppedBeforeTheDataClosesThreaded)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    p.Open();
    ASSERT_TRUE(p.Loaded());

    // The export runs (it stands in for one reading the card) until it is
    // asked to stop, or gives up after a while.
    std::atomic<bool> running{false};
    bool stoppedWhileLoaded = false;  // written by the worker while the frame waits for it
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CDlgSaveAVI*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        seen = true;
        dlg->exporter = [&](const VideoExportJob&, const std::atomic<bool>& cancel, const std::function<void(int)>&) {
            running = true;
            for (int i = 0; i < 5000 && !cancel.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stoppedWhileLoaded = cancel.load() && !p.frame->cardPath.isEmpty();
            VideoExportOutcome o;
            o.code = cancel.load() ? kAviCancel : kAviError;
            return o;
        };
        QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
        while (!running)
            std::this_thread::yield();
        p.Remove(p.cardDir);
        // Without the stop the window would stay: close it for the test's end.
        QTimer::singleShot(10000, dlg, [dlg] {
            dlg->OnCancelExport();
            dlg->reject();
        });
    });
    p.wiring->RunCommand(cmd::ID_SAVE_AVI);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(stoppedWhileLoaded);
    EXPECT_FALSE(p.Loaded());
    // The removal is told; the stopped export is not.
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, p.cardDir + u' ' + removeOk());
}

TEST(CardRemoval, TheEventSearchIsStoppedBeforeTheDataCloses)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    p.Open();
    ASSERT_TRUE(p.Loaded());
    auto* window = qobject_cast<CDlgSearchEvent*>(p.frame->ToolWindows().eventSearch.data());
    ASSERT_NE(window, nullptr);
    auto everything = [window] {
        for (int tick : {CDlgSearchEvent::kDrivingTick, CDlgSearchEvent::kRecordingTick,
                         CDlgSearchEvent::kAlarmTick, CDlgSearchEvent::kSignalTick}) {
            window->Box(tick)->setChecked(true);
            window->OnGroupTick(tick);
        }
        window->SetRange(MakeSystemTime(2024, 3, 15, 0, 0, 0), MakeSystemTime(2024, 3, 15, 23, 59, 59));
    };
    everything();

    // The card goes after Search has taken the lists, before the worker
    // reads them: the search never reads the closed card.
    bool stopped = false;
    bool accepted = false;
    window->runProgress = [&](CDlgProgressSearchEvent& progress) {
        QCoreApplication::processEvents();  // what Search posted, while the card is there
        p.Remove(p.cardDir);
        stopped = progress.Cancelled();
        progress.StartWorker();
        accepted = QTest::qWaitFor([&] { return progress.result() == QDialog::Accepted; }, 20000);
        QTest::qWait(50);  // rows still on their way would arrive now
    };
    window->OnSearch();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(p.Loaded());
    EXPECT_EQ(window->Model().rowCount(), 0);
    EXPECT_TRUE(window->Data().paths.isEmpty());
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, p.cardDir + u' ' + removeOk());

    // With the card back, the same search finds the drive's events.
    p.provider.volumes.push_back(mounted(p.cardDir));
    p.monitor->Rescan();
    p.Open();
    ASSERT_TRUE(p.Loaded());
    window->runProgress = nullptr;
    everything();  // closing the data reset the criteria
    window->OnSearch();
    EXPECT_GT(window->Model().rowCount(), 0);
}

TEST(CardChooser, ACardPutInWhileItIsOpenJoinsItsList)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    const QString newCard = p.dir.file(QStringLiteral("new"));
    QStringList before, after;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<CDlgOpenSD*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        before = QStringList(chooser->CardRoots().begin(), chooser->CardRoots().end());
        chooser->CardBox(0)->click();  // the first card ticked
        p.provider.volumes.push_back(mounted(newCard));
        p.monitor->Rescan();
        after = QStringList(chooser->CardRoots().begin(), chooser->CardRoots().end());
        chooser->OnOpenSDCard();
    });
    p.wiring->RunCommand(cmd::ID_LOAD_SD);
    EXPECT_FALSE(before.contains(newCard));
    EXPECT_TRUE(after.contains(newCard));
    // The card ticked before stays ticked and is the one opened.
    EXPECT_EQ(p.frame->cardPath, before.value(0));
}

TEST(EjectCommand, ClosesTheDataThenUnmountsAndEjectsTheChosenCard)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    auto backend = std::make_unique<format::test::FakeCardBackend>();
    format::test::FakeCardBackend& fake = *backend;
    format::CardVolume v;
    v.device = QStringLiteral("/dev/sdz1");
    v.mountPoint = p.cardDir;
    v.removable = true;
    fake.volumes << v;
    p.wiring->cardBackend = std::move(backend);

    // Cancelled: the data is closed all the same, nothing is ejected.
    p.Open();
    ASSERT_TRUE(p.Loaded());
    bool loadedAtChooser = true;
    p.wiring->ejectChooser = [&] {
        loadedAtChooser = p.Loaded();
        return QString();
    };
    p.wiring->RunCommand(cmd::ID_REMOVE_DRIVE);
    EXPECT_FALSE(loadedAtChooser);
    EXPECT_FALSE(p.Loaded());
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_TRUE(p.boxes.shown.empty());

    p.Open();
    ASSERT_TRUE(p.Loaded());
    p.wiring->ejectChooser = [&] { return p.cardDir; };
    p.wiring->RunCommand(cmd::ID_REMOVE_DRIVE);
    EXPECT_FALSE(p.Loaded());
    EXPECT_EQ(fake.calls, (QStringList {QStringLiteral("unmount /dev/sdz1"), QStringLiteral("eject /dev/sdz1")}));
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, p.cardDir + u' ' + removeOk() + u' ');
    EXPECT_EQ(p.boxes.shown[0].title, GetLangText(u"ToolTip", u"REMOVEDRIVE", QStringLiteral("REMOVEDRIVE")));

    // Refused by the system: REMOVEFAIL with its reason.
    fake.volumes[0].mountPoint = p.cardDir;
    fake.alwaysMounted = true;
    p.wiring->RunCommand(cmd::ID_REMOVE_DRIVE);
    ASSERT_EQ(p.boxes.shown.size(), 2u);
    EXPECT_EQ(p.boxes.shown[1].text, p.cardDir + u' ' +
                                         GetLangText(u"Message", u"REMOVEFAIL", QStringLiteral("REMOVEFAIL")) +
                                         QStringLiteral(" : busy"));
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

TEST(InitSDCommand, FormatsThroughTheDialogAndPutsTheCardsConfigurationBack)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    auto backend = std::make_unique<format::test::FakeCardBackend>();
    format::test::FakeCardBackend& fake = *backend;
    format::CardVolume v;
    v.device = QStringLiteral("/dev/sdz1");
    v.mountPoint = p.cardDir;
    v.totalBytes = 8ll << 30;
    v.removable = true;
    fake.volumes << v;
    p.wiring->cardBackend = std::move(backend);
    p.wiring->initBackupDir = p.dir.file(QStringLiteral("documents/backup"));
    const QByteArray own = p.dir.read(p.cardDir + QStringLiteral("/config/setting.ini"));
    ASSERT_FALSE(own.isEmpty());

    p.Open();
    ASSERT_TRUE(p.Loaded());
    QString pickerTitle;
    p.wiring->initFolderPicker = [&](const QString& title) {
        pickerTitle = title;
        return p.cardDir;
    };
    bool loadedAtFormat = true;
    p.wiring->formatDialog = [&](const format::CardVolume& card) {
        loadedAtFormat = p.Loaded();
        EXPECT_EQ(card.device, QStringLiteral("/dev/sdz1"));
        QDir(p.cardDir).removeRecursively();  // the format empties the card
        QDir().mkpath(p.cardDir);
        format::FormatDialogOutcome outcome;
        outcome.result = IDOK;
        outcome.started = true;
        outcome.backupConfig = true;
        return outcome;
    };
    p.wiring->RunCommand(cmd::ID_INIT_SD);
    EXPECT_FALSE(loadedAtFormat);
    EXPECT_EQ(pickerTitle, GetLangText(u"GUI", u"SELECTSDINITFOLDER", QStringLiteral("SELECTSDINITFOLDER")));
    EXPECT_EQ(p.dir.read(p.cardDir + QStringLiteral("/config/setting.ini")), own);
    for (const char* folder : {"config", "driving", "media/normal", "media/event"})
        EXPECT_TRUE(QFileInfo(p.cardDir + u'/' + QLatin1String(folder)).isDir()) << folder;
    ASSERT_FALSE(p.boxes.shown.empty());
    EXPECT_EQ(p.boxes.shown.back().text, GetLangText(u"Message", u"INITSDCARDOK", QStringLiteral("INITSDCARDOK")));
    EXPECT_EQ(p.boxes.shown.back().title, GetLangText(u"GUI", u"SETTING", QStringLiteral("SETTING")));
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

// A removable card of 8 GB at `root` in a fake backend handed to the wiring.
format::test::FakeCardBackend& InitSDBackend(LoadedCard& p, const QString& root)
{
    auto backend = std::make_unique<format::test::FakeCardBackend>();
    format::test::FakeCardBackend& fake = *backend;
    format::CardVolume v;
    v.device = QStringLiteral("/dev/sdz1");
    v.mountPoint = root;
    v.totalBytes = 8ll << 30;
    v.removable = true;
    fake.volumes << v;
    p.wiring->cardBackend = std::move(backend);
    p.wiring->initBackupDir = p.dir.file(QStringLiteral("documents/backup"));
    p.wiring->initFolderPicker = [root](const QString&) { return root; };
    return fake;
}

// A blank card gets the player's default setting.ini, whether the backup
// box is ticked (the card had none to put back) or not: the configurator's
// own defaults, which its pages read back without a change.
TEST(InitSDCommand, ABlankCardGetsTheDefaultSettingFile)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    const QString blank = p.dir.file(QStringLiteral("blank"));
    for (bool backupTicked : {false, true}) {
        SCOPED_TRACE(backupTicked ? "backup ticked" : "backup unticked");
        QDir(blank).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(blank));
        InitSDBackend(p, blank);
        p.wiring->formatDialog = [&](const format::CardVolume&) {
            format::FormatDialogOutcome outcome;
            outcome.result = IDOK;
            outcome.started = true;
            outcome.backupConfig = backupTicked;
            return outcome;
        };
        p.boxes.shown.clear();
        p.wiring->RunCommand(cmd::ID_INIT_SD);
        ASSERT_FALSE(p.boxes.shown.empty());
        EXPECT_EQ(p.boxes.shown.back().text, GetLangText(u"Message", u"INITSDCARDOK", QStringLiteral("INITSDCARDOK")));

        const QString written = blank + QStringLiteral("/config/setting.ini");
        ASSERT_TRUE(QFileInfo(written).isFile());
        const QString resaved = p.dir.file(QStringLiteral("resaved.ini"));
        const test::ProgramResult probe =
            test::RunProgram({QStringLiteral(TL_BIN_DIR "/cfgprobe"), QStringLiteral("resave"), written, resaved});
        ASSERT_TRUE(probe.ok()) << probe.describe();
        const QJsonArray changed = QJsonDocument::fromJson(probe.out).object().value(u"changed").toArray();
        EXPECT_TRUE(changed.isEmpty()) << probe.out.constData();
        // Every page's keys: the file holds them all, and many.
        ProfileFile file;
        ASSERT_TRUE(file.load(written));
        int keys = 0;
        for (const QString& section : file.sectionNames())
            keys += int(file.readSection(section).size());
        EXPECT_GT(keys, 100);
    }
}

// The quick format of the initialisation has the dialog's time limit: the
// helper is told 60 seconds, not fewer.
TEST(InitSDCommand, TheQuickFormatHasItsFullTimeLimit)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    const QString blank = p.dir.file(QStringLiteral("blank"));
    ASSERT_TRUE(QDir().mkpath(blank));
    InitSDBackend(p, blank);
    const QString argsFile = p.dir.file(QStringLiteral("helper-args"));
    const QString helper =
        p.dir.write(QStringLiteral("fake-trkformat"),
                    "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + argsFile.toUtf8() + "'\nexit 0\n");
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    p.wiring->formatHelper = helper;
    test::WhenModal([](QDialog* d) {
        auto* dlg = qobject_cast<CDlgFormatSD*>(d);
        ASSERT_NE(dlg, nullptr) << d->objectName().toStdString();
        qobject_cast<QCheckBox*>(dlg->Control(CDlgFormatSD::kQuickFormat))->setChecked(true);
        qobject_cast<QPushButton*>(dlg->Control(CDlgFormatSD::kStart))->click();
    });
    p.wiring->RunCommand(cmd::ID_INIT_SD);
    const QStringList args = QString::fromUtf8(p.dir.read(argsFile)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(args.contains(QStringLiteral("quick"))) << args.join(u' ').toStdString();
    const qsizetype at = args.indexOf(QStringLiteral("--timeout"));
    ASSERT_GE(at, 0) << args.join(u' ').toStdString();
    EXPECT_EQ(args.value(at + 1), QString::number(CDlgFormatSD::kQuickLimitSeconds));
    EXPECT_EQ(CDlgFormatSD::kQuickLimitSeconds, 60);
}

// Volumes that come and go are logged as the frame's drive notifications:
// a card at a new place as an added drive, a card back at its place as an
// inserted medium, a removal with its place, and every change as a device
// change.
TEST(CardRemoval, DriveNotificationsAreLogged)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    test::LogCollector log(p.dir.file(QStringLiteral("log.sock")));
    const QString other = p.dir.file(QStringLiteral("other"));
    const QString stick = p.dir.file(QStringLiteral("stick"));

    p.provider.volumes.push_back(mounted(stick));
    p.monitor->Rescan();
    QApplication::processEvents();
    p.Remove(other);
    p.provider.volumes.push_back(mounted(other));
    p.monitor->Rescan();
    QApplication::processEvents();

    log.drain();
    QStringList notes;
    for (const QString& m : log.messages)
        if (m == QLatin1String("Drive Added") || m == QLatin1String("Device Changed") ||
            m == QLatin1String("Media Inserted") || m.startsWith(QLatin1String("Removed : ")))
            notes << m;
    EXPECT_EQ(notes, (QStringList {QStringLiteral("Drive Added"), QStringLiteral("Device Changed"),
                                   QStringLiteral("Removed : ") + other, QStringLiteral("Device Changed"),
                                   QStringLiteral("Media Inserted"), QStringLiteral("Device Changed")}));
}

// The eject chooser with no recorder card says so; with one, it does not.
TEST(EjectCommand, TheChooserSaysWhenNoCardIsThere)
{
    LoadedCard p;
    ASSERT_TRUE(p.started);
    const QString expected = GetLangText(u"GUI", u"NOREMOVABLECARD", QStringLiteral("NOREMOVABLECARD"));
    ASSERT_NE(expected, QStringLiteral("NOREMOVABLECARD"));
    for (bool cards : {false, true}) {
        SCOPED_TRACE(cards ? "cards plugged in" : "no card");
        if (!cards)
            p.provider.volumes.clear();
        bool textShown = !cards;
        QString text;
        int enabled = -1;
        test::WhenModal([&](QDialog* d) {
            auto* chooser = qobject_cast<CDlgDisconnect*>(d);
            ASSERT_NE(chooser, nullptr);
            textShown = chooser->NoCardText()->isVisible();
            text = chooser->NoCardText()->text();
            enabled = 0;
            for (int i = 0; i < 4; ++i)
                enabled += chooser->DriveButton(i)->isEnabled() ? 1 : 0;
            chooser->reject();
        });
        p.wiring->RunCommand(cmd::ID_REMOVE_DRIVE);
        EXPECT_EQ(textShown, !cards);
        EXPECT_EQ(enabled, cards ? 3 : 0);
        if (!cards) {
            EXPECT_EQ(text, expected);
        }
        p.provider.volumes = {mounted(p.cardDir), mounted(p.cardDir + u'2'), mounted(p.dir.file(QStringLiteral("other")))};
        p.monitor->Rescan();
    }
}

}  // namespace
}  // namespace tl
