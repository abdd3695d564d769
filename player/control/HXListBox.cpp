/*
 * Extends a list widget so that its entries carry a record with two values, flags and an icon
 * index. Entries made here are RecordItems that own their record; the index-based functions find
 * it through the item, and the delegate reads it to draw the row. Entries added through the base
 * class have no record: they take up space but are not drawn until a value setter gives them one.
 * Record pointers last only as long as their item, so deleting, replacing or clearing entries ends
 * them.
 */
#include "HXListBox.h"

#include "ControlFonts.h"

#include "common/Text.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <utility>

namespace tl {

namespace {

// An entry with its record. Entries added through the list's own functions
// have none.
class RecordItem : public QListWidgetItem {
public:
    // The UserType tag is what AsRecordItem recognises the class by.
    explicit RecordItem(const QString& text) : QListWidgetItem(text, nullptr, QListWidgetItem::UserType) {}
    // A clone made through the base class would lose the record.
    QListWidgetItem* clone() const override { return new RecordItem(*this); }
    HXItemRecord record;
};

RecordItem* AsRecordItem(QListWidgetItem* item)
{
    // The cast relies on the type number alone, so any other item class put into this list must
    // use a different one.
    return item && item->type() == QListWidgetItem::UserType ? static_cast<RecordItem*>(item) : nullptr;
}

QColor C(std::uint32_t ref)
{
    return ColorRefToQColor(ref);
}

class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(CHXListBox* box) : QStyledItemDelegate(box), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height stored on the item wins over the style's; the width still comes from the
        // style.
        if (const QListWidgetItem* item = m_box->item(index.row()); item && item->sizeHint().height() > 0)
            size.setHeight(item->sizeHint().height());
        return size;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const HXItemRecord* record = m_box->ItemRecord(index.row());
        if (!record)
            return;  // an entry without a record is not drawn
        const auto& col = m_box->colours();
        const bool selected = option.state & QStyle::State_Selected;
        // Either the view's own state or bit 0 of the record's flags makes the entry look
        // disabled.
        const bool disabled = !(option.state & QStyle::State_Enabled) || (record->flags & 1);
        const QRect item = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        p->save();
        const QFont font = ControlFont(14);
        p->setFont(font);
        const QFontMetrics fm(font);
        const bool hasIcons = !m_box->IconSize().isEmpty();

        if (hasIcons)
            p->fillRect(item, C(selected && m_box->DrawMode() == 0 && !disabled ? col.selectedBackground
                                                                               : col.background));
        const QColor textColour = C(selected && !disabled ? col.selectedText : col.text);

        // The cell: background, then a frame inset 2 left and right, 1 top and bottom.
        QRect cell = item;
        if (m_box->DrawMode() == 2) {
            // In this mode the cell shrinks to the text's size and is centred vertically: 16
            // pixels of text in a 24-pixel row start 4 pixels down.
            const QSize measured = fm.size(Qt::TextSingleLine | Qt::TextExpandTabs, text);
            cell = QRect(item.left(), item.top() + (item.height() - measured.height()) / 2, measured.width(),
                         measured.height());
        }
        p->fillRect(cell, C(col.background));
        p->setPen(C(selected ? col.selectionFrame : col.frame));
        p->setBrush(C(selected ? col.selectedBackground : col.background));
        // The pen adds a pixel at the right and bottom, so -3 and -2 leave 2 and 1 free. A cell
        // 100 x 20 gets its lines at columns 2 and 97 and rows 1 and 18.
        p->drawRect(cell.adjusted(2, 1, -3, -2));

        if (hasIcons) {
            // An index outside the icon list gives null and the row is drawn without an icon.
            if (const QPixmap* icon = m_box->Icon(record->iconIndex)) {
                QPixmap shown = *icon;
                // Only the local copy turns grey; the shared icon keeps its colours for other
                // rows.
                if (disabled) {
                    QImage grey = shown.toImage().convertToFormat(QImage::Format_Grayscale8);
                    shown = QPixmap::fromImage(grey);
                }
                p->drawPixmap(QRect(item.left() + 3, item.top() + 2, m_box->IconSize().width(),
                                    m_box->IconSize().height()),
                              shown);
            }
        }

