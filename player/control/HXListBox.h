// The owner-drawn list box of the player's dialogs: each entry is a framed
// cell with its text in two columns (see LayoutListText), an optional icon
// and a disabled state. Each entry carries a 20-byte record with two free
// values; the record lives with its entry, so it follows it through inserts,
// deletes and moves.
#pragma once

#include "ListBoxLayout.h"

#include <QListWidget>
#include <QPixmap>

#include <cstdint>
#include <vector>

namespace tl {

class CHXListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CHXListBox(QWidget* parent = nullptr);

    // The selection frame colour (COLORREF) with the other five fixed ones.
    void SetColours(std::uint32_t selectionFrame);

    // The new entry's index, or -1 (no record then).
    int AddItem(const QString& text, int iconIndex);
    int InsertItem(int index, const QString& text, int iconIndex);
    // The remaining count, or -1 for an index out of range.
    int DeleteItem(int index);
    int ReplaceItem(int index, const QString& text, int iconIndex);
    void ResetContent();

    // A set on an entry without a record attaches a zeroed one first; a get
    // gives -1 (all bits) out of range or without a record.
    bool SetItemValue0(int index, std::uint32_t value);
    std::uint32_t GetItemValue0(int index) const;
    bool SetItemValue1(int index, std::uint32_t value);
    std::uint32_t GetItemValue1(int index) const;
    bool SetItemIcon(int index, int icon);
    int GetItemIcon(int index) const;
    bool SetItemInfo(int index, std::uint32_t mask, const HXItemRecord& record);
    // The record of an entry, or null.
    const HXItemRecord* ItemRecord(int index) const;

    // Take the entry out with its record, put it at `to` and select it there.
    bool MoveItem(int from, int to);
    bool MoveUp(int index) { return index > 0 && MoveItem(index, index - 1); }
    bool MoveDown(int index) { return index + 1 < count() && MoveItem(index, index + 1); }
    bool MoveTop(int index) { return MoveItem(index, 0); }
    bool MoveBottom(int index) { return MoveItem(index, count() - 1); }

    void EnableItem(int index, bool enable);
    // True for an entry without a record.
    bool IsItemEnabled(int index) const;

    // The icons entries pick by index; empty for none.
    void SetImageList(std::vector<QPixmap> icons);
    QSize IconSize() const { return m_iconSize; }
    const QPixmap* Icon(int index) const;
    // 0 to 2; larger values are ignored.
    void SetDrawMode(int mode);
    int DrawMode() const { return m_drawMode; }

    struct Colours {
        std::uint32_t background = 0xEFEFEF;
        std::uint32_t selectionFrame = 0;
        std::uint32_t frame = 0xAAA0A0;
        std::uint32_t selectedText = 0xEFEFEF;
        std::uint32_t text = 0x000000;
        std::uint32_t selectedBackground = 0xA0735E;
    };
    const Colours& colours() const { return m_colours; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HXItemRecord* Record(int index);
    HXItemRecord* EnsureRecord(int index);
    QListWidgetItem* MakeItem(const QString& text, int iconIndex) const;

    Colours m_colours;
    std::vector<QPixmap> m_icons;
    QSize m_iconSize{0, 0};
    int m_drawMode = 0;
};

}  // namespace tl
