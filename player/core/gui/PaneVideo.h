// The window of one video pane: shows the newest picture its render thread
// composed (or the idle picture), offers the pane's context menu and opens
// recordings dropped onto it. The picture path itself is PaneEngine.
//
// Threads: the window lives on the user-interface thread; the engine's render
// thread only queues repaints of it.
#pragma once

#include "player/core/PaneEngine.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QMenu;

namespace tl {

// Command numbers of the pane's menu.
enum PaneCommand : int {
    kCmdRatioOriginal = 32772,
    kCmdRatioTv = 32773,
    kCmdRatioFit = 32774,
    kCmdZoom1x = 32776,
    kCmdZoom2x = 32777,
    kCmdZoom4x = 32780,
    kCmdZoom8x = 32779,
    kCmdMirror = 186,
    kCmdMosaicPcSetting = 32782,
    kCmdMosaicBackup = 32783,
    kCmdBrightnessUp = 32816,
    kCmdBrightnessValue = 32817,
    kCmdBrightnessDown = 32818,
    kCmdContrastUp = 32819,
    kCmdContrastValue = 32820,
    kCmdContrastDown = 32821,
    kCmdCamera1 = 167,  // to kCmdCamera1 + 7 for the eighth camera
    kCmdLayoutPicker = 179,
};

class CPaneVideo : public QWidget {
    Q_OBJECT
public:
    // idlePicture is the skin picture with control number 0. A null decoder
    // gives the pane its own H.264 decoder.
    CPaneVideo(int channel, PaneHost& host, QImage idlePicture, QWidget* parent = nullptr,
               std::unique_ptr<IPaneDecoder> decoder = {});
    ~CPaneVideo() override;

    void ShowFrame(const std::uint8_t* data, const FrameIndexRecord& record);
    // Decodes a frame on the way to the next one shown (its picture is not
    // drawn).
    void DecodeFrame(const std::uint8_t* data, const FrameIndexRecord& record);
    void Reset();
    void ClearPicture();

    // Fills `menu` as the right button shows it (actions carry the command
    // number as their data).
    void BuildMenu(QMenu& menu);
    // Carries out one command of the menu.
    void OnCommand(int command);
    // Collects the dropped files and opens them (or says the files are not
    // supported).
    void DropFiles(const QStringList& paths);

    PaneEngine& Engine() { return *m_engine; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startRenderer();

    PaneHost& m_host;
    QImage m_idlePicture;
    std::unique_ptr<PaneEngine> m_engine;
};

}  // namespace tl
