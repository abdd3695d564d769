// The external device window: the tachograph record in effect at the
// current playback time, drawn as ten lines by its child CWndExternal.
// The navigator feeds it at most every 200 ms. GUI thread only.
#pragma once

#include "ExternalRecordText.h"

#include <QDialog>
#include <QWidget>

namespace tl {

class CInfoFrameIdx;

class CWndExternal : public QWidget {
    Q_OBJECT
public:
    explicit CWndExternal(QWidget* parent = nullptr);

    // Keeps the record (type 4 in the 39-byte copy, any other type in the
    // 32-byte copy); data shorter than the record leaves the rest zero.
    void SetExternalRecord(int type, const std::uint8_t* bytes, std::size_t size);
    // Nothing to show: type 0 and both copies zeroed.
    void ClearExternalRecord();

    const ExternalRecordStore& Store() const { return m_store; }
    // The lines the window draws now.
    ExternalLines Lines() const { return ExternalRecordLines(m_store); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ExternalRecordStore m_store;
};

class CDlgExternal : public QDialog {
    Q_OBJECT
public:
    explicit CDlgExternal(QWidget* parent = nullptr);

    CWndExternal& Child() { return m_child; }
    void SetExternalRecord(int type, const std::uint8_t* bytes, std::size_t size)
    {
        m_child.SetExternalRecord(type, bytes, size);
    }
    void ClearExternalRecord() { m_child.ClearExternalRecord(); }

    // WM_USER_FRAME_CHANGED: repaints the child.
    void FrameChanged() { m_child.update(); }
    // WM_USER_LANGUAGE_CHANGED: the caption again.
    void LanguageChanged();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CWndExternal m_child;
};

// The navigator's hand-over: finds the external record in effect at the
// frame time, reads its data and gives it to the window, which repaints.
// False when the index has no such record or its data cannot be read.
bool FeedExternalWindow(CInfoFrameIdx& index, std::int64_t frameTimeMs, CDlgExternal& window);

}  // namespace tl
