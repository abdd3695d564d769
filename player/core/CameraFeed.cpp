/*
 * Follow turns a time into pane calls: frameAt picks an entry of m_times, the same entry of
 * m_frames gives the index record, and read fetches its data. m_lastFed remembers what the pane
 * decoded last, so a repeated time costs nothing and forward play decodes just the gap. Whatever
 * prevents a picture ends in one blanking of the pane.
 */
#include "player/core/CameraFeed.h"

#include <algorithm>

namespace tl {

CCameraFeed::CCameraFeed() = default;
CCameraFeed::~CCameraFeed() = default;

void CCameraFeed::Close()
{
    m_index.reset();
    m_path.clear();
    m_channel = -1;
    m_loaded = false;
    m_frames.clear();
    m_times.clear();
    m_lastFed = -1;
    m_cleared = false;
}

// The path, channel and zone are stored before the index is opened, so a failed load is not
// repeated by Follow until one of them changes.
bool CCameraFeed::load(const QString& mediaPath, const FrameIndexSettings& settings, int channel)
{
    Close();
    m_path = mediaPath;
    m_channel = channel;
    m_pcZone = settings.displayTimeInPcZone;
    m_index = std::make_unique<CInfoFrameIdx>(settings);
    if (!m_index->OpenIndex(mediaPath, channel))
        return false;
    for (int i = 0; i < int(m_index->Count()); ++i) {
        const FrameIndexRecord* rec = m_index->Record(i);
        if (rec && IsPlayableVideo(rec->info, channel)) {
            m_frames.push_back(i);
            m_times.push_back(RecordTimeMs(rec->info));
        }
    }
    m_sorted = std::is_sorted(m_times.begin(), m_times.end());
    m_loaded = !m_frames.empty();
    return m_loaded;
}

int CCameraFeed::frameAt(std::int64_t timeMs) const
{
    // With times 0, 100, 200 and a request for 150, upper_bound stops at 200 and the result is 1;
    // a time before the first frame gives -1.
    if (m_sorted) {
        const auto it = std::upper_bound(m_times.begin(), m_times.end(), timeMs);
        return int(it - m_times.begin()) - 1;
    }
    // Records out of time order (an event's pre-recording): the latest not
    // after the time, the later one in the file on a tie.
    int best = -1;
    for (int k = 0; k < int(m_times.size()); ++k) {
        if (m_times[std::size_t(k)] <= timeMs && (best < 0 || m_times[std::size_t(k)] >= m_times[std::size_t(best)]))
            best = k;
    }
    return best;
}

const std::uint8_t* CCameraFeed::read(int record, FrameIndexRecord& rec)
{
    const FrameIndexRecord* stored = m_index->Record(record);
    if (!stored)
        return nullptr;
    rec = *stored;
    // The index holds this camera's video only: its position is the frame's number.
    rec.frameNumber = std::uint32_t(record + 1);
    return m_index->ReadFrameData(record, m_channel);
}

bool CCameraFeed::Follow(const QString& mediaPath, const FrameIndexSettings& settings, int channel,
                         std::int64_t timeMs, bool keyFramesOnly, CameraFeedPane& pane)
{
    // m_cleared keeps repeated misses from blanking the pane again, and dropping m_lastFed makes
    // the next picture start from its key frame.
    const auto clear = [this, &pane] {
        if (!m_cleared)
            pane.ClearPicture();
        m_cleared = true;
        m_lastFed = -1;
        return false;
    };
    if (!m_index || mediaPath != m_path || channel != m_channel || settings.displayTimeInPcZone != m_pcZone)
        load(mediaPath, settings, channel);
    if (!m_loaded)
        return clear();

    const int k = frameAt(timeMs);
    // A frame at 10000 still serves 11500, but 11501 blanks the pane.
    if (k < 0 || timeMs - m_times[std::size_t(k)] > kStaleMs)
        return clear();
    const int target = m_frames[std::size_t(k)];
    if (target == m_lastFed)
        return true;
    const std::vector<int> run = m_index->KeyFrameRun(target, channel);
    if (run.empty())
        return clear();

    FrameIndexRecord rec{};
    if (keyFramesOnly) {
        if (run.front() != m_lastFed) {
            pane.ShowFrame(read(run.front(), rec), rec);
            m_lastFed = run.front();
        }
        m_cleared = false;
        return true;
    }
    // Going on from the pane's last frame when it lies in this run (moving
    // forward); otherwise from the key frame.
    std::size_t from = 0;
    // For run 40, 41, 42, 43 with 41 fed last, decoding resumes at 42 and 43 is shown. Going back
    // from 43 to 41 starts at 40 again, since the pane has already decoded past the target.
    if (m_lastFed >= run.front() && m_lastFed < target)
        from = std::size_t(std::upper_bound(run.begin(), run.end(), m_lastFed) - run.begin());
    for (std::size_t i = from; i + 1 < run.size(); ++i)
        pane.DecodeFrame(read(run[i], rec), rec);
    pane.ShowFrame(read(target, rec), rec);
    m_lastFed = target;
    m_cleared = false;
    return true;
}

}  // namespace tl
