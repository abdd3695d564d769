// The card format dialog's states with a fake format runner.
#include "FakeFormatRunner.h"
#include "common/format/DlgFormatSD.h"
#include "common/MessageBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace tl::format {
namespace {

using test::FakeRunner;

// Drives the format dialog through its idle, running and finished states while a fake runner holds
// the format open on a worker thread. A typical test describes a volume with card(), clicks
// options by control id, calls OnStart(), and pumps events with waitFor() until the dialog reacts.
// The fake stays inside Run until release() or the cancel flag ends it, so the running state has
// to be examined before either happens. Message boxes are checked by their recorded text keys, and
// the last test steps the wait box's timer by hand.
CardVolume card(qint64 bytes, bool removable = true)
{
    CardVolume v;
    v.device = QStringLiteral("/dev/sdz1");
    v.mountPoint = QStringLiteral("/media/user/TRKVL");
    v.totalBytes = bytes;
    v.deviceBytes = bytes + (1 << 20);  // the file system is a little smaller than its device
    v.removable = removable;
    return v;
}

// The cast is unchecked, so the id must belong to a button; passing the progress bar or percent
// field would be undefined behaviour.
bool checked(const CDlgFormatSD& dlg, int id)
{
    return static_cast<QAbstractButton*>(dlg.Control(id))->isChecked();
}
bool enabled(const CDlgFormatSD& dlg, int id)
{
    return dlg.Control(id)->isEnabled();
}

// No exec() loop runs in the tests that use this, so events are pumped here; otherwise the
// dialog's timers and queued updates would not be delivered. The final pred() call counts a
// condition met in the last pass, and a timeout returns false rather than hanging.
template <typename Pred>
bool waitFor(Pred pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return pred();
}

// Controls that are locked during a run and unlocked after it. Cancel is left out because its
// state during a run depends on the quick option.
const int kOptions[] = {IDC_QUICK_FORMAT, IDC_BACKUP_CONFIG, IDC_NO_CONFIG, IDC_COPY_PLAYER, IDC_COPY_TOOL,
                        IDC_FORMAT_START, IDC_FORMAT_CLOSE};

TEST(DlgFormatSD, InitialStateAndVendorPresets)
{
    FakeRunner runner;
    // Of these vendor numbers only 5 starts with the player copy ticked; the other defaults are
    // the same for all five.
    for (int vendor : {0, 3, 4, 5, 7}) {
        CDlgFormatSD dlg(card(8ll << 30), runner, vendor);
        EXPECT_TRUE(checked(dlg, IDC_QUICK_FORMAT));
        EXPECT_TRUE(checked(dlg, IDC_BACKUP_CONFIG));
        EXPECT_FALSE(checked(dlg, IDC_NO_CONFIG));
        EXPECT_EQ(checked(dlg, IDC_COPY_PLAYER), vendor == 5) << vendor;
        EXPECT_FALSE(checked(dlg, IDC_COPY_TOOL));
        EXPECT_TRUE(dlg.Control(IDC_MASTER_SD)->isHidden());
        EXPECT_FALSE(enabled(dlg, IDC_FORMAT_CANCEL));
        EXPECT_TRUE(enabled(dlg, IDC_FORMAT_START));
        EXPECT_TRUE(enabled(dlg, IDC_FORMAT_CLOSE));
        EXPECT_EQ(static_cast<QProgressBar*>(dlg.Control(IDC_FORMAT_PROGRESS))->value(), 0);
    }
}

TEST(DlgFormatSD, BackupAndNoConfigExcludeEachOther)
{
    FakeRunner runner;
    CDlgFormatSD dlg(card(8ll << 30), runner, 0);
    // click() is used rather than setChecked(), which would not emit clicked().
    static_cast<QAbstractButton*>(dlg.Control(IDC_NO_CONFIG))->click();
    EXPECT_TRUE(checked(dlg, IDC_NO_CONFIG));
    EXPECT_FALSE(checked(dlg, IDC_BACKUP_CONFIG));
    static_cast<QAbstractButton*>(dlg.Control(IDC_BACKUP_CONFIG))->click();
    EXPECT_TRUE(checked(dlg, IDC_BACKUP_CONFIG));
    EXPECT_FALSE(checked(dlg, IDC_NO_CONFIG));
}

TEST(DlgFormatSD, QuickRunShowsTheWaitBoxAndEndsWithIdok)
{
    FakeRunner runner;
    MessageRecorder messages;
    CDlgFormatSD dlg(card(8ll << 30), runner, 0);
    dlg.show();
    static_cast<QAbstractButton*>(dlg.Control(IDC_COPY_TOOL))->click();
    dlg.OnStart();
    ASSERT_TRUE(dlg.IsRunning());
    for (int id : kOptions)
        EXPECT_FALSE(enabled(dlg, id)) << id;
    EXPECT_FALSE(enabled(dlg, IDC_FORMAT_CANCEL));  // quick runs cannot be cancelled
    ASSERT_TRUE(waitFor([&] { return dlg.WaitBox()->isVisible(); }));
    dlg.reject();  // cannot be closed while running
    EXPECT_TRUE(dlg.isVisible());

    // Until this call the fake's Run cannot return, which is what keeps the checks above free of a
    // race with the end of the format.
    runner.release();
    ASSERT_TRUE(waitFor([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.WaitBox()->isVisible());
    EXPECT_TRUE(messages.shown.empty());  // success shows no box
    // The runner fills this plain vector on the worker thread under its private mutex, so it is
    // read only once the run is over.
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].plan.method, FormatMethod::SystemQuick);
    EXPECT_EQ(runner.requests[0].target, QStringLiteral("/dev/sdz1"));
    EXPECT_EQ(runner.requests[0].label, QStringLiteral("TRKVL"));
    // The expected size is the device's, not the file system's: 8589934592 + 1048576 = 8590983168
    // bytes.
    EXPECT_EQ(runner.requests[0].expectSize, (8ll << 30) + (1 << 20));
    EXPECT_EQ(dlg.m_bBackupConfig, 1);
    EXPECT_EQ(dlg.m_bCopyTool, 1);
    EXPECT_EQ(dlg.m_bNoConfig, 0);
}

TEST(DlgFormatSD, FullRunProgressesAndCancels)
{
    FakeRunner runner;
    MessageRecorder messages;
    CDlgFormatSD dlg(card(8ll << 30), runner, 0);
    dlg.show();
    static_cast<QAbstractButton*>(dlg.Control(IDC_QUICK_FORMAT))->click();  // untick: full format
    dlg.OnStart();
    EXPECT_TRUE(enabled(dlg, IDC_FORMAT_CANCEL));
    auto* bar = static_cast<QProgressBar*>(dlg.Control(IDC_FORMAT_PROGRESS));
    auto* percent = static_cast<QLineEdit*>(dlg.Control(IDC_FORMAT_PERCENT));
    // The fake reports 10, 20, 30 and so on, about 5 ms apart, stopping at 100 but still not
    // returning, so the bar reaches 20 without the run ending.
    ASSERT_TRUE(waitFor([&] { return bar->value() >= 20; }));
    EXPECT_EQ(percent->text(), QString::number(bar->value()));
    EXPECT_FALSE(dlg.WaitBox()->isVisible());

    static_cast<QAbstractButton*>(dlg.Control(IDC_FORMAT_CANCEL))->click();
    ASSERT_TRUE(waitFor([&] { return !dlg.IsRunning(); }));
    EXPECT_TRUE(runner.cancelSeen);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("FORMATCANCEL"));
    // Back to idle: options and buttons enabled, bar and percent cleared.
    for (int id : kOptions)
        EXPECT_TRUE(enabled(dlg, id)) << id;
    EXPECT_FALSE(enabled(dlg, IDC_FORMAT_CANCEL));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(percent->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(runner.requests[0].plan.method, FormatMethod::SystemFull);

    // A second run that fails.
    runner.result = kFormatFailed;
    static_cast<QAbstractButton*>(dlg.Control(IDC_QUICK_FORMAT))->click();  // quick again
    dlg.OnStart();
    // The release is remembered in a flag, so it works even if the worker has not entered Run yet.
    runner.release();
    ASSERT_TRUE(waitFor([&] { return !dlg.IsRunning(); }));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("FORMATFAIL"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.FormatStarted());
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(DlgFormatSD, BigCardsUseTheOwnFormatterThatIgnoresCancel)
{
    FakeRunner runner;
    MessageRecorder messages;
    // At 64 GiB the plan is Own whatever the quick box says, while the 8 GiB cards above get
    // SystemQuick or SystemFull.
    CDlgFormatSD dlg(card(64ll << 30), runner, 0);
    dlg.show();
    static_cast<QAbstractButton*>(dlg.Control(IDC_QUICK_FORMAT))->click();  // unticked: Cancel enabled...
    dlg.OnStart();
    EXPECT_TRUE(enabled(dlg, IDC_FORMAT_CANCEL));
    static_cast<QAbstractButton*>(dlg.Control(IDC_FORMAT_CANCEL))->click();  // ...but changes nothing
    // The fake polls the cancel flag about every 5 ms, so this leaves time for several polls to
    // notice a flag set by mistake.
    QThread::msleep(30);
    EXPECT_FALSE(runner.cancelSeen);
    ASSERT_TRUE(waitFor([&] { return dlg.WaitBox()->isVisible(); }));
    runner.release();
    ASSERT_TRUE(waitFor([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(runner.requests[0].plan.method, FormatMethod::Own);
}

TEST(DlgFormatSD, FixedDriveIsRefused)
{
    FakeRunner runner;
    MessageRecorder messages;
    CDlgFormatSD dlg(card(8ll << 30, false), runner, 0);
    // The refusal has to come before the modal loop starts, since nothing here would close an open
    // dialog.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("NOTSUPORTSD"));
    EXPECT_TRUE(runner.requests.empty());
}

TEST(DlgFormatSD, DestroyedWhileRunningJoinsItsWorker)
{
    // Declared outside the inner scope so that it outlives the dialog and can be inspected
    // afterwards.
    FakeRunner runner;
    {
        CDlgFormatSD dlg(card(8ll << 30), runner, 0);
        static_cast<QAbstractButton*>(dlg.Control(IDC_QUICK_FORMAT))->click();
        dlg.OnStart();
        // Without this wait the dialog could be destroyed before the worker enters Run, and
        // cancelSeen would prove nothing. release() is never called, so only the cancel flag can
        // end this run.
        ASSERT_TRUE(waitFor([&] { return runner.calls > 0; }));
    }  // the destructor sets the cancel flag and waits for the worker
    EXPECT_TRUE(runner.cancelSeen) << "the worker was not told to stop";
    EXPECT_FALSE(runner.running) << "the dialog went while its worker was still formatting";
}

TEST(DlgMessage, DotsCycleOnceASecond)
{
    CDlgMessage box;
    QStringList seen;
    // Five texts make one cycle, from no dots to four, so the sixth tick shows the wrap back to
    // the bare text.
    for (int i = 0; i < 6; ++i) {
        box.OnTimer();
        seen << box.Text();
    }
    EXPECT_EQ(seen, (QStringList {QStringLiteral("PLEASEWAIT"), QStringLiteral("PLEASEWAIT."),
                                  QStringLiteral("PLEASEWAIT.."), QStringLiteral("PLEASEWAIT..."),
                                  QStringLiteral("PLEASEWAIT...."), QStringLiteral("PLEASEWAIT")}));
}

}  // namespace
}  // namespace tl::format
