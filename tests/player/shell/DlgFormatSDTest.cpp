// The player's card format dialog with a fake format runner: the format it
// chooses and its states through a run.
#include "player/shell/DlgFormatSD.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "tests/common/format/FakeFormatRunner.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

namespace tl {
namespace {

using format::FormatMethod;
using format::test::FakeRunner;

// Builds a volume whose mount point ends in TRKVL, the name the option table expects back as the
// label. A negative size means unknown and makes the device size -1 as well. Otherwise the device
// is 1 MiB larger than the volume, so 3000 MB gives a device of 3001 MB.
format::CardVolume card(qint64 bytes, bool removable = true)
{
    format::CardVolume v;
    v.device = QStringLiteral("/dev/sdz1");
    v.mountPoint = QStringLiteral("/media/user/TRKVL");
    v.totalBytes = bytes;
    v.deviceBytes = bytes < 0 ? -1 : bytes + (1 << 20);
    v.removable = removable;
    return v;
}

// The cast is unchecked, so id has to belong to a button. The line edit and the progress bar are
// cast separately where they are used.
QAbstractButton* button(const CDlgFormatSD& dlg, int id)
{
    return static_cast<QAbstractButton*>(dlg.Control(id));
}

// Keeps the event loop turning while it waits, so events posted to the dialog get delivered. The
// predicate is evaluated once more after the deadline, so a condition that became true in the last
// pass still counts.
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

// Controls that are enabled when idle and disabled during a run. Cancel is left out because it is
// disabled when idle and depends on the format type during a run.
const int kIdleEnabled[] = {CDlgFormatSD::kQuickFormat, CDlgFormatSD::kBackupConfig, CDlgFormatSD::kCopySetup,
                            CDlgFormatSD::kStart, CDlgFormatSD::kClose};

TEST(PlayerFormatDialog, OptionTable)
{
    struct Case {
        qint64 bytes;
        bool quick;
        FormatMethod method;
        bool fat32;
        bool cancel;  // Cancel enabled while it runs
    };
    // The shifts turn MB and GB into bytes: 3000ll << 20 is 3145728000, which does not fit a
    // signed 32-bit int, hence the ll suffix.
    const Case cases[] = {
        {3000ll << 20, false, FormatMethod::SystemFull, false, true},  // 3000 MB: FAT
        {3000ll << 20, true, FormatMethod::SystemQuick, false, false},
        {3001ll << 20, false, FormatMethod::SystemFull, true, true},  // above: FAT32
        {-1, true, FormatMethod::SystemQuick, true, false},           // size unknown: FAT32
        {128ll << 30, false, FormatMethod::SystemFull, true, true},   // never the own formatter
        {128ll << 30, true, FormatMethod::SystemQuick, true, false},
    };
    for (const Case& c : cases) {
        FakeRunner runner;
        CDlgFormatSD dlg(card(c.bytes), runner);
        // The tick has to be set before OnStart, since it decides both the method and whether
        // Cancel is offered.
        button(dlg, CDlgFormatSD::kQuickFormat)->setChecked(c.quick);
        dlg.OnStart();
        // Checked straight after OnStart and before release(), while the run is still in progress.
        EXPECT_EQ(dlg.Control(CDlgFormatSD::kCancel)->isEnabled(), c.cancel) << c.bytes << " " << c.quick;
        ASSERT_TRUE(waitFor([&] { return runner.calls == 1; }));
        runner.release();
        ASSERT_TRUE(waitFor([&] { return !dlg.IsRunning(); }));
        // Asserted rather than expected, because the lines below index the first request.
        ASSERT_EQ(runner.requests.size(), 1u);
        EXPECT_EQ(runner.requests[0].plan.method, c.method) << c.bytes << " " << c.quick;
        EXPECT_EQ(runner.requests[0].plan.fat32, c.fat32) << c.bytes;
        EXPECT_EQ(runner.requests[0].label, QStringLiteral("TRKVL"));
        EXPECT_EQ(runner.requests[0].target, QStringLiteral("/dev/sdz1"));
    }
}

TEST(PlayerFormatDialog, InitialStateAndASuccessfulRun)
{
    FakeRunner runner;
    MessageRecorder messages;
    CDlgFormatSD dlg(card(8ll << 30), runner);
    EXPECT_FALSE(button(dlg, CDlgFormatSD::kQuickFormat)->isChecked());
    EXPECT_TRUE(button(dlg, CDlgFormatSD::kBackupConfig)->isChecked());
    EXPECT_FALSE(button(dlg, CDlgFormatSD::kCopySetup)->isChecked());
    EXPECT_FALSE(dlg.Control(CDlgFormatSD::kCancel)->isEnabled());
    for (int id : kIdleEnabled)
        EXPECT_TRUE(dlg.Control(id)->isEnabled()) << id;
    EXPECT_TRUE(static_cast<QLineEdit*>(dlg.Control(CDlgFormatSD::kPercent))->text().isEmpty());

    dlg.show();
    // These two clicks reverse both defaults, so the values 0 and 1 checked at the end can't come
    // from untouched initial ticks.
    button(dlg, CDlgFormatSD::kBackupConfig)->click();  // untick
    button(dlg, CDlgFormatSD::kCopySetup)->click();     // tick
    dlg.OnStart();
    for (int id : kIdleEnabled)
        EXPECT_FALSE(dlg.Control(id)->isEnabled()) << id;
    auto* bar = static_cast<QProgressBar*>(dlg.Control(CDlgFormatSD::kProgress));
    auto* percent = static_cast<QLineEdit*>(dlg.Control(CDlgFormatSD::kPercent));
    ASSERT_TRUE(waitFor([&] { return bar->value() >= 20; }));
    // Compared with the bar and not with a fixed 20, since the progress may already be past 20
    // when the wait ends.
    EXPECT_EQ(percent->text(), QString::number(bar->value()));
    dlg.reject();  // no close while it runs
    EXPECT_TRUE(dlg.isVisible());

    runner.release();
    // A successful run closes the dialog by itself with Accepted and shows no message box.
    ASSERT_TRUE(waitFor([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(percent->text(), QStringLiteral("100"));
    EXPECT_EQ(dlg.m_bBackupConfig, 0);
    EXPECT_EQ(dlg.m_bCopyPlayerSetup, 1);
    EXPECT_TRUE(dlg.FormatStarted());
}

// One dialog and one runner serve both runs, so the counts add up: calls and messages are 1 after
// the cancel and 2 after the failure.
TEST(PlayerFormatDialog, CancelAndFailureGoBackToIdle)
{
    FakeRunner runner;
    MessageRecorder messages;
    CDlgFormatSD dlg(card(8ll << 30), runner);
    dlg.show();
    dlg.OnStart();
    ASSERT_TRUE(waitFor([&] { return runner.calls == 1; }));
    // There is no release() in this run; the click on Cancel alone has to end it.
    button(dlg, CDlgFormatSD::kCancel)->click();
    ASSERT_TRUE(waitFor([&] { return !dlg.IsRunning(); }));
    EXPECT_TRUE(runner.cancelSeen);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, GetLangText(u"Message", u"FormatCancel", QStringLiteral("Format Cancel")));
    EXPECT_EQ(messages.shown[0].title, GetLangText(u"GUI", u"Setting", QStringLiteral("Setting")));
    for (int id : kIdleEnabled)
        EXPECT_TRUE(dlg.Control(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg.Control(CDlgFormatSD::kCancel)->isEnabled());
    EXPECT_EQ(static_cast<QProgressBar*>(dlg.Control(CDlgFormatSD::kProgress))->value(), 0);

    // A quick format that fails (its time limit ran out): FormatFail, and
    // the dialog stays for another run.
    runner.result = format::kFormatFailed;
    // Quick format keeps Cancel disabled during the second run, unlike the full format above.
    button(dlg, CDlgFormatSD::kQuickFormat)->setChecked(true);
    dlg.OnStart();
    EXPECT_FALSE(dlg.Control(CDlgFormatSD::kCancel)->isEnabled());
    ASSERT_TRUE(waitFor([&] { return runner.calls == 2; }));
    runner.release();
    ASSERT_TRUE(waitFor([&] { return !dlg.IsRunning(); }));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, GetLangText(u"Message", u"FormatFail", QStringLiteral("Format Fail")));
    EXPECT_TRUE(dlg.isVisible());
    // Once the run is over, reject() closes the dialog again, with Rejected as the result.
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(PlayerFormatDialog, RefusesACardThatIsNotRemovable)
{
    FakeRunner runner;
    MessageRecorder messages;
    CDlgFormatSD dlg(card(8ll << 30, false), runner);
    // DoModal has to return by itself here, as nothing in the test closes the dialog. The refusal
    // shows one message and never reaches the runner.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, GetLangText(u"Message", u"NOTSUPORTSD", QStringLiteral("NOTSUPORTSD")));
    EXPECT_EQ(runner.calls, 0);
}

}  // namespace
}  // namespace tl
