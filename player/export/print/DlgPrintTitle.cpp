/*
 * Asks for the report's title, comment and mask choices in one dialog and confirms a page count in
 * another. In both, DoModal fills the controls from the public members and runs the dialog, and
 * OnOK writes the controls back to the members before accepting. The comment is edited in a box
 * that wraps at the report's width and limits its input. On OK its text is taken line by line as
 * displayed, so soft wraps become real line ends.
 */
#include "player/export/print/DlgPrintTitle.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/TypingLimit.h"
#include "player/export/print/ReportPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tl {
namespace {

// The key doubles as the fallback text handed to GetLangText.
QString Gui(const char* key)
{
    const QString k = QLatin1String(key);
    return GetLangText(u"GUI", k, k);
}

// Hands the widget back with its own type, so that the constructors can create and name a control
// in one initializer; id 1179 gives "ctl1179".
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

bool IsEnterOrEscape(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

}  // namespace

QStringList DisplayedLines(const QTextEdit& edit)
{
    QStringList lines;
    const QTextDocument* doc = edit.document();
    // The wrap width for paragraphs laid out below: the fixed pixel width when the edit has one,
    // else the viewport less the document's margin on both sides.
    const qreal width = edit.lineWrapMode() == QTextEdit::FixedPixelWidth
                            ? edit.lineWrapColumnOrWidth()
                            : edit.viewport()->width() - 2 * doc->documentMargin();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout* shown = block.layout();
        // A paragraph that already has lines is taken exactly as it is broken on screen.
        if (shown && shown->lineCount() > 0) {
            for (int i = 0; i < shown->lineCount(); ++i) {
                const QTextLine line = shown->lineAt(i);
                lines << text.mid(line.textStart(), line.textLength());
            }
            continue;
        }
        // A paragraph the edit has not laid out (outside the view): laid out
        // the same way here.
        QTextLayout layout(text, edit.font());
        QTextOption option = doc->defaultTextOption();
        option.setWrapMode(edit.wordWrapMode());
        layout.setTextOption(option);
        layout.beginLayout();
        // A line needs its width before its text range can be read and before the next line is
        // made, because the next one starts where this one ends.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // A blank paragraph still yields one entry, so empty lines keep their place in the
        // comment.
        if (text.isEmpty() && layout.lineCount() == 0)
            lines << QString();
    }
    return lines;
}

// A wrapped line keeps the space it was broken at; that space is cut here. "front " and "door"
// give "front", CR LF, "door". A line of spaces only becomes empty but still takes its place, and
// an empty list gives an empty string.
QString JoinDisplayedLines(const QStringList& lines)
{
    QStringList trimmed;
    for (QString line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].isSpace())
            --end;
        line.truncate(end);
        trimmed << line;
    }
    return trimmed.join(QLatin1String("\r\n"));
}

// ---- CommentEdit --------------------------------------------------------------

CommentEdit::CommentEdit(int maxChars, QWidget* parent) : QTextEdit(parent), m_maxChars(maxChars)
{
    setAcceptRichText(false);
    // Breaks between words where it can, and inside a word that is wider than the line.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    QFont font = ReportFont(false);
    // Set before SetReportFont, which derives the wrap width and the box's size from the font.
    font.setPixelSize(16);
    SetReportFont(font);
}

void CommentEdit::SetReportFont(const QFont& font)
{
    setFont(font);
    document()->setDefaultFont(font);
    // A quarter of the font's size to spare: the box's font is hinted at its
    // small size, the printed one is not.
    const int em = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    // A font set in points reports a pixel size of -1, hence the line height in its place above.
    // At 16 pixels the spare is 4 pixels.
    const int wrap = int(kReportCommentEms * em) - em / 4;
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(wrap);
    const int margin = int(2 * document()->documentMargin()) + 2 * frameWidth();
    // The box is four text lines high. The scroll bar's width is added to the wrap width, so that
    // the bar does not cover text when it appears.
    setFixedSize(wrap + margin + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2,
                 QFontMetrics(font).lineSpacing() * 4 + margin);
}