        // The text sits 3 pixels above the entry's bottom.
        const int textHeight = fm.height();
        // bottom() is the last row inside, so 1 is added to reach the edge. In a 24-pixel row with
        // 16-pixel text the top is 23 + 1 - 3 - 16 = 5, leaving rows 21 to 23 free.
        const QRect textRect(item.left(), item.bottom() + 1 - 3 - textHeight, item.width(), textHeight);
        p->setPen(textColour);
        const ListTextLayout layout = LayoutListText(text);
        const int flags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::AlignVCenter;
        // A split text forms two columns that meet at x = 80: the left part ends there and the
        // right part begins there.
        if (layout.split) {
            p->drawText(QRect(textRect.left(), textRect.top(), 80, textRect.height()), flags | Qt::AlignRight,
                        layout.left);
            p->drawText(textRect.translated(80, 0), flags | Qt::AlignLeft, layout.right);
        } else {
            p->drawText(textRect.adjusted(layout.offset, 0, 0, 0), flags | Qt::AlignLeft, layout.left);
        }
        p->restore();
    }

private:
    CHXListBox* m_box;
};

}  // namespace

CHXListBox::CHXListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new ListDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetColours(0xFED168);
}

void CHXListBox::SetColours(std::uint32_t selectionFrame)
{
    // Starts again from the default colours, so a call changes the selection frame and resets all
    // the others.
    m_colours = Colours{};
    m_colours.selectionFrame = selectionFrame;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, C(m_colours.background));
    setPalette(pal);
    viewport()->update();
}

QListWidgetItem* CHXListBox::MakeItem(const QString& text, int iconIndex) const
{
    auto* item = new RecordItem(text);
    item->record = HXItemRecord{0, 0, iconIndex, 0, 0};
    // One character's height and 8 more.
    const QFontMetrics fm(font());
    // The width of 0 is unused, since the delegate takes only the height from here. A font 15
    // pixels high gives rows of 23.
    item->setSizeHint(QSize(0, fm.height() + 8));
    return item;
}

int CHXListBox::AddItem(const QString& text, int iconIndex)
{
    addItem(MakeItem(text, iconIndex));
    return count() - 1;
}

int CHXListBox::InsertItem(int index, const QString& text, int iconIndex)
{
    // An index out of range appends instead of failing. With 3 entries, both -1 and 9 become 3,
    // and the index actually used is returned.
    if (index < 0 || index > count())
        index = count();
    insertItem(index, MakeItem(text, iconIndex));
    return index;
}

// Returns how many entries remain, or -1 for an index out of range. The record goes with the item.
int CHXListBox::DeleteItem(int index)
{
    if (index < 0 || index >= count())
        return -1;
    delete takeItem(index);
    return count();
}

// Puts a new item in place of the old one, so the record starts afresh: both values and the flags
// return to zero.
int CHXListBox::ReplaceItem(int index, const QString& text, int iconIndex)
{
    if (index < 0 || index >= count())
        return -1;
    // Taking the current item out moves the current row elsewhere, so this is noted first and
    // restored afterwards.
    const bool wasCurrent = currentRow() == index;
    delete takeItem(index);
    insertItem(index, MakeItem(text, iconIndex));
    if (wasCurrent)
        setCurrentRow(index);
    return index;
}

void CHXListBox::ResetContent()
{
    clear();
}

// Gives null both for an index out of range and for an entry without a record; callers treat the
// two alike.
HXItemRecord* CHXListBox::Record(int index)
{
    RecordItem* item = AsRecordItem(QListWidget::item(index));
    return item ? &item->record : nullptr;
}

const HXItemRecord* CHXListBox::ItemRecord(int index) const
{
    // Record changes nothing itself, so dropping const here only avoids a second copy of the
    // lookup.
    return const_cast<CHXListBox*>(this)->Record(index);
}

// Finds the record or creates one, returning null only for an index out of range.
HXItemRecord* CHXListBox::EnsureRecord(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    if (HXItemRecord* r = Record(index))
        return r;
    // An entry the list's own functions added: give it a zeroed record.
    QListWidgetItem* old = takeItem(index);
    // A plain item cannot hold a record, so it is replaced by one that can. Text and size hint are
    // carried over; pointers to the old item end here.
    auto* item = new RecordItem(old->text());
    item->setSizeHint(old->sizeHint());
    delete old;
    insertItem(index, item);
    return &item->record;
}

