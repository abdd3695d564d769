// Eight camera rows of record-time bars: an hour bar and a minute bar per
// camera over the minute flags of one day (camera x hour x minute, the day
// table the record-time table reader fills). A click on an hour selects it in
// every row and shows its minutes; a click on a minute selects it in every
// row and, when several recordings share that minute (flag 255), lets the
// owner ask which one is meant.
#pragma once

#include "HXRecTimeBar.h"

#include "common/SystemTime.h"
#include "player/core/RecordTimeTableReader.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace tl {

// What the table asks of the window that owns it.
class RecTimeTableOwner {
public:
    virtual ~RecTimeTableOwner() = default;
    // The day the table shows (year, month, day).
    virtual SYSTEMTIME ShownDate() const = 0;
    // The recorded spans of the hour file of `time` that hold it, at most
    // `capacity` of them into `out`; their number.
    virtual int LoadHourSpans(SYSTEMTIME time, RttSpan* out, int capacity) = 0;
    // Lets the user pick one of the spans; the index picked, or -1 when the
    // user picked none.
    virtual int ChooseRecording(const RttSpan* spans, int count) = 0;
    // The recording the user means at the selected minute (its sequence
    // number), 0 for whichever recording holds the time.
    virtual void SetRecordingKey(std::uint64_t key) = 0;
};

class CHXRecTimeTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCameras = kRttMaxCameraRows;

    explicit CHXRecTimeTable(QWidget* parent = nullptr);
    ~CHXRecTimeTable() override;

    // A visible child over `rect` of `parent` (window name "HXRecTable"):
    // creates the sixteen bars with the full kind mask.
    bool Create(QWidget* parent, const QRect& rect);
    void SetOwner(RecTimeTableOwner* owner) { m_owner = owner; }
    // Who hears a double click on a minute bar (null: nobody).
    void SetDoubleClickTarget(QObject* target);

    // The day's minute flags; the day reader writes into them directly.
    RttDayTable& DayTable() { return *m_flags; }
    const RttDayTable& DayTable() const { return *m_flags; }

    // Zeroes every minute flag and both bars of every row, clears selections.
    void ResetFlags();
    // Each hour segment becomes the OR of its 60 minute flags; minute bars
    // empty; nothing selected.
    void BuildHourFlags();
    // Loads every camera's minutes of the hour (0-23) into its minute bar;
    // selections stay. Other hours are ignored.
    void SelectHour(int hour);
    int SelectedHour() const { return m_selectedHour; }
    void SetKindMask(std::uint8_t mask);
    // The hour and minute selected in camera 0's bars (-1 when none).
    void GetSelection(int& hour, int& minute) const;

    // What a click on an hour or a minute does (the bars post these).
    void OnRecBarHour(int hour);
    void OnRecBarMinute(int minute);
    // Selects the hour and minute in every row and shows the hour's minutes,
    // without asking anything.
    void SelectTime(int hour, int minute);

    CHXRecTimeBar& HourBar(int camera) { return *m_hourBars[std::size_t(camera)]; }
    CHXRecTimeBar& MinuteBar(int camera) { return *m_minuteBars[std::size_t(camera)]; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<RttDayTable> m_flags;
    std::array<std::unique_ptr<CHXRecTimeBar>, kCameras> m_hourBars;
    std::array<std::unique_ptr<CHXRecTimeBar>, kCameras> m_minuteBars;
    int m_selectedHour = -1;
    RecTimeTableOwner* m_owner = nullptr;
};

}  // namespace tl