// Expects LF line ends: "ab", LF, "cd" is 5 characters plus 1 for the line end, so 6. Characters
// are UTF-16 units; one outside the basic plane counts 2.
int CommentEdit::StoredLength(const QString& text)
{
    return int(text.size() + text.count(u'\n'));
}

// The selection is credited because an insertion replaces it: with 100 of 100 used and 10
// selected, 10 are free. A selection marks paragraph ends with U+2029, which must become LF to
// cost the same as in the full text. The result is negative when code has put in more than the
// limit.
int CommentEdit::room() const
{
    const QString selected = textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    return m_maxChars - (StoredLength(toPlainText()) - StoredLength(selected));
}

void CommentEdit::keyPressEvent(QKeyEvent* e)
{
    QString typed = e->text();
    // The event's own text for these keys need not be LF, so it is set here; Enter then counts as
    // an insertion that costs 2. With one character left a letter still fits, but Enter is
    // refused.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n");
    // Keys that insert nothing, such as arrows, Backspace and Ctrl or Alt shortcuts, go on to the
    // edit even when the box is full.
    const bool inserts = !typed.isEmpty() && (typed[0].isPrint() || typed == QLatin1String("\n")) &&
                         !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (inserts && StoredLength(typed) > room()) {
        e->accept();  // the limit stops typing
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void CommentEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    // Done before counting, or a CR LF pair would cost 3 instead of 2.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    int left = room();
    qsizetype n = 0;
    // Finds the longest beginning that fits. With room for 4, "ab", LF, "cd" costs 1 + 1 + 2, so
    // "ab" and the line end go in and "cd" is cut.
    for (; n < text.size(); ++n) {
        const int cost = text[n] == u'\n' ? 2 : 1;
        if (cost > left)
            break;
        left -= cost;
    }
    // The cut must not part a surrogate pair: when the last unit kept is a high half, it goes too.
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate())
        --n;
    // When nothing fits, nothing is inserted and the selected text stays.
    if (n > 0)
        insertPlainText(text.left(n));
}

// ---- CDlgPrintTitle -----------------------------------------------------------

