/*
 * Shows a modal window around a load that reports back by user messages. The first show starts the
 * load, so start, total and startLoading have to be set before the dialog opens. From then on
 * event turns progress messages into caption and bar, and the done message into the dialog's
 * result. Cancelling only changes m_state, which OnLoadDone reads at the end.
 */
#include "DlgEDALoading.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace tl {

CDlgEDALoading::CDlgEDALoading(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("CDlgEDALoading"));
    setModal(true);
    setWindowTitle(QStringLiteral("Loading"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("1319"));
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    m_cancel->hide();
    m_cancel->setEnabled(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 14, 12, 14);
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    m_progress->setMinimumWidth(220);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgEDALoading::OnCancelRequest);
}

QString CDlgEDALoading::CaptionText(int passed, int total)
{
    return QStringLiteral("%1  [ %2 / %3 ]")
        .arg(GetLangText(QStringLiteral("GUI"), QStringLiteral("LOADING"), QStringLiteral("LOADING")))
        .arg(passed)
        .arg(total);
}

int CDlgEDALoading::Position() const
{
    return m_progress->value();
}

void CDlgEDALoading::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can be shown more than once; the flag keeps a later show from starting a second
    // load.
    if (!m_started) {
        m_started = true;
        initDialog();
    }
}

void CDlgEDALoading::initDialog()
{
    m_cancel->setText(GetLangText(QStringLiteral("GUI"), QStringLiteral("Cancel"), QStringLiteral("Cancel")));
    m_state = kLoading;
    setWindowTitle(CaptionText(start + 1, total));
    m_cancel->show();
    // Cancel works: it has the finished load thrown away.
    m_cancel->setEnabled(true);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    if (!startLoading || !startLoading(*this)) {
        // Without a loader no done message would ever come.
        m_startFailed = true;
        m_done = true;
        // This runs inside showEvent, when exec has not yet entered its event loop, so the message
        // and the end of the dialog wait for the first turn of that loop.
        QTimer::singleShot(0, this, [this] {
            ShowMessage(GetLangText(QStringLiteral("Message"), QStringLiteral("EDALOADFAILED"),
                                    QStringLiteral("EDALOADFAILED")),
                        {}, MB_OK, this);
            done(Rejected);
        });
    }
}

void CDlgEDALoading::OnCancelRequest()
{
    m_state = kCancelRequested;
}

void CDlgEDALoading::OnLoadProgress(int passed)
{
    setWindowTitle(CaptionText(passed, total));
    // Whole-number division: 3 of 4 logs give 3 * 90 / 4 = 67. A total of 0 leaves the bar where
    // it is and avoids dividing by zero.
    if (total > 0)
        m_progress->setValue(passed * 90 / total);
}

void CDlgEDALoading::OnLoadDone()
{
    m_done = true;
    // A cancel counts up to this moment, even when the last log has already been read.
    done(m_state == kCancelRequested ? Rejected : Accepted);
}

bool CDlgEDALoading::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        switch (m->message) {
        case msg::WM_USER_EDA_LOAD_PROGRESS: OnLoadProgress(int(m->wParam)); break;
        case msg::WM_USER_EDA_LOAD_DONE: OnLoadDone(); break;
        default: return QDialog::event(e);
        }
        m->result = 0;
        return true;
    }
    return QDialog::event(e);
}

void CDlgEDALoading::reject()
{
    // Escape asks to cancel; the window ends only with the load.
    if (m_done)
        QDialog::reject();
    else
        OnCancelRequest();
}

void CDlgEDALoading::closeEvent(QCloseEvent* e)
{
    if (!m_done) {
        OnCancelRequest();
        // The loader posts to this dialog, so it has to stay open until the done message has come.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace tl
