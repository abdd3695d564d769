// The recording list window: a borderless tool window beside the main frame
// with the NORMAL, EVENT and FILELIST tabs. The openers fill its path lists
// and call the fill and tab operations; it opens the chosen row through its
// host (the main frame's WM_USER_OPEN_LISTED_FILE), steps through the rows
// for continuous play and shows the memo of backed-up recordings.
// User-interface thread only.
#pragma once

#include "player/shell/RecordingRows.h"

#include "player/core/MosaicRegions.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tl {

class CHXButton;
class CHXCheckButton;
class CHXListBox;
class CHXMemo;
class CSkinStore;

// What the list window needs of the main frame and its other windows.
class RecordingListHost {
public:
    virtual ~RecordingListHost() = default;
    // Opens the recording (WM_USER_OPEN_LISTED_FILE, sent): returns when it
    // is open or has failed. memoFlag 1: the privacy mask is already loaded.
    virtual void OpenListedFile(const QString& path, int memoFlag) = 0;
    // DATEFORMAT and DISPLAYTIME of the viewer settings.
    virtual RowOptions ListRowOptions() const { return {}; }
    // The event list window.
    virtual void HideEventList() {}
    virtual bool IsEventListVisible() const { return false; }
    // Rebuilds its rows, shows and activates it.
    virtual void ShowEventList() {}
    // Backward continuous play: the recording just opened continues from its
    // last frames.
    virtual void SeekToRecordingEnd() {}
    // The playback privacy mask of the viewer settings.
    virtual void SetPlaybackMask(const MosaicRegions& /*mask*/) {}
};

// The host that sends WM_USER_OPEN_LISTED_FILE to the main frame: wParam the
// address of the path (valid during the call), lParam the memo flag, and a
// copy of the path as the event's data.
class FrameMessageListHost : public RecordingListHost {
public:
    explicit FrameMessageListHost(QObject* frame) : m_frame(frame) {}
    void OpenListedFile(const QString& path, int memoFlag) override;

private:
    QObject* m_frame;
};

// The .ini file beside a backup set's memo text: the memo's extension
// replaced (only the extension, so folders holding "txt" stay as they are).
QString MemoIniPath(const QString& memoPath);

class CDlgSDList : public QWidget {
    Q_OBJECT
public:
    // Control identifiers.
    enum : int {
        kNormalTab = 1388,
        kEventTab = 1387,
        kFileListTab = 1395,
        kHide = 1393,
        kAttach = 1396,
        kContPlay = 1540,
        kTrgList = 1542,
        kNormalList = 1391,
        kEventList = 1392,
        kFileList = 1394,
    };

    // Created hidden; the host and the skin store must outlive the window.
    CDlgSDList(RecordingListHost& host, const CSkinStore& skins, QWidget* parent = nullptr);
    ~CDlgSDList() override;

    // The path lists; the openers fill them before a fill operation.
    QStringList normalPaths;
    QStringList eventPaths;
    QStringList fileListPaths;
    QStringList memoPaths;
    // 1 when the file list holds backup sets (memo and mask beside each).
    int memoFlag = 0;

    int FillNormalList();
    int FillEventList();
    int AddFile();
    void ShowNormalList();
    void ShowEventList();
    void ShowFileList();
    void OpenSelectedNormal();
    void OpenSelectedEvent();
    void OpenSelectedFile();
    // Continuous play: opens the next (previous) row of the current tab; 1
    // when it moved, 0 when CONTPLAY is off or the list ends there.
    int PlayAdjacentFile(bool forward);
    void ClearLists();

    int CurrentTab() const { return m_currentTab; }
    // Takes the selection off the three list boxes (opens nothing).
    void ClearSelections();
    // Selects, in tab's list box, the first entry equal to path ignoring
    // case (opens nothing); none when it is not listed.
    void SelectEntry(int tab, const QString& path);
    // The path list of the current tab (the navigator's next-file rule); empty
    // when no tab is current.
    QStringList CurrentPaths() const;
    // The text of the current tab's selected row, when that row has its
    // record (a value that is not negative); empty otherwise.
    QString SelectedEntryText() const;

    bool ContinuousPlay() const;
    void SetContinuousPlay(bool on);
    bool Attached() const;

    // Moves the three list boxes (placing the window beside the frame).
    void MoveListBoxes(const QRect& rect);

    // Reloads the texts of the language file (WM_USER_LANGUAGE_CHANGED).
    void ReloadTexts();

    CHXListBox* ListBox(int tab) const;
    CHXButton* TabButton(int tab) const;
    CHXButton* TrgListButton() const { return m_trgList; }
    CHXCheckButton* ContPlayButton() const { return m_contPlay; }
    CHXMemo* MemoPanel() const { return m_memo; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int fillTab(int tab);
    void showTab(int tab);
    void openRow(int tab);
    void selectRow(CHXListBox* list, int row);
    void layoutControls();
    void emptyListBoxes();
    QStringList& pathsOf(int tab);

    RecordingListHost& m_host;
    int m_currentTab = kTabNone;
    CHXButton* m_normalTab = nullptr;
    CHXButton* m_eventTab = nullptr;
    CHXButton* m_fileListTab = nullptr;
    CHXButton* m_hide = nullptr;
    CHXButton* m_trgList = nullptr;
    CHXCheckButton* m_attach = nullptr;
    CHXCheckButton* m_contPlay = nullptr;
    CHXListBox* m_normalList = nullptr;
    CHXListBox* m_eventList = nullptr;
    CHXListBox* m_fileList = nullptr;
    CHXMemo* m_memo = nullptr;
    bool m_selecting = false;  // a selection made here, not by the user

    // Dragging the window by its surface, or its top or bottom edge.
    enum class Drag { None, Move, Top, Bottom };
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    QRect m_dragGeometry;
};

}  // namespace tl
