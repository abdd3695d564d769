// The picture of one camera at the navigator's time, for a pane that shows
// another camera than channel 0, which the navigator drives. The feed keeps
// the recording's video records of that camera in a frame index of its own
// and, for every time it is given, hands the pane the camera's frame at that
// time: the frames from the key frame before it are decoded first (only the
// new ones while the time moves forward), so that any frame can be drawn.
//
// Threads: user-interface thread only (it reads the media data file there,
// as the navigator does).
#pragma once

#include "player/core/InfoFrameIdx.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace tl {

// Where the feed's frames go (the camera's video pane).
class CameraFeedPane {
public:
    virtual ~CameraFeedPane() = default;
    // A frame on the way to the one shown: decoded, not drawn.
    virtual void DecodeFrame(const std::uint8_t* data, const FrameIndexRecord& rec) = 0;
    virtual void ShowFrame(const std::uint8_t* data, const FrameIndexRecord& rec) = 0;
    // No frame of the camera for the time: the pane goes blank.
    virtual void ClearPicture() = 0;
};

class CCameraFeed {
public:
    // A camera frame further than this before the time is not shown for it
    // (the navigator's rule for a stale picture at 1x).
    static constexpr std::int64_t kStaleMs = 1500;

    CCameraFeed();
    ~CCameraFeed();
    CCameraFeed(const CCameraFeed&) = delete;
    CCameraFeed& operator=(const CCameraFeed&) = delete;

    // Shows camera `channel` of the recording at mediaPath at timeMs (the
    // time of the navigator's frame). keyFramesOnly: fast or backward play,
    // which shows key frames only. The recording's records are loaded when
    // the path or the camera changes (with the navigator's settings, so the
    // times match). False when the camera has no frame for the time (the
    // pane was cleared) or its records cannot be read.
    bool Follow(const QString& mediaPath, const FrameIndexSettings& settings, int channel, std::int64_t timeMs,
                bool keyFramesOnly, CameraFeedPane& pane);
    // The pane was reset or cleared by someone else: the next picture is
    // decoded from its key frame.
    void Forget()
    {
        m_lastFed = -1;
        m_cleared = false;
    }
    // Drops the loaded records (the recording was closed).
    void Close();

    bool Loaded() const { return m_loaded; }
    int Channel() const { return m_channel; }
    // Video frames of the loaded camera (the pane's "n / count").
    int FrameCount() const { return int(m_frames.size()); }

private:
    bool load(const QString& mediaPath, const FrameIndexSettings& settings, int channel);
    // The index of the camera's last frame not after timeMs, or -1.
    int frameAt(std::int64_t timeMs) const;
    const std::uint8_t* read(int record, FrameIndexRecord& rec);

    std::unique_ptr<CInfoFrameIdx> m_index;
    QString m_path;
    int m_channel = -1;
    bool m_pcZone = false;  // the settings the records were loaded with
    bool m_loaded = false;
    bool m_sorted = true;
    // The camera's playable video records (index positions) in file order,
    // with their times.
    std::vector<int> m_frames;
    std::vector<std::int64_t> m_times;
    int m_lastFed = -1;  // index position of the last frame the pane decoded
    bool m_cleared = false;
};

}  // namespace tl
