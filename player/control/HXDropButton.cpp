/*
 * Runs a drop-down selector from button press to posted choice. A press on the button places and
 * shows the popup; a press or key in the list goes through onChange to the popup, which ignores
 * it, reverts it or sends it to the button. The button then shows the text, posts the index to its
 * parent and commits it in the model. The model holds the entries and the widget holds matching
 * rows, so both must be changed together and in the same order. Create has to run first, since it
 * makes the popup and the list.
 */
#include "HXDropButton.h"

#include "ControlBitmaps.h"

#include "common/Text.h"
#include "common/UserMessage.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

namespace tl {

QRect DropPopupRect(const QRect& button, int width, int count, int itemHeight, int limit)
{
    // With a button at top 100, 30 high, and a popup height of 64, bottom is 130 and the rectangle
    // covers rows 129 to 193: one row over the button and 64 below it.
    const int height = DropPopupHeight(count, itemHeight, limit);
    // Top at the button's last row, bottom `height` rows below the button.
    const int bottom = button.top() + button.height();
    return QRect(button.left(), bottom - 1, width, height + 1);
}

namespace {

// Draws rows from the model's entries rather than from the widget's items, so text and colours
// come from the entry with the same index. The list is its parent and deletes it.
class DropDelegate : public QStyledItemDelegate {
public:
    explicit DropDelegate(CHXDropList* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), m_list->ItemHeight());
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const DropListEntry* entry = m_list->Model().Entry(index.row());
        if (!entry)
            return;
        const QRect item = option.rect;
        p->save();
        p->fillRect(item, ColorRefToQColor(m_list->BackColour()));
        QColor text = ColorRefToQColor(entry->textColour);
        const bool selected = option.state & QStyle::State_Selected;
        // A header can become the current row through the keyboard, but it still gets neither the
        // frame nor the selected text colour.
        if (selected && !entry->header) {
            const QColor frame = ColorRefToQColor(m_list->FrameColour());
            p->setPen(frame);
            p->setBrush(Qt::NoBrush);
            // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the
            // -1. The second rectangle lies one pixel further in, which makes the frame two pixels
            // thick.
            p->drawRect(item.adjusted(0, 0, -1, -1));
            p->drawRect(item.adjusted(1, 1, -2, -2));
            text = ColorRefToQColor(entry->selectedTextColour);
        }
        const QRect textRect(item.left() + 4, item.top(), item.width() - 4 - 4, item.height());
        p->setPen(text);
        if (entry->header) {
            p->setFont(m_list->HeaderFont());
            const QFontMetrics fm(m_list->HeaderFont());
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry->text);
            // The rule starts 2 pixels after the header's text and stops 3 pixels before the
            // viewport's right edge. In an item at top 40, 20 high, it runs at y = 50, in the
            // text's colour.
            const int right = textRect.left() + fm.horizontalAdvance(entry->text);
            const int middle = item.top() + item.height() / 2;
            p->drawLine(right + 2, middle, m_list->viewport()->width() - 3, middle);
        } else {
            p->setFont(m_list->NormalFont());
            const QFontMetrics fm(m_list->NormalFont());
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        fm.elidedText(entry->text, Qt::ElideRight, textRect.width()));
        }
        p->restore();
    }

private:
    CHXDropList* m_list;
};

}  // namespace

// ---- CHXDropList

CHXDropList::CHXDropList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("HXDropList"));
    setItemDelegate(new DropDelegate(this));
    // The view may measure one row and use its height for the others, so the delegate must keep
    // giving all rows the same height.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(false);
    SetBackColour(0xFFFFFF);
}

int CHXDropList::AddString(const QString& text)
{
    const int before = m_model.Count();
    if (before == 1)
        SelectQuietly(m_model.CommittedChoice());
    // The model chooses the index and the widget follows it, which keeps row numbers and entry
    // indexes equal.
    const int index = m_model.AddString(text);
    insertItem(index, text);
    return index;
}

int CHXDropList::InsertString(int group, const QString& text, std::uint32_t textColour,
                              std::uint32_t selectedTextColour)
{
    const int index = m_model.InsertString(group, text, textColour, selectedTextColour);
    // A negative index means the model took no entry, so the widget must not get a row either.
    if (index >= 0)
        insertItem(index, text);
    return index;
}

// Deletes in the model first and then removes as many widget rows as the model lost, since one
// call can drop several entries. If the count falls from 8 to 5, three rows go. A negative result
// leaves the widget untouched.
int CHXDropList::DeleteString(int index)
{
    const int before = m_model.Count();
    const int result = m_model.DeleteString(index);
    if (result < 0)
        return result;
    const bool quiet = std::exchange(m_quiet, true);
    // Later rows move up after each removal, so the same index is taken every time. takeItem hands
    // over ownership, hence the delete.
    for (int n = before - m_model.Count(); n > 0; --n)
        delete takeItem(index);
    m_quiet = quiet;
    // A committed index past the new end would name no entry, so it falls back to the first.
    if (m_model.CommittedChoice() >= m_model.Count())
        m_model.SetCommittedChoice(0);
    return result;
}

