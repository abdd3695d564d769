// The event report's preview (dialog 165): the report page of the handed-over
// title, comment, masks and camera pictures, shown and printed through the
// shared preview; its hidden COMMENT button runs the title dialog again.
#pragma once

#include "player/export/print/PrintPreview.h"
#include "player/export/print/ReportPage.h"

class QPushButton;

namespace tl {

class CDlgPrintPreview : public PrintPreviewDialog {
    Q_OBJECT
public:
    explicit CDlgPrintPreview(QWidget* parent = nullptr);

    // What the report shows; the preview and the printer draw it alike.
    void SetContent(const ReportContent& content);
    const ReportContent& Content() const { return m_content; }

    // COMMENT (hidden, nothing shows it): the title dialog with the current
    // title and comment; OK takes them.
    void OnComment();

private:
    void updateDocument();

    ReportContent m_content;
    ReportTexts m_texts;
    QPushButton* m_comment;
};

}  // namespace tl
