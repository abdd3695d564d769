// The event list: a small frameless tool window listing the event-start
// markers of the loaded recording, one row per marker with its date, time
// and event name. Choosing a row pauses playback and plays from a little
// before the marker. GUI thread only.
#pragma once

#include "EventMarkers.h"
#include "HXButton.h"
#include "HXListBox.h"

#include "common/SystemTime.h"

#include <QWidget>

namespace tl {

class CSkinStore;

// What the window asks of the player: the loaded recording, the settings it
// formats and seeks by, and the playback controls. The main frame implements it.
class EventListHost {
public:
    virtual ~EventListHost() = default;
    // The frame records of the current frame index (empty when none is loaded).
    virtual RecordSpan CurrentRecords() const = 0;
    // The current frame index's first time (startMs).
    virtual std::int64_t CurrentStartMs() const = 0;
    virtual int DateFormat() const = 0;          // DATEFORMAT
    virtual int PreEventSeconds() const = 0;     // the card's pre-event recording time
    virtual void PausePlayback() = 0;            // CPanelSearch::PausePlayback
    virtual void GotoVideo(SYSTEMTIME local) = 0;  // CMgrLocalSearch::GotoVideo
    // The text of the recording list's selected entry; empty when there is none.
    virtual QString SelectedRecordingText() const { return {}; }
};

class CDlgEventList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCloseId = 1393;
    static constexpr int kListId = 1543;
    static constexpr int kMinHeight = 480;
    enum Edge { kNoEdge = 0, kTopEdge = 5, kBottomEdge = 6 };

    // The host must outlive the window; skin may be null (a plain close button).
    CDlgEventList(EventListHost& host, const CSkinStore* skin, QWidget* parent = nullptr);

    // Rebuilds the rows from the current frame index and sets the title.
    void UpdateList();

    CHXListBox& List() { return m_list; }
    CHXButton& CloseButton() { return m_close; }
    QString Title() const { return m_title; }

    // Edge hit test on a client point of a window of the given size.
    static Edge HitTestEdge(QPoint point, QSize client);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnSelectionChanged();

    EventListHost& m_host;
    CHXButton m_close;
    CHXListBox m_list;
    QString m_title;
    int m_rowsDateFormat = 0;  // the DATEFORMAT the rows were made with
};

}  // namespace tl