void CHXDropList::ResetContent()
{
    const bool quiet = std::exchange(m_quiet, true);
    m_model.ResetContent();
    clear();
    m_quiet = quiet;
}

void CHXDropList::SetFont(const QFont& font)
{
    m_font = font;
    m_hasFont = true;
    setFont(font);
    m_headerFont = font;
    m_headerFont.setWeight(QFont::Bold);
    m_itemHeight = QFontMetrics(font).height();
    // The delegate reads the row height from m_itemHeight, so rows already laid out must be
    // measured again.
    doItemsLayout();
}

void CHXDropList::SetBackColour(std::uint32_t colour)
{
    m_back = colour;
    QPalette pal = palette();
    // The palette colours the area below the last row, while the delegate fills the rows from
    // m_back; both need the same colour.
    pal.setColor(QPalette::Base, ColorRefToQColor(colour));
    setPalette(pal);
    viewport()->update();
}

void CHXDropList::SetSelectionFrame()
{
    m_frame = 0xCC7516;
    viewport()->update();
}

QString CHXDropList::Text(int index) const
{
    const DropListEntry* e = m_model.Entry(index);
    return e ? e->text : QString();
}

// Moves the current row without reporting it: onChange is called by the press and key handlers,
// not by a change of row. The committed choice stays as it was.
void CHXDropList::SelectQuietly(int index)
{
    const bool quiet = std::exchange(m_quiet, true);
    setCurrentRow(index);
    m_quiet = quiet;
}

// Handles the press without the base class, so selection happens only through the call below.
// Other buttons and presses below the last row are swallowed.
void CHXDropList::mousePressEvent(QMouseEvent* event)
{
    const int row = indexAt(event->position().toPoint()).row();
    if (event->button() != Qt::LeftButton || row < 0) {
        event->accept();
        return;
    }
    if (m_model.IsHeader(row)) {
        // A header is no choice: the popup stays and nothing changes.
        event->accept();
        if (onChange)
            onChange(row, true);
        return;
    }
    // The row is made current before the report, so GetCurSel already returns the new index when
    // the owner hears of the choice.
    SelectQuietly(row);
    if (onChange)
        onChange(row, true);
    event->accept();
}

void CHXDropList::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging over the list picks nothing.
    event->accept();
}

void CHXDropList::keyPressEvent(QKeyEvent* event)
{
    // The base class decides what a key does; comparing the row before and after shows whether it
    // moved. Up on the first row changes nothing and so is not reported.
    const int before = currentRow();
    const bool quiet = std::exchange(m_quiet, true);
    QListWidget::keyPressEvent(event);
    m_quiet = quiet;
    const int after = currentRow();
    if (after != before && after >= 0 && onChange)
        onChange(after, false);
}

void CHXDropList::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls; it changes no choice.
    QListWidget::wheelEvent(event);
}

// ---- CHXListWnd

CHXListWnd::CHXListWnd(CHXDropButton* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_owner(owner),
      m_list(new CHXDropList(this))
{
    // Without this, the press on the button that closes an open popup could be replayed to the
    // button and open the popup again.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    m_list->onChange = [this](int index, bool byMouse) { OnChange(index, byMouse); };
    resize(200, 200);
}

void CHXListWnd::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ColorRefToQColor(m_list->BackColour()));
}

void CHXListWnd::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Runs however the popup was closed, including by a press outside it, so the button is redrawn
    // in each case.
    m_owner->update();
}

// Turns a reported row into one of three outcomes, depending on whether it is a header and whether
// the mouse picked it. The popup is hidden before the owner is told, so the owner's handler runs
// with the popup already closed.
void CHXListWnd::OnChange(int index, bool byMouse)
{
    switch (DropChoiceFor(m_list->Model().IsHeader(index), byMouse)) {
    case DropChoice::Ignore:
        return;
    case DropChoice::Revert:
        hide();
        // The key has already moved the current row, so it is set back to the last committed one.
        m_list->SelectQuietly(m_list->Model().CommittedChoice());
        return;
    case DropChoice::Commit:
        hide();
        SendUserMessage(m_owner, msg::WM_USER_DROPLIST_SELECT, std::uintptr_t(index), 0);
        return;
    }
}

// ---- CHXDropButton

