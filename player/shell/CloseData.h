// The steps of closing whatever is loaded, in their order. The main frame
// carries them out on its windows; RunCloseData fixes the order.
#pragma once

namespace tl {

class CloseDataSteps {
public:
    virtual ~CloseDataSteps() = default;
    virtual void ClearRecorderVersion() = 0;
    virtual void PausePlayback() = 0;
    virtual void CloseVideo() = 0;
    virtual void ClearDayTables() = 0;
    // The file list, calendar, audio chooser, layout picker and event search.
    virtual void HideToolWindows() = 0;
    virtual void ClearSearchResults() = 0;  // results, then criteria
    // The speed picker, recording list and event list.
    virtual void HideListWindows() = 0;
    virtual void ClearSensorSamples() = 0;
    // Card path, card root, device-information root, the recording password
    // accepted last and the source kind.
    virtual void ClearSource() = 0;
    // WM_USER_DATA_CHANGED 0 to the pane panel, the tool menu and the
    // play-control panel, in that order.
    virtual void SendDataClosed() = 0;
};

inline void RunCloseData(CloseDataSteps& s)
{
    s.ClearRecorderVersion();
    s.PausePlayback();
    s.CloseVideo();
    s.ClearDayTables();
    s.HideToolWindows();
    s.ClearSearchResults();
    s.HideListWindows();
    s.ClearSensorSamples();
    s.ClearSource();
    s.SendDataClosed();
}

}  // namespace tl
