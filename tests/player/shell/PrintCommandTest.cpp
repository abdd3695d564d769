// The event report in the running player: the print command asks for the
// title and comment, then opens the preview with the picture of the first
// camera's pane, its title and the viewer's mask; printed to a PDF file, the
// page holds what was typed.
#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/core/gui/PaneVideo.h"
#include "player/core/gui/PanelPane.h"
#include "player/export/print/DlgPrintPreview.h"
#include "player/export/print/DlgPrintTitle.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/TracklensApp.h"
#include "tests/player/export/print/PrintSupport.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tl {
namespace {

TEST(PrintCommand, TitleDialogThenThePreviewOfTheFrameOnScreen)
{
    // The last checks read the PDF back with poppler's tools, so the test is skipped at the start,
    // before a card is written and the player is started for nothing.
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir dir;
    // The overrides send the player's settings and documents into the temporary folder. They are
    // set before the application is created and cleared after the inner block has destroyed it, so
    // the player has these folders from its start to its end.
    SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
    SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
    SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    // One channel for 20 seconds in recordings of 20 seconds asks for a single recording, and 2
    // pictures a second make it about 40 pictures.
    o.durationSeconds = 20;
    o.recordingSeconds = 20;
    o.channels = 1;
    o.fps = 2;
    o.width = 320;
    o.height = 240;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    MessageRecorder boxes;
    {
        CTracklensApp app;
        // Fixed screen areas, 1920 x 1080 with 1040 rows of it usable, keep the window layout
        // independent of the machine the test runs on.
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        ASSERT_TRUE(app.InitInstance({o.outDir}));
        // The first pane shows its first picture.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !app.MainFrame()->PanelPane().Pane(0)->Engine().CopyPicture().isNull(); }, 10000));

        const QString pdf = dir.file(QStringLiteral("report.pdf"));
        bool titleSeen = false, previewSeen = false;
        ReportContent shown;
        QTimer poll;
        poll.setInterval(20);
        // RunCommand below does not return while its dialogs are open, so this timer, firing
        // inside their event loops, plays the user. It acts on whichever modal window is active at
        // that tick.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The two flags let each dialog be answered once, though a later tick may find the
            // same window still active.
            if (auto* title = qobject_cast<CDlgPrintTitle*>(modal); title && !titleSeen) {
                titleSeen = true;
                QTest::keyClicks(title->TitleEdit(), QStringLiteral("Gate 3"));
                title->CommentBox()->setPlainText(QStringLiteral("Stopped hard."));
                QTest::mouseClick(title->findChild<QPushButton*>(QStringLiteral("ctl1")), Qt::LeftButton);
            } else if (auto* preview = qobject_cast<CDlgPrintPreview*>(modal); preview && !previewSeen) {
                previewSeen = true;
                // The content is copied out here because the preview is closed by the time the
                // checks run.
                shown = preview->Content();
                // Format and file name must be set before OnPrint, or the job would not go to the
                // PDF file that is read back below.
                preview->Printer().setOutputFormat(QPrinter::PdfFormat);
                preview->Printer().setOutputFileName(pdf);
                // The page count is asked next (this timer does not fire
                // again while its handler runs).
                QTimer::singleShot(50, [] {
                    if (auto* pages = qobject_cast<CDlgPrintPage*>(QApplication::activeModalWidget()))
                        pages->OnOK();
                });
                preview->OnPrint();
            } else if (previewSeen && modal) {
                // A tick after printing finds the preview still open and comes here, because
                // previewSeen closes the branch above. Rejecting it ends the last dialog, and
                // RunCommand can return.
                if (auto* open = qobject_cast<CDlgPrintPreview*>(modal))
                    open->reject();
            }
        });
        poll.start();
        app.FileLists()->RunCommand(cmd::ID_FILE_PRINT);
        poll.stop();

        ASSERT_TRUE(titleSeen);
        ASSERT_TRUE(previewSeen);
        EXPECT_EQ(shown.title, QStringLiteral("Gate 3"));
        EXPECT_EQ(shown.comment, QStringLiteral("Stopped hard."));
        EXPECT_EQ(shown.cameraMask, 1);
        EXPECT_TRUE(shown.mosaic);
        // The size is that of the recorded picture, 320 x 240, not that of the pane it was shown
        // in.
        EXPECT_EQ(shown.pictures[0].size(), QSize(320, 240));
        EXPECT_EQ(shown.cameraTitles[0], app.MainFrame()->CameraTitle(0));
        EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "1");
        const QString text = test::PdfText(pdf);
        EXPECT_TRUE(text.contains("Gate 3") && text.contains("Stopped hard.")) << qPrintable(text);
        bool printed = false;
        // The text is looked up through the language table, so the check does not hang on one
        // wording, and the whole list is searched because other boxes may have been recorded too.
        for (const MessageRequest& box : boxes.shown)
            printed = printed || box.text == GetLangText(u"Message", u"PRINTOK");
        EXPECT_TRUE(printed);
    }
    SetFolderOverride(Folder::UserConfig, {});
    SetFolderOverride(Folder::Documents, {});
    SetFolderOverride(Folder::Program, {});
}

}  // namespace
}  // namespace tl
