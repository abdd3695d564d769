/*
 * Supplies H.264 test material by running the ffmpeg program, and the means to take it apart and
 * judge it. A stream made by MakeH264Stream can be read back, cut into access units and wrapped as
 * recorded frames, while ReferenceBgr decodes the same file for comparison through Psnr. When
 * ffmpeg fails, the stream path or picture list comes back empty, so callers must check for that.
 */
#include "tests/player/codec/StreamFixture.h"

#include "player/core/RecordingFiles.h"

#include "tests/support/RunProgram.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <vector>

namespace tl::test {

bool RunFfmpeg(const QStringList& args, QByteArray* out, QString* error)
{
    // With -nostdin and -y ffmpeg neither reads the terminal nor asks before overwriting, either
    // of which could hang a test.
    const QStringList argv =
        QStringList{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args;
    ProgramResult r = RunProgram(argv);
    // Output is handed over even after a failure; only the return value tells whether it is
    // complete.
    if (out)
        *out = std::move(r.out);
    if (error)
        *error = r.started ? QString::fromLocal8Bit(r.err) : QStringLiteral("ffmpeg did not start");
    return r.ok();
}

QString MakeH264Stream(const QString& folder, int width, int height, int frames,
                       const QStringList& extra)
{
    // The name depends on size and frame count alone, so a second call in the same folder that
    // differs just in extra overwrites the first stream.
    const QString path =
        QStringLiteral("%1/test-%2x%3-%4.h264").arg(folder).arg(width).arg(height).arg(frames);
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("testsrc2=size=%1x%2:rate=30").arg(width).arg(height),
                     "-frames:v", QString::number(frames), "-c:v", "libx264", "-preset", "veryfast",
                     "-g", "10", "-x264-params", "repeat-headers=1"};
    args += extra;
    if (!extra.contains(QStringLiteral("-bf")))
        args += QStringList{"-bf", "0"};
    if (!extra.contains(QStringLiteral("-pix_fmt")))
        args += QStringList{"-pix_fmt", "yuv420p"};
    args += QStringList{"-f", "h264", path};
    QString error;
    if (!RunFfmpeg(args, nullptr, &error))
        return {};
    return path;
}

namespace {

struct Nal {
    qsizetype start;    // first byte of the start code
    qsizetype payload;  // first byte after the start code
};

std::vector<Nal> FindNals(const QByteArray& s)
{
    std::vector<Nal> nals;
    const auto* d = reinterpret_cast<const unsigned char*>(s.constData());
    for (qsizetype i = 0; i + 3 <= s.size(); ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            // Takes in the extra zero of a four-byte start code. For 0 0 0 1 at offset 10 the
            // match is at 11, start is 10 and payload 14. Payload can equal the size of the data,
            // so callers check it before reading.
            const qsizetype start = (i > 0 && d[i - 1] == 0) ? i - 1 : i;
            nals.push_back({start, i + 3});
            i += 2;
        }
    }
    return nals;
}

}  // namespace

// A unit is closed only when it already has a slice and a NAL that can open a unit follows. Types
// 7 8 5 1 1, each slice starting a picture, give three units: 7 8 5, then 1, then 1.
std::vector<QByteArray> SplitAccessUnits(const QByteArray& stream)
{
    const auto nals = FindNals(stream);
    const auto* d = reinterpret_cast<const unsigned char*>(stream.constData());
    std::vector<QByteArray> units;
    qsizetype unitStart = -1;
    bool unitHasSlice = false;
    for (const Nal& n : nals) {
        if (n.payload >= stream.size())
            break;
        const int type = d[n.payload] & 0x1F;
        const bool slice = type == 1 || type == 5;
        // The slice header begins with the number of its first macroblock in Exp-Golomb code,
        // where 0 is a single 1 bit. A set top bit thus marks a new picture; further slices of the
        // same picture have it clear.
        const bool firstSlice = slice && n.payload + 1 < stream.size() && (d[n.payload + 1] & 0x80);
        const bool opensUnit = type == 6 || type == 7 || type == 8 || type == 9 || firstSlice;
        if (unitStart >= 0 && unitHasSlice && opensUnit) {
            units.push_back(stream.mid(unitStart, n.start - unitStart));
            unitStart = -1;
            unitHasSlice = false;
        }
        if (unitStart < 0)
            unitStart = n.start;
        unitHasSlice = unitHasSlice || slice;
    }
    if (unitStart >= 0)
        units.push_back(stream.mid(unitStart));
    return units;
}

std::vector<int> NalTypes(const QByteArray& accessUnit)
{
    std::vector<int> types;
    for (const Nal& n : FindNals(accessUnit))
        if (n.payload < accessUnit.size())
            types.push_back(accessUnit[n.payload] & 0x1F);
    return types;
}

QByteArray WrapVideoFrame(const QByteArray& accessUnit)
{
    VideoFrameHeader h{};
    h.marker = kVideoFrameMarker;
    const auto total = std::uint32_t(sizeof h + std::size_t(accessUnit.size()));
    // The total, header included, sits above the low 12 bits: 1000 becomes 4096000 before the
    // filler is added. It must stay below 2^20 to fit.
    h.sizeWord = (total << 12) | 0x5A5;  // the low 12 bits mean nothing
    h.flags = 0x200000 | 0x1234;          // only bits 21-22 are checked
    QByteArray out(reinterpret_cast<const char*>(&h), sizeof h);
    return out + accessUnit;
}

std::vector<QByteArray> ReferenceBgr(const QString& streamPath, int width, int height)
{
    QByteArray raw;
    if (!RunFfmpeg({"-threads", "1", "-f", "h264", "-i", streamPath, "-fps_mode", "passthrough",
                    "-pix_fmt", "bgr24", "-f", "rawvideo", "-"},
                   &raw))
        return {};
    const qsizetype frame = qsizetype(width) * height * 3;
    std::vector<QByteArray> pictures;
    // Pictures are packed without padding, so width and height must be those of the stream or the
    // cuts fall in the wrong places. An incomplete last picture is dropped.
    for (qsizetype at = 0; at + frame <= raw.size(); at += frame)
        pictures.push_back(raw.mid(at, frame));
    return pictures;
}

double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    double sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const double e = double(a[i]) - double(b[i]);
        sum += e * e;
    }
    // Equal data would mean dividing by zero, so it gets a fixed high value; size 0 ends here too.
    // A difference of 1 in every byte gives about 48.1 dB.
    if (sum == 0)
        return 99.0;
    const double mse = sum / double(size);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace tl::test
