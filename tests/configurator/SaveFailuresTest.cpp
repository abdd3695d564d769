// Saving through the real pages when files cannot be written: every page's
// failure reaches the save, and a full card or a full temporary folder
// leaves the card's setting.ini as it was and says so.
#include "configurator/ConfigSave.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/DlgSetting.h"

#include "common/Folders.h"
#include "common/MessageBox.h"
#include "tests/configurator/ConfiguratorRun.h"
#include "tests/support/FullDisk.h"
#include "tools/samplecard/SampleCard.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

QString Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name).join(' ');
}

class SaveFailures : public tl::test::ConfiguratorRun {
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        tl::SetFolderOverride(tl::Folder::Temp, QString());
        ConfiguratorRun::TearDown();
    }
    QWidget* page(int index) { return m_dlg->page(index)->PageWidget(); }
    // Every page writes every file it can: the self-adjust flag, time.ini
    // and both identity files.
    void TickEverything()
    {
        Control<QCheckBox>(page(tl::PAGE_DEVICE), "SELFADJ")->setChecked(true);
        Control<QCheckBox>(page(tl::PAGE_SYSTEM), "MANUALTIMESET")->setChecked(true);
        Control<QLineEdit>(page(tl::PAGE_SYSTEM), "vehicleid.ini")->setText("12GA3456");
        Control<QLineEdit>(page(tl::PAGE_SYSTEM), "sdid.ini")->setText("7");
    }
    // The setting.ini of a card of the sample-card generator: two cameras
    // give 561 bytes.
    QByteArray SampleSettings()
    {
        tl::samplecard::SampleCardOptions o;
        o.outDir = m_card.file("sample");
        o.durationSeconds = 2;
        o.recordingSeconds = 2;
        o.channels = 2;
        o.fps = 2;
        o.width = 160;
        o.height = 120;
        const tl::samplecard::SampleCardResult result = tl::samplecard::WriteSampleCard(o);
        EXPECT_TRUE(result.ok) << qPrintable(result.error);
        QFile f(o.outDir + "/config/setting.ini");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The pages write no file beside setting.ini that the save does not know,
// and each file that cannot be written (here: a folder stands in its place)
// makes the pages' save fail with the reason.
TEST_F(SaveFailures, EveryFileThePagesWriteIsKnownAndEveryFailureReported)
{
    TickEverything();
    tl::test::TempDir folder;
    EXPECT_EQ(m_dlg->SavePages(folder.file("setting.ini")), QString());
    QStringList known = tl::ConfigSaveFileNames();
    known.sort();
    EXPECT_EQ(Entries(folder.path()).toStdString(), known.join(' ').toStdString());

    for (const QString& name : tl::ConfigSaveFileNames()) {
        for (const bool written : {true, false}) {
            tl::test::TempDir blocked;
            ASSERT_TRUE(QDir(blocked.path()).mkpath(name + "/inside"));
            Control<QCheckBox>(page(tl::PAGE_DEVICE), "SELFADJ")->setChecked(written);
            Control<QCheckBox>(page(tl::PAGE_SYSTEM), "MANUALTIMESET")->setChecked(written);
            Control<QLineEdit>(page(tl::PAGE_SYSTEM), "vehicleid.ini")->setText(written ? "12GA3456" : "");
            Control<QLineEdit>(page(tl::PAGE_SYSTEM), "sdid.ini")->setText(written ? "7" : "");
            const QString error = m_dlg->SavePages(blocked.file("setting.ini"));
            EXPECT_TRUE(error.contains(name)) << qPrintable(name) << (written ? " written: " : " removed: ")
                                              << qPrintable(error);
        }
    }
}

TEST_F(SaveFailures, SaveDefaultSaysWhenItCouldNotWrite)
{
    const QString config = m_app->SettingsDir + "/config";
    QDir().mkpath(config + "/time.ini/inside");
    TickEverything();
    tl::CDlgSetting setting(*m_app, *m_dlg, m_dlg.get());
    tl::MessageRecorder boxes(tl::IDYES);
    setting.OnSaveDefault();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, QString("SAVEDEFAULTSETTING"));
    EXPECT_TRUE(boxes.shown[1].text.startsWith("SAVEDEFAULTFAIL\n\n")) << qPrintable(boxes.shown[1].text);
    EXPECT_TRUE(boxes.shown[1].text.contains("time.ini")) << qPrintable(boxes.shown[1].text);
}

// The card's 561-byte setting.ini, saved over with the pages' values, when
// our temporary folder is full and when the card is: the card keeps its
// file and the user reads SAVECONFIGFAIL with the reason.
TEST_F(SaveFailures, AFullTemporaryFolderOrAFullCardKeepsTheCardsFile)
{
    const QByteArray old = SampleSettings();
    ASSERT_EQ(old.size(), 561);
    TickEverything();
    auto save = [&](const QString& root) {
        m_dlg->setMediaChooser([root] { return root + "/"; });
        tl::MessageRecorder boxes(tl::IDYES);
        EXPECT_EQ(m_dlg->SaveSettings(), 0);
        EXPECT_EQ(boxes.shown.size(), 2u);  // OVERWRITE, then the outcome
        return boxes.shown.empty() ? QString() : boxes.shown.back().text;
    };

    // Full from the start (the copy of the card's file fails), or with room
    // for that copy only (the pages' own writes fail).
    for (const qint64 room : {0, 4096}) {
        tl::test::TempDir tempRoot;
        tl::test::SmallTmpfs tempFs(tempRoot.path(), 64 * 1024);
        if (!tempFs.mounted())
            GTEST_SKIP() << "cannot mount a small file system here";
        tl::SetFolderOverride(tl::Folder::Temp, tempRoot.file("private"));
        QDir().mkpath(tempRoot.file("private"));
        ASSERT_TRUE(tl::test::FillFileSystem(tempRoot.path()));
        QFile filler(tempRoot.file("filler"));
        ASSERT_TRUE(filler.resize(filler.size() - room));
        const QString plainCard = m_card.file("plain");
        m_card.write("plain/config/setting.ini", old);
        const QString shown = save(plainCard);
        EXPECT_TRUE(shown.startsWith("SAVECONFIGFAIL\n\n")) << room << qPrintable(shown);
        EXPECT_TRUE(shown.contains("No space left")) << room << qPrintable(shown);
        EXPECT_EQ(m_card.read("plain/config/setting.ini"), old) << room;
        EXPECT_EQ(Entries(plainCard + "/config").toStdString(), "setting.ini") << room;
        tl::SetFolderOverride(tl::Folder::Temp, QString());
    }

    tl::test::TempDir cardRoot;
    tl::test::SmallTmpfs cardFs(cardRoot.path(), 64 * 1024);
    ASSERT_TRUE(cardFs.mounted());
    cardRoot.write("config/setting.ini", old);
    ASSERT_TRUE(tl::test::FillFileSystem(cardRoot.path()));
    const QString onCard = save(cardRoot.path());
    EXPECT_TRUE(onCard.startsWith("SAVECONFIGFAIL\n\n")) << qPrintable(onCard);
    EXPECT_TRUE(onCard.contains("No space left")) << qPrintable(onCard);
    EXPECT_EQ(cardRoot.read("config/setting.ini"), old);
    EXPECT_EQ(Entries(cardRoot.file("config")).toStdString(), "setting.ini");
}

}  // namespace
