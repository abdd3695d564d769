/*
 * Keeps the report's content and gives the shared preview a document that draws from it.
 * SetContent and OnComment both change the content and then call updateDocument, which sets a
 * fresh document. The constructor does this once with empty content.
 */
#include "player/export/print/DlgPrintPreview.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/export/print/DlgPrintTitle.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tl {

CDlgPrintPreview::CDlgPrintPreview(QWidget* parent)
    : PrintPreviewDialog(parent),
      m_texts(ReportTexts::Load()),
      m_comment(new QPushButton(GetLangText(u"GUI", u"PRINTTITLE", QStringLiteral("PRINTTITLE"))))
{
    m_comment->setObjectName(QStringLiteral("ctl%1").arg(kComment));
    m_comment->setAutoDefault(false);
    ButtonBar()->insertWidget(1, m_comment);
    m_comment->hide();
    connect(m_comment, &QPushButton::clicked, this, &CDlgPrintPreview::OnComment);
    updateDocument();
}

void CDlgPrintPreview::SetContent(const ReportContent& content)
{
    m_content = content;
    updateDocument();
}

void CDlgPrintPreview::updateDocument()
{
    PrintDocument document;
    document.name = GetLangText(u"GUI", u"DRIVERECORDER", QStringLiteral("DRIVERECORDER"));
    document.pageCount = ReportPageCount(m_content);
    // Drawing reads m_content through this when a page is painted, while pageCount is fixed here,
    // so a change of content needs another updateDocument to keep the two in step.
    document.drawPage = [this](QPainter& painter, int page, QSize target) {
        RenderReport(painter, page, target, m_content, m_texts);
    };
    SetDocument(std::move(document));
}

// Only the title and comment are taken over; the dialog's mask choices are dropped.
void CDlgPrintPreview::OnComment()
{
    CDlgPrintTitle dialog(this);
    dialog.title = m_content.title;
    dialog.comment = m_content.comment;
    if (dialog.DoModal() != IDOK)
        return;
    m_content.title = dialog.title;
    m_content.comment = dialog.comment;
    updateDocument();
}

}  // namespace tl
