// A home-made drop-down selector: CHXDropButton shows the current choice with
// a small downward triangle; a click opens CHXListWnd, a borderless popup
// under the button holding one CHXDropList. A mouse choice closes the popup,
// shows the entry on the button and posts WM_USER_DROPLIST_SELECT (wParam the
// button's identifier, lParam the index) to the button's parent once. A
// change made by keyboard closes the popup and brings the committed choice
// back. The list can carry bold group headers with a rule after their text.
#pragma once

#include "DropListModel.h"

#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>

namespace tl {

class CHXDropButton;

// The popup's rectangle (screen coordinates) under a button whose client
// area covers `button` on the screen: from one row above the button's bottom
// edge, `width` wide and one row taller than DropPopupHeight.
QRect DropPopupRect(const QRect& button, int width, int count, int itemHeight, int limit = 100);

class CHXDropList : public QListWidget {
    Q_OBJECT
public:
    explicit CHXDropList(QWidget* parent = nullptr);

    int AddString(const QString& text);
    int InsertString(int group, const QString& text, std::uint32_t textColour, std::uint32_t selectedTextColour);
    int DeleteString(int index);
    void ResetContent();

    // The entries' font; headers take a bold copy. The item height becomes
    // the font's height.
    void SetFont(const QFont& font);
    bool HasFont() const { return m_hasFont; }
    int ItemHeight() const { return m_itemHeight; }
    void SetBackColour(std::uint32_t colour);
    // The selection frame in 0xCC7516.
    void SetSelectionFrame();

    const DropListModel& Model() const { return m_model; }
    DropListModel& Model() { return m_model; }
    QString Text(int index) const;
    // Selects without making a choice.
    void SelectQuietly(int index);

    // Drawing colours (COLORREF).
    std::uint32_t BackColour() const { return m_back; }
    std::uint32_t FrameColour() const { return m_frame; }
    const QFont& NormalFont() const { return m_font; }
    const QFont& HeaderFont() const { return m_headerFont; }

    // Set by the popup: what a selection change does.
    std::function<void(int index, bool byMouse)> onChange;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    DropListModel m_model;
    QFont m_font;
    QFont m_headerFont;
    bool m_hasFont = false;
    int m_itemHeight = 16;
    std::uint32_t m_back = 0xFFFFFF;
    std::uint32_t m_frame = 0xEFF7F7;
    bool m_quiet = false;
};

class CHXListWnd : public QWidget {
    Q_OBJECT
public:
    explicit CHXListWnd(CHXDropButton* owner);

    CHXDropList* List() { return m_list; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnChange(int index, bool byMouse);

    CHXDropButton* m_owner;
    CHXDropList* m_list;
};

class CHXDropButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHXDropButton(QWidget* parent = nullptr);
    ~CHXDropButton() override;

    // Creates the button over `rect` of `parent` and its popup. A null font
    // gives the button its own (15 pixels, the list face). A face colour of
    // 0xFFFFFFFF stands for the defaults; a frame or text colour of
    // 0xFFFFFFFF for black. The popup is as wide as the button.
    bool Create(const QFont* font, std::uint32_t face, const QString& text, QWidget* parent, unsigned id,
                std::uint32_t face2, std::uint32_t frame, std::uint32_t textColour, std::uint32_t listBack,
                const QRect& rect);

    int AddString(const QString& text) { return List()->AddString(text); }
    int GetCurSel() const { return m_popup ? m_popup->List()->currentRow() : -1; }
    // Selects the entry and shows its text; the committed choice stays.
    void SetCurSel(int index);
    // 1 (default): a choice becomes the button's text.
    void SetShowChoice(bool show) { m_showChoice = show; }

    unsigned Identifier() const { return m_id; }
    bool IsHot() const { return m_hot; }
    bool PopupVisible() const { return m_popup && m_popup->isVisible(); }
    // Where the popup was last placed (screen coordinates).
    QRect PopupRect() const { return m_popupRect; }
    CHXListWnd* Popup() { return m_popup.get(); }
    CHXDropList* List() { return m_popup->List(); }

    void OpenPopup();
    void ClosePopup();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::unique_ptr<CHXListWnd> m_popup;
    QWidget* m_parent = nullptr;
    unsigned m_id = 0;
    bool m_showChoice = true;
    bool m_hot = false;
    int m_popupWidth = 0;
    QRect m_popupRect;
    QFont m_font;
    std::uint32_t m_frameColour = 0;
};

}  // namespace tl
