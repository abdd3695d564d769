/*
 * Walks one recording's frame index and feeds a CMp4Writer with the frames of one video channel
 * and, if asked, one audio channel. A first pass collects the video record numbers, which give the
 * picture size and, when the caller names no rate, the frame rate. A second pass hands over both
 * kinds in record order, so sound and pictures reach the writer as they were recorded. Failures
 * after the writer exists go through one lambda that discards the output, except a failed Close,
 * which has cleaned up by itself.
 */
#include "player/export/Mp4Export.h"

#include "player/core/InfoFrameIdx.h"
#include "player/export/Mp4Writer.h"

#include <vector>

namespace tl {

Mp4ExportResult ExportRecordingToMp4(const QString& mdtPath, const QString& outPath, const Mp4ExportOptions& options,
                                     FrameIndexShell* shell)
{
    Mp4ExportResult result;
    CInfoFrameIdx index(shell);
    if (index.OpenIndex(mdtPath) != 1) {
        result.error = QStringLiteral("the recording could not be loaded");
        return result;
    }
    std::vector<int> video;
    for (int i = 0; i < int(index.Count()); ++i) {
        const MediaFrameInfo& info = index.Record(i)->info;
        if (info.kind == kFrameVideo && info.channel == options.channel)
            video.push_back(i);
    }
    if (video.empty()) {
        result.error = QStringLiteral("the channel has no video frames");
        return result;
    }
    const MediaFrameInfo first = index.Record(video.front())->info;
    int fps = options.frameRate;
    if (fps <= 0) {
        // The rate is the number of intervals over the time from first to last frame, not the
        // number of frames: 101 frames over 4000 ms give (100 * 1000 + 2000) / 4000 = 25. One
        // frame, or times that do not advance, give 30.
        const std::int64_t span =
            CInfoFrameIdx::RecordMs(index.Record(video.back())->info) - CInfoFrameIdx::RecordMs(first);
        fps = video.size() > 1 && span > 0 ? int((std::int64_t(video.size() - 1) * 1000 + span / 2) / span) : 30;
        fps = std::clamp(fps, 1, 120);
    }

    CMp4Writer writer;
    // This has to come before Open, which sets the decoder's threading by it.
    writer.SetPipelinedDecode(true);  // frames that give no picture are repeated by the writer
    const bool audio = options.audioChannel >= 0;
    // A failed export leaves no file behind, and any earlier file of the
    // name as it was.
    auto fail = [&](const QString& error) {
        writer.Discard();
        result.error = error;
        return result;
    };
    if (!writer.Open(outPath, first.width, first.height, fps, audio))
        return fail(writer.ErrorString());
    writer.SetStampContext(options.context);
    writer.SetOverlayInfo(options.items, options.context.vehicleId, options.context.driverId);
    for (int i = 0; i < int(index.Count()); ++i) {
        const MediaFrameInfo info = index.Record(i)->info;
        if (info.kind == kFrameVideo && info.channel == options.channel) {
            const std::uint8_t* data = index.ReadFrameData(i, options.channel);
            const bool ok = data && writer.WriteVideoFrame(data, info.dataSize, info);
            // A broken writer is told apart from an unreadable frame here: the first ends the
            // export, the second only costs a repeat.
            if (writer.HasFailed())
                return fail(writer.ErrorString());
            if (!ok) {
                // Keep the timing: the previous picture stands in.
                ++result.repeatedFrames;
                // Null data takes the next place in time without decoding anything.
                writer.WriteVideoFrame(nullptr, 0, info);
            }
            ++result.videoFrames;
        } else if (audio && info.kind == kFrameAudio && info.channel == options.audioChannel) {
            if (const std::uint8_t* data = index.ReadAudioData(i, options.audioChannel)) {
                writer.WriteAudioFrame(data, info.dataSize);
                ++result.audioBlocks;
            }
        }
        if (writer.HasFailed())
            return fail(writer.ErrorString());
    }
    // The flush comes before the repeats are read: places still waiting in the decoder are counted
    // only when it is drained.
    writer.FlushVideo();
    result.repeatedFrames += writer.RepeatedPictures();
    if (writer.HasFailed())
        return fail(writer.ErrorString());
    // Repeats of nothing would be a film of black: no file at all.
    if (result.repeatedFrames >= result.videoFrames)
        return fail(QStringLiteral("no picture of the recording could be read"));
    result.audioSamples = writer.AudioSamples();
    result.width = writer.Width();
    result.height = writer.Height();
    result.frameRate = fps;
    if (!writer.Close()) {
        result.error = writer.ErrorString();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace tl
