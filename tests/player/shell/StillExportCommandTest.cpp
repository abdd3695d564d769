// The still export in the running player: the frame's command hands the
// dialog the loaded recording's vehicle and driver ids, so the identity
// lines of a saved still carry them, as the MP4 stamp and the info bar do.
#include "common/Folders.h"
#include "common/MessageBox.h"
#include "player/core/FrameInfoOverlay.h"
#include "player/export/gui/DlgSaveJPG.h"
#include "player/export/gui/ExportOverlayBoxes.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelSearch.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace tl {
namespace {

TEST(StillExportCommand, IdentityLinesCarryTheLoadedRecordingsIds)
{
    test::TempDir dir;
    SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
    SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
    SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.durationSeconds = 20;
    o.recordingSeconds = 20;
    o.channels = 1;
    o.fps = 2;
    o.width = 160;
    o.height = 120;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    MessageRecorder boxes;
    {
        CTracklensApp app;
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        ASSERT_TRUE(app.InitInstance({o.outDir}));
        QCoreApplication::processEvents();
        auto* engines = dynamic_cast<PlayerEngines*>(&app.MainFrame()->PanelSearch().Engines());
        ASSERT_NE(engines, nullptr);
        ASSERT_GT(engines->RecordCount(), 0);
        // The generator's ids, as the recording holds them.
        const QString vehicle = engines->Navigator().Index().GetVehicleId();
        const QString driver = engines->Navigator().Index().GetDriverId();
        ASSERT_EQ(driver, QStringLiteral("D-0001 KIM MINJUN"));
        ASSERT_FALSE(vehicle.isEmpty());

        // Both identity boxes ticked, START pressed; the job the dialog hands
        // the saving is kept and saved as the dialog saves it.
        bool seen = false;
        StillExportJob saved;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDlgSaveJPG*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            dlg->OverlayBoxes()->Box(kOverlayVehicleId)->setChecked(true);
            dlg->OverlayBoxes()->Box(kOverlayUserId)->setChecked(true);
            dlg->saver = [&saved](const StillExportJob& job) {
                saved = job;
                return SaveStill(job);
            };
            QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
            dlg->accept();
        });
        app.FileLists()->RunCommand(cmd::ID_SAVE_JPG);
        ASSERT_TRUE(seen);
        EXPECT_EQ(saved.items & (kOverlayVehicleId | kOverlayUserId), kOverlayVehicleId | kOverlayUserId);
        EXPECT_EQ(saved.context.vehicleId, vehicle);
        EXPECT_EQ(saved.context.driverId, driver);
        // The lines drawn into the picture end with the ids.
        QStringList texts;
        for (const PositionedText& t :
             FrameInfoLayout(saved.items, saved.record, saved.picture.width(), saved.picture.height(), saved.context))
            texts << t.text;
        for (const QString& id : {vehicle, driver})
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const QString& t) { return t.endsWith(QStringLiteral(" : ") + id); }))
                << texts.join(u'|').toStdString();
        ASSERT_EQ(boxes.shown.size(), 1u);
        const QString file = boxes.shown[0].text.section(u'\n', 1);
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_FALSE(QImage(file).isNull());
    }
    SetFolderOverride(Folder::UserConfig, {});
    SetFolderOverride(Folder::Documents, {});
    SetFolderOverride(Folder::Program, {});
}

}  // namespace
}  // namespace tl
