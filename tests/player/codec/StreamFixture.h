// Real H.264 test streams, made at test time by the ffmpeg command-line tool
// into a temporary folder, split into access units and wrapped the way the
// recorder stores video frames; ffmpeg's own BGR24 decode as the reference.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tl::test {

// Runs ffmpeg with the given arguments; the standard output, or nothing on failure.
bool RunFfmpeg(const QStringList& args, QByteArray* out = nullptr, QString* error = nullptr);

// Makes an H.264 elementary stream (Annex B) of the test source at the
// given size; extra arguments go before the output name (e.g. "-pix_fmt").
QString MakeH264Stream(const QString& folder, int width, int height, int frames,
                       const QStringList& extra = {});

// The stream split into access units (parameter sets and SEI stay with the
// picture that follows them).
std::vector<QByteArray> SplitAccessUnits(const QByteArray& stream);

// NAL unit types of an access unit, in order.
std::vector<int> NalTypes(const QByteArray& accessUnit);

// An access unit behind a valid 40-byte video frame header.
QByteArray WrapVideoFrame(const QByteArray& accessUnit);

// ffmpeg's BGR24 decode of a stream file: one picture per frame.
std::vector<QByteArray> ReferenceBgr(const QString& streamPath, int width, int height);

// Peak signal-to-noise ratio of two equally long 8-bit pictures (dB; 99 when equal).
double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);

}  // namespace tl::test