CHXDropButton::CHXDropButton(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

CHXDropButton::~CHXDropButton() = default;

bool CHXDropButton::Create(const QFont* font, std::uint32_t, const QString& text, QWidget* parent, unsigned id,
                           std::uint32_t, std::uint32_t frame, std::uint32_t, std::uint32_t listBack,
                           const QRect& rect)
{
    if (font) {
        m_font = *font;
    } else {
        m_font = QFont(QStringLiteral("HCR Dotum"));
        m_font.setPixelSize(15);
        m_font.setStyleHint(QFont::SansSerif);
    }
    m_frameColour = frame == 0xFFFFFFFFu ? 0 : frame;
    // setParent hides a widget, which is why show follows once text and geometry are set.
    setParent(parent);
    setText(text);
    setGeometry(rect);
    show();
    m_popupWidth = rect.width();
    // The popup is both a Qt child of the button and held by this pointer. The member is destroyed
    // before the base class deletes its children, and the popup then leaves the child list, so it
    // is deleted once.
    m_popup = std::make_unique<CHXListWnd>(this);
    if (!m_popup->List()->HasFont())
        m_popup->List()->SetFont(m_font);
    m_popup->List()->SetBackColour(listBack);
    m_parent = parent;
    m_id = id;
    return true;
}

// Does nothing before Create. An index without an entry gives the button an empty text.
void CHXDropButton::SetCurSel(int index)
{
    if (!m_popup)
        return;
    m_popup->List()->SelectQuietly(index);
    setText(m_popup->List()->Text(index));
    update();
}

void CHXDropButton::OpenPopup()
{
    if (!m_popup)
        return;
    CHXDropList* list = m_popup->List();
    // The popup is a window of its own, so the button's area is converted to screen coordinates.
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    // Worked out at every opening, so entries added or deleted since the last one change the
    // height.
    m_popupRect = DropPopupRect(client, m_popupWidth, list->Model().Count(), list->ItemHeight());
    m_popup->setGeometry(m_popupRect);
    m_popup->show();
    m_popup->raise();
    // The button accepts no focus, so the list must take it for the arrow keys to work.
    list->setFocus();
    list->scrollToItem(list->currentItem());
}

void CHXDropButton::ClosePopup()
{
    if (m_popup)
        m_popup->hide();
}

bool CHXDropButton::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e); m && m->message == msg::WM_USER_DROPLIST_SELECT) {
        // The message from the popup carries the index in wParam; the one to the parent carries
        // the identifier there and the index in lParam. Row 3 of button 7 arrives as (3, 0) and
        // leaves as (7, 3).
        const int index = int(m->wParam);
        if (m_showChoice) {
            setText(List()->Text(index));
            repaint();
        }
        PostUserMessage(m_parent, msg::WM_USER_DROPLIST_SELECT, m_id, index);
        // From now on a keyboard change reverts to this row.
        List()->Model().SetCommittedChoice(index);
        m->result = 1;
        return true;
    }
    return QPushButton::event(e);
}

void CHXDropButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.drawImage(r, ControlBitmap(m_hot ? 174 : 175));

    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawLine(right - 1, r.top() + 1, right - 1, bottom - 2);
    p.drawLine(r.left(), r.top() + 1, r.left(), bottom - 2);
    p.setPen(QColor(0x52, 0x52, 0x52));
    p.drawLine(right - 20, r.top() + 1, right - 20, bottom - 2);

    const QFontMetrics fm(m_font);
    const int w = fm.horizontalAdvance(QLatin1Char('M'));
    const int hM = fm.height();
    const int hT = fm.height();
    // With a right edge of 150 and an M 12 pixels wide, the triangle's top edge runs from x = 133
    // to 144 and its tip is at 139, 6 rows lower.
    const int x0 = right - w - 5;
    const int y0 = (r.height() - hT) / 2 + hM / 3;
    const QPoint tri[3] = {{x0, y0}, {x0 + w - 1, y0}, {x0 + w / 2, y0 + w / 2}};
    p.setPen(ColorRefToQColor(m_frameColour));
    p.setBrush(ColorRefToQColor(m_frameColour));
    p.drawPolygon(tri, 3);

    p.setFont(m_font);
    p.setPen(Qt::white);
    // For the same 150 and 12 the text gets 150 - 12 - 10 - 5 = 123 pixels from x = 5, ending
    // before the triangle.
    const QRect textRect(5, 0, r.width() - w - 10 - 5, r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(text(), Qt::ElideRight, textRect.width()));
}

void CHXDropButton::mousePressEvent(QMouseEvent* event)
{
    m_hot = false;
    if (event->button() == Qt::LeftButton) {
        if (PopupVisible())
            ClosePopup();
        else
            OpenPopup();
    }
    update();
    event->accept();
}

void CHXDropButton::enterEvent(QEnterEvent* event)
{
    // While the popup is open the button stays unlit, matching the press handler, which clears the
    // flag.
    if (!PopupVisible() && !m_hot) {
        m_hot = true;
        repaint();
    }
    QPushButton::enterEvent(event);
}

void CHXDropButton::leaveEvent(QEvent* event)
{
    if (m_hot) {
        m_hot = false;
        repaint();
    }
    QPushButton::leaveEvent(event);
}

}  // namespace tl
