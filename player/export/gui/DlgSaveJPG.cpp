/*
 * Builds the still export dialog and turns its controls into one StillExportJob per press of
 * START. The constructor fills the folder, name and overlay ticks from the viewer settings and the
 * source; OnBrowse and OnStart write the user's choices back to the settings. OnStart checks the
 * name, gathers the job, runs saver on the calling thread and shows the outcome, which stays
 * readable through LastOutcome. Nothing runs in the background, so the dialog does not respond
 * until saver returns.
 */
#include "player/export/gui/DlgSaveJPG.h"

#include "common/MessageBox.h"
#include "player/core/TargetFolder.h"
#include "player/core/ViewerSettings.h"
#include "player/export/gui/DialogTexts.h"
#include "player/export/gui/ExportOverlayBoxes.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

namespace {

using namespace export_dialogs;

QString Caption()
{
    return ToolTip(u"SAVEJPG");
}

}  // namespace

CDlgSaveJPG::CDlgSaveJPG(CViewerSettings& settings, const StillExportSource& source, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_source(source)
{
    setObjectName(QStringLiteral("DlgSaveJPG"));
    // A default only: OnBrowse calls whatever pickFolder holds at that moment, so it can be
    // replaced after construction.
    pickFolder = dialogs::AnyFolderPicker(this);
    build();

    const QString folder = UsableFolder(m_settings, m_settings.jpgFolder, QStringLiteral("JPG"));
    ShowFolder(m_folder, folder);
    const SYSTEMTIME& t = m_source.time;
    // The parts after the year are padded to two digits: month 3, day 5 and 9:07:02 end up as
    // 0305_090702 behind the year.
    m_name->setText(QString::asprintf("%d%.2d%.2d_%.2d%.2d%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                      t.wSecond));
    m_cancelButton->setEnabled(false);
}

void CDlgSaveJPG::build()
{
    setWindowTitle(Caption());
    const ExportOptionsGroup options = MakeExportOptionsGroup(this, OverlayItems(m_settings.jpgWorkValue));
    m_overlays = options.overlays;

    auto* folderLabel = Named(new QLabel(Gui(u"JPGFOLDER"), this), 1206);
    const FolderPicker picker = MakeFolderPicker(this, kFolder, kBrowse);
    m_folder = picker.folder;
    m_browse = picker.browse;
    m_folder->setMinimumWidth(420);
    auto* nameLabel = Named(new QLabel(Gui(u"JPGNAME"), this), 1208);
    m_name = Named(new QLineEdit(this), kName);
    QGridLayout* files = FolderNameRows(folderLabel, picker, nameLabel, m_name);

    m_start = Named(new QPushButton(Gui(u"START"), this), kStart);
    m_cancelButton = Named(new QPushButton(Gui(u"CANCEL"), this), kCancel);
    m_close = Named(new QPushButton(Gui(u"CLOSE"), this), kClose);
    QHBoxLayout* buttons = ButtonRow({m_start, m_cancelButton, m_close});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options.group);
    layout->addLayout(files);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &CDlgSaveJPG::OnBrowse);
    connect(m_start, &QPushButton::clicked, this, &CDlgSaveJPG::OnStart);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void CDlgSaveJPG::OnBrowse()
{
    const QString chosen = BrowseFolder(pickFolder, m_folder, Caption(), this);
    // Nothing chosen leaves both the shown folder and the saved one as they were.
    if (chosen.isEmpty())
        return;
    ShowFolder(m_folder, chosen);
    m_settings.SaveJpgFolder(chosen);
}

void CDlgSaveJPG::OnStart()
{
    const QString name = m_name->text().trimmed();
    if (!IsExportFileName(name)) {
        ShowMessage(Message(u"ENTERFILENAME"), Caption(), MB_OK, this);
        m_name->setFocus();
        return;
    }
    // Stored before the save, so the ticks come back in the next dialog even when the save fails;
    // build reads this value.
    m_settings.jpgWorkValue = int(m_overlays->Items());

    StillExportJob job;
    job.picture = m_source.picture;
    job.record = m_source.record;
    job.items = m_overlays->Items();
    // The context arrives without ids or masks, which the lines below add. The masks are pointers
    // into the live settings, not copies, which suits a saver that finishes inside this method.
    job.context = ExportStampContext(m_settings);
    job.context.vehicleId = m_source.vehicleId;
    job.context.driverId = m_source.driverId;
    job.context.mask = &m_settings.mosaic;
    job.context.backupMask = &m_settings.backupMosaic;
    job.context.backupMaskInForce = m_source.backupMaskInForce;
    job.folder = m_folder->text();
    job.name = name;
    setCursor(Qt::WaitCursor);
    m_lastOutcome = saver(job);
    unsetCursor();
    // A failed save says so (never "saved").
    if (m_lastOutcome.ok)
        ShowMessage(Message(u"JPGSAVED") + QLatin1Char('\n') + m_lastOutcome.path, Caption(), MB_OK, this);
    else
        ShowMessage(Message(u"JPGERROR") + QLatin1Char('\n') + m_lastOutcome.error, Caption(), MB_OK, this);
}

void CDlgSaveJPG::keyPressEvent(QKeyEvent* e)
{
    // Keys the helper takes stop here; QDialog itself would close on Escape and press a default
    // button on Enter.
    if (!dialogs::SwallowEnterEscape(e))
        QDialog::keyPressEvent(e);
}

}  // namespace tl