bool CHXListBox::SetItemValue0(int index, std::uint32_t value)
{
    // Setting a value on a plain entry gives it a record, and from then on the delegate draws it.
    HXItemRecord* r = EnsureRecord(index);
    if (r)
        r->value0 = value;
    return r != nullptr;
}

std::uint32_t CHXListBox::GetItemValue0(int index) const
{
    const HXItemRecord* r = ItemRecord(index);
    // A stored 0xFFFFFFFF cannot be told from a missing record.
    return r ? r->value0 : 0xFFFFFFFFu;
}

bool CHXListBox::SetItemValue1(int index, std::uint32_t value)
{
    HXItemRecord* r = EnsureRecord(index);
    if (r)
        r->value1 = value;
    return r != nullptr;
}

std::uint32_t CHXListBox::GetItemValue1(int index) const
{
    const HXItemRecord* r = ItemRecord(index);
    return r ? r->value1 : 0xFFFFFFFFu;
}

bool CHXListBox::SetItemIcon(int index, int icon)
{
    // Unlike the value setters, this creates no record: a plain entry is refused with false.
    HXItemRecord* r = Record(index);
    if (r) {
        r->iconIndex = icon;
        viewport()->update();
    }
    return r != nullptr;
}

int CHXListBox::GetItemIcon(int index) const
{
    const HXItemRecord* r = ItemRecord(index);
    return r ? r->iconIndex : -1;
}

bool CHXListBox::SetItemInfo(int index, std::uint32_t mask, const HXItemRecord& record)
{
    HXItemRecord* r = Record(index);
    if (r) {
        // The mask selects what is taken from the given record.
        ApplyItemInfo(*r, mask, record);
        viewport()->update();
    }
    return r != nullptr;
}

bool CHXListBox::MoveItem(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return false;
    // The same item is put back, so its record moves with it. The target counts after the removal:
    // in A B C D, moving 0 to 2 gives B C A D.
    QListWidgetItem* item = takeItem(from);
    insertItem(to, item);
    setCurrentRow(to);
    return true;
}

void CHXListBox::EnableItem(int index, bool enable)
{
    if (HXItemRecord* r = Record(index)) {
        // Only bit 0 changes: disabling turns flags 4 into 5, enabling turns 5 back into 4.
        r->flags = enable ? (r->flags & ~1u) : (r->flags | 1u);
        viewport()->update(visualItemRect(item(index)));
    }
}

bool CHXListBox::IsItemEnabled(int index) const
{
    const HXItemRecord* r = ItemRecord(index);
    // An entry without a record counts as enabled, and so does an index out of range.
    return !r || !(r->flags & 1);
}

void CHXListBox::SetImageList(std::vector<QPixmap> icons)
{
    m_icons = std::move(icons);
    // The first icon sets the size for all, and others are scaled to it when drawn. An empty list
    // gives 0 x 0, which switches icon drawing off.
    m_iconSize = m_icons.empty() ? QSize(0, 0) : m_icons.front().size();
    viewport()->update();
}

const QPixmap* CHXListBox::Icon(int index) const
{
    if (index < 0 || index >= int(m_icons.size()))
        return nullptr;
    // Points into the vector, so it must not be kept across SetImageList.
    return &m_icons[std::size_t(index)];
}

void CHXListBox::SetDrawMode(int mode)
{
    if (mode >= 0 && mode <= 2) {
        m_drawMode = mode;
        viewport()->update();
    }
}

void CHXListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = indexAt(event->position().toPoint()).row();
    // Keeping the event from the base class means no double-click signal is sent for a disabled
    // entry. Empty space gives row -1 and goes on to the base class.
    if (row >= 0 && !IsItemEnabled(row)) {
        // A disabled entry's double click stays with the list.
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void CHXListBox::paintEvent(QPaintEvent* event)
{
    // Below the last entry: the background colour.
    QPainter(viewport()).fillRect(viewport()->rect(), C(m_colours.background));
    // Comes after the fill so that the entries lie on top. The temporary painter above has already
    // ended, as the viewport allows one active painter at a time.
    QListWidget::paintEvent(event);
}

}  // namespace tl
