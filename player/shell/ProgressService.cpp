/*
 * Keeps one modeless dialog with a percent bar, hidden between uses and shown centred over a given
 * rectangle. Positions arrive as WM_USER_PROGRESS_POS messages or by direct call and are painted
 * at once, without waiting for the event loop. Stop deletes the dialog, after which showing and
 * hiding do nothing.
 */
#include "player/shell/ProgressService.h"

#include "common/UserMessage.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace tl {

CDlgProgress::CDlgProgress(QWidget* parent) : QDialog(parent), m_bar(new QProgressBar(this))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    resize(300, 60);
}

void CDlgProgress::SetPosition(int percent)
{
    m_bar->setValue(std::clamp(percent, m_bar->minimum(), m_bar->maximum()));
    if (isVisible())
        m_bar->repaint();
}

int CDlgProgress::Position() const
{
    return m_bar->value();
}

bool CDlgProgress::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_PROGRESS_POS) {
            // Capped while still unsigned, so a huge wParam cannot turn negative as an int; 5000
            // becomes 1000 here and 100 in SetPosition.
            SetPosition(int(std::min<std::uintptr_t>(m->wParam, 1000)));
            m->result = 0;
            return true;
        }
    }
    return QDialog::event(e);
}

QPoint CentredOn(const QRect& owner, const QSize& size)
{
    // An 800 by 600 owner at (100, 50) and a 300 by 60 size give (350, 320).
    return QPoint(owner.x() + (owner.width() - size.width()) / 2, owner.y() + (owner.height() - size.height()) / 2);
}

CProgressService::CProgressService(QWidget* owner) : m_dialog(new CDlgProgress(owner))
{
    m_dialog->hide();
}

CProgressService::~CProgressService()
{
    Stop();
}

void CProgressService::ShowProgress(const QString& caption, const QRect& ownerRect)
{
    if (!m_dialog)
        return;
    m_dialog->SetPosition(0);
    m_dialog->setWindowTitle(caption);
    m_dialog->move(CentredOn(ownerRect, m_dialog->frameGeometry().size()));
    m_dialog->show();
    m_dialog->repaint();
}

void CProgressService::HideProgress()
{
    if (m_dialog && m_dialog->isVisible())
        m_dialog->hide();
}

void CProgressService::Stop()
{
    // The destructor's call after an earlier Stop finds null and returns.
    if (!m_dialog)
        return;
    m_dialog->hide();
    delete m_dialog.data();
    m_dialog.clear();
}

}  // namespace tl