CDlgPrintTitle::CDlgPrintTitle(QWidget* parent)
    : QDialog(parent),
      m_titleLabel(Named(new QLabel(this), kTitleLabel)),
      m_title(Named(new QLineEdit(this), kTitle)),
      m_internal(Named(new QLabel(this), kInternalLabel)),
      m_comment(Named(new CommentEdit(kCommentLimit, this), kComment)),
      m_external(Named(new QLabel(this), kExternalLabel)),
      m_secondComment(Named(new CommentEdit(kCommentLimit, this), kSecondComment)),
      m_map(Named(new QCheckBox(QStringLiteral("MAP"), this), kMap)),
      m_graph(Named(new QCheckBox(QStringLiteral("GRAPH"), this), kGraph)),
      m_mosaic(Named(new QCheckBox(this), kMosaic)),
      m_backupMosaic(Named(new QCheckBox(this), kBackupMosaic)),
      m_ok(Named(new QPushButton(this), kOk)),
      m_cancel(Named(new QPushButton(this), kCancel))
{
    SetTypingLimit(m_title, kTitleLimit);
    // The camera boxes are in no layout and stay hidden, yet InitDialog and OnOK still use the
    // first one.
    for (int i = 0; i < 8; ++i) {
        m_cameras[i] = Named(new QCheckBox(QStringLiteral("CAM%1").arg(i + 1), this), kCamera1 + i);
        m_cameras[i]->hide();
    }
    m_external->hide();
    m_secondComment->hide();
    m_map->hide();
    m_graph->hide();
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(m_titleLabel, 0, 0);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(m_internal, 1, 0, Qt::AlignTop);
    grid->addWidget(m_comment, 1, 1);
    grid->addWidget(m_external, 2, 0, Qt::AlignTop);
    grid->addWidget(m_secondComment, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_mosaic);
    layout->addWidget(m_backupMosaic);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &CDlgPrintTitle::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgPrintTitle::InitDialog()
{
    setWindowTitle(GetLangText(u"ToolTip", u"PRINTIMAGE", QStringLiteral("PRINTIMAGE")));
    m_titleLabel->setText(Gui("PRINTTITLE"));
    m_internal->setText(Gui("INTERNAL"));
    m_external->setText(Gui("EXTERNAL"));
    m_mosaic->setText(Gui("APPLYMOSAIC"));
    m_backupMosaic->setText(Gui("APPLYMOSAICB"));
    m_ok->setText(Gui("OK"));
    m_cancel->setText(Gui("CANCEL"));
    // The check boxes start from fixed states, not from the members. The camera, map and graph
    // boxes stay hidden, so OK gives cameraMask 1, mapFlag 0 and graphFlag 0 whatever the caller
    // set.
    m_cameras[0]->setChecked(true);
    m_mosaic->setChecked(true);
    mosaic = 1;
    m_backupMosaic->setChecked(true);
    m_map->setChecked(false);
    m_graph->setChecked(false);
    SetEditText(m_title, title);
    // The members hold CR LF line ends, while the box counts and edits with LF. Text set this way
    // bypasses the typing limit.
    m_comment->setPlainText(QString(comment).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_secondComment->setPlainText(QString(secondComment).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_title->setFocus();
}

int CDlgPrintTitle::DoModal()
{
    InitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// A paragraph shown on two lines is stored as two lines, so the next run opens it as two
// paragraphs, and its stored length may have grown by the added line end.
void CDlgPrintTitle::OnOK()
{
    title = m_title->text();
    comment = JoinDisplayedLines(DisplayedLines(*m_comment));
    secondComment = JoinDisplayedLines(DisplayedLines(*m_secondComment));
    cameraMask = m_cameras[0]->isChecked() ? 1 : 0;
    mosaic = m_mosaic->isChecked() ? 1 : 0;
    backupMosaic = m_backupMosaic->isChecked() ? 1 : 0;
    mapFlag = m_map->isChecked() ? 1 : 0;
    graphFlag = m_graph->isChecked() ? 1 : 0;
    accept();
}

void CDlgPrintTitle::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape do nothing, except that Escape in a comment box
    // cancels as a dialog does (Enter there starts a new line).
    if (IsEnterOrEscape(e->key())) {
        // Escape reaches the dialog from a comment box because the edit leaves it unhandled,
        // whereas Enter is used up there as a new line.
        QWidget* focus = focusWidget();
        if (e->key() == Qt::Key_Escape && (focus == m_comment || focus == m_secondComment))
            reject();
        // Kept from QDialog, whose own handler would reject on Escape.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- CDlgPrintPage ------------------------------------------------------------

CDlgPrintPage::CDlgPrintPage(QWidget* parent)
    : QDialog(parent),
      m_pages(Named(new QLabel(this), kPagesLabel)),
      m_question(Named(new QLabel(this), kQuestion)),
      m_list(Named(new QComboBox(this), kPageList))
{
    m_list->hide();
    auto* ok = Named(new QPushButton(Gui("OK"), this), kOk);
    auto* cancel = Named(new QPushButton(Gui("CANCEL"), this), kCancel);
    // Unlike in the title dialog, Enter confirms here.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_question);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &CDlgPrintPage::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgPrintPage::InitDialog()
{
    setWindowTitle(GetLangText(u"ToolTip", u"PRINTIMAGE", QStringLiteral("PRINTIMAGE")));
    QString pages = GetLangText(u"Message", u"PRINTPAGENUM", QStringLiteral("PRINTPAGENUM"));
    pages.replace(QLatin1String("$$$"), QString::number(pageCount));
    m_pages->setText(pages);
    m_question->setText(GetLangText(u"Message", u"GOAHEADMESSAGE", QStringLiteral("GOAHEADMESSAGE")));
    // Emptied first, so that a second run does not add to the old entries.
    m_list->clear();
    for (int i = 1; i <= pageCount; ++i)
        m_list->addItem(QString::number(i));
    // The last entry is chosen, and the list is hidden, so OK returns the count that was set: 3
    // pages give entries 1 to 3, index 2, and OnOK makes 3 of it. With 0 pages the list is empty,
    // its index is -1, and the result is 0.
    m_list->setCurrentIndex(m_list->count() - 1);
}

int CDlgPrintPage::DoModal()
{
    InitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgPrintPage::OnOK()
{
    pageCount = m_list->currentIndex() + 1;
    accept();
}

}  // namespace tl
