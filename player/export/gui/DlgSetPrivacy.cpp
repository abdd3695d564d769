/*
 * Lets the user edit a copy of the privacy mask and writes it back only on OK. The constructor
 * copies the settings' mask into m_working and hands its rows to the grid; painting and the two
 * select buttons then change that copy, while the settings stay as they are. OnSave stores the
 * copy if it differs from the settings and closes the dialog; CANCEL goes straight to reject, and
 * the copy goes with the dialog.
 */
#include "player/export/gui/DlgSetPrivacy.h"

#include "player/export/gui/DialogTexts.h"
#include "player/control/ControlBitmaps.h"
#include "player/control/HXPrivateRgn.h"
#include "player/core/ViewerSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

using namespace export_dialogs;

CDlgSetPrivacy::CDlgSetPrivacy(CViewerSettings& settings, IGridPictureSource* pictures, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_working(settings.mosaic)
{
    setObjectName(QStringLiteral("DlgSetPrivacy"));
    setWindowTitle(ToolTip(u"PRIVACYSET"));

    m_grid = new CHXPrivateRgn(this);
    m_grid->setObjectName(QStringLiteral("HXPrivateRgn"));
    // Divides evenly over the 32 x 32 cells: 704 / 32 = 22 pixels wide and 480 / 32 = 15 high.
    m_grid->setFixedSize(kGridWidth, kGridHeight);
    m_grid->SetPictureSource(pictures);
    m_grid->SetCamera(0);
    // The grid works on these rows themselves: OnSave reads m_working and does not ask the grid
    // for its cells.
    m_grid->SetMasks(m_working.rows);  // camera 1's block

    // The legend: the pattern of covered cells and how the mouse paints.
    auto* swatch = new QLabel(this);
    swatch->setPixmap(QPixmap::fromImage(KeyedControlBitmap(188).copy(0, 0, 10, 10)));
    auto* selected = new QLabel(Gui(u"SELECTEDAREA"), this);
    auto* help = new QLabel(Gui(u"MOUSELSELECT") + QLatin1Char('\n') + Gui(u"MOUSERCANCEL"), this);
    auto* legend = new QHBoxLayout;
    legend->addWidget(swatch);
    legend->addWidget(selected);
    legend->addSpacing(24);
    legend->addWidget(help);

    m_selectAll = Named(new QPushButton(Gui(u"SELECTALL"), this), kSelectAll);
    m_unselectAll = Named(new QPushButton(Gui(u"UNSELECTALL"), this), kUnselectAll);
    m_ok = Named(new QPushButton(Gui(u"OK"), this), kOk);
    m_cancel = Named(new QPushButton(Gui(u"CANCEL"), this), kCancel);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(legend);
    bottom->addStretch(1);
    for (QPushButton* b : {m_selectAll, m_unselectAll, m_ok, m_cancel}) {
        // Push buttons in a dialog are auto-default from the start, so Enter could press one of
        // them; both flags are cleared to prevent that.
        b->setAutoDefault(false);
        b->setDefault(false);
        bottom->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addLayout(bottom);
    // The dialog keeps to its size hint and cannot be resized, as the grid has a fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_selectAll, &QPushButton::clicked, this, &CDlgSetPrivacy::OnSelectAll);
    connect(m_unselectAll, &QPushButton::clicked, this, &CDlgSetPrivacy::OnUnselectAll);
    connect(m_ok, &QPushButton::clicked, this, &CDlgSetPrivacy::OnSave);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgSetPrivacy::OnSelectAll()
{
    m_grid->SelectAll();
}

void CDlgSetPrivacy::OnUnselectAll()
{
    m_grid->ClearAll();
}

void CDlgSetPrivacy::OnSave()
{
    // All eight blocks: those of cameras 2 to 8 go back as they were read.
    // An unchanged mask leaves the file alone. The mask holds in memory even
    // when the file cannot be written.
    if (!(m_working == m_settings.mosaic)) {
        // Must come before SaveMosaic, which is given no mask and so works from the settings.
        m_settings.mosaic = m_working;
        m_settings.SaveMosaic();
    }
    accept();
}

void CDlgSetPrivacy::keyPressEvent(QKeyEvent* e)
{
    // Neither Enter nor Escape stores or cancels.
    if (!dialogs::SwallowEnterEscape(e))
        QDialog::keyPressEvent(e);
}

}  // namespace tl
