// The sample recordings' video: a moving test picture that shows its channel
// and wall-clock time, encoded as H.264 by x264 (no B-frames, a key frame
// every second, parameter sets repeated before each key frame so that every
// key frame decodes alone).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace tl::samplecard {

struct EncodedFrame {
    QByteArray data;  // Annex B H.264 access unit
    bool key = false;
};

struct VideoChunk {
    int channel = 0;
    int width = 640;
    int height = 480;
    int fps = 30;
    // Wall-clock time (ms since 1970, read as UTC) of each frame to encode;
    // the first one must be a whole second from the recording start so
    // that the key frame rhythm holds.
    std::vector<std::int64_t> frameWallMs;
    std::int64_t firstFrameNumber = 0;  // moves the picture's animation
};

// Draws the test picture of one frame.
QImage DrawTestPicture(int channel, int width, int height, std::int64_t wallMs,
                       std::int64_t frameNumber);

// Encodes a chunk with its own single-threaded encoder (output depends only
// on the chunk). The first frame of a chunk is a key frame. False with a
// reason on failure.
bool EncodeChunk(const VideoChunk& chunk, std::vector<EncodedFrame>* out, QString* error);

}  // namespace tl::samplecard
