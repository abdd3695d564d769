// Every named field of the recorder's file structures lands at its documented
// byte offset: written with the sample-card writer, checked in the raw bytes
// and read back through the walker.
#include "player/core/ExternalRecord.h"
#include "player/core/MediaWalker.h"
#include "player/core/RecordTimeTable.h"
#include "player/core/RecordingFiles.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/MediaFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tl;

// One named field: its documented offset, a setter that stores a distinctive
// value through the struct, and the value's bytes as they must appear.
template <typename S>
struct FieldCase {
    std::string name;
    // Counted from the start of the struct; a check in a file adds the struct's own position, so
    // channel at 36 in the frame info at 270 is file byte 306.
    std::size_t offset;
    std::function<void(S&)> set;
    std::function<bool(const S&)> matches;  // the read-back struct holds the value
    std::vector<unsigned char> bytes;
};

// Takes the value's memory as it stands, in the host's byte order. The parameter type decides the
// length, so FIELD casts to the member's type first; a plain int would give too many bytes for a
// one-byte field.
template <typename T>
std::vector<unsigned char> BytesOf(T v)
{
    std::vector<unsigned char> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// One value feeds the setter, the comparison and the expected bytes. All three cast it to the
// member's own type, because comparing with the uncast value could fail after narrowing. The
// lambdas capture by copy, which keeps an argument such as total usable after the function that
// built the list has returned.
#define FIELD(S, field, off, value)                                                    \
    FieldCase<S>{#field, off,                                                          \
                 [=](S& s) { s.field = static_cast<decltype(S::field)>(value); },       \
                 [=](const S& s) { return s.field == static_cast<decltype(S::field)>(value); }, \
                 BytesOf(static_cast<decltype(S::field)>(value))}

std::vector<FieldCase<MediaFileHeader>> FileHeaderFields()
{
    return {
        FIELD(MediaFileHeader, magic, 0, kMediaFileMagic),
        FIELD(MediaFileHeader, time, 8, 0x65F3A1B2u),
        FIELD(MediaFileHeader, zoneMinutes, 12, -345),
        FIELD(MediaFileHeader, milliseconds, 20, 987),
    };
}

// The vehicle and driver texts have no cases, because FIELD assigns with =, which arrays do not
// support; the test copies and checks them separately.
std::vector<FieldCase<MediaStreamHeader>> StreamHeaderFields()
{
    return {
        FIELD(MediaStreamHeader, magic, 0, kStreamHeaderMagic),
        FIELD(MediaStreamHeader, password, 8, 0xBEEF),
        FIELD(MediaStreamHeader, channelCount, 132, 7),
    };
}

// The arguments are the position and length the writer is expected to record; they reach only the
// expected side of the last two cases. dataOffset at 9, dataSize at 13 and time at 17 follow
// without gaps, so alignment padding inserted before them would fail these checks.
std::vector<FieldCase<MediaFrameInfo>> FrameInfoFields(std::uint32_t dataOffset, std::uint32_t dataSize)
{
    auto v = std::vector<FieldCase<MediaFrameInfo>>{
        FIELD(MediaFrameInfo, magic, 0, kFrameInfoMagic),
        FIELD(MediaFrameInfo, recorderType, 4, 0xA4),
        FIELD(MediaFrameInfo, kind, 8, kFrameVideo),
        FIELD(MediaFrameInfo, time, 17, 0x65F3A1C3u),
        FIELD(MediaFrameInfo, zoneMinutes, 21, 540),
        FIELD(MediaFrameInfo, milliseconds, 25, 789),
        FIELD(MediaFrameInfo, channel, 36, 0x35),
        FIELD(MediaFrameInfo, frameType, 37, 2),
        FIELD(MediaFrameInfo, width, 38, 0x0280),
        FIELD(MediaFrameInfo, height, 40, 0x01E0),
        FIELD(MediaFrameInfo, orderFlag, 42, 0x1357),
        FIELD(MediaFrameInfo, gpsStatus, 45, -3),
        FIELD(MediaFrameInfo, latitude, 46, -3733.9876),
        FIELD(MediaFrameInfo, longitude, 54, 12658.6543),
        FIELD(MediaFrameInfo, gpsSpeed, 62, 0x0123),
        FIELD(MediaFrameInfo, altitude, 64, -42),
        FIELD(MediaFrameInfo, heading, 66, 359),
        FIELD(MediaFrameInfo, gX, 84, -1234),
        FIELD(MediaFrameInfo, gY, 86, 2345),
        FIELD(MediaFrameInfo, gZ, 88, -3456),
        FIELD(MediaFrameInfo, eventBits, 90, 0x2466),
        FIELD(MediaFrameInfo, signalBits, 94, 0x0D),
        FIELD(MediaFrameInfo, speed, 95, 0x0B1C),
        FIELD(MediaFrameInfo, alarmBits, 97, 0x00F5),
        FIELD(MediaFrameInfo, alarmOutBits, 99, 0x0302),
        FIELD(MediaFrameInfo, externalType, 101, 4),
        FIELD(MediaFrameInfo, rpm, 105, 0x0DAC),
        FIELD(MediaFrameInfo, eventBits2, 107, 0x4060),
        FIELD(MediaFrameInfo, gX2, 111, -4567),
        FIELD(MediaFrameInfo, gY2, 113, 5678),
        FIELD(MediaFrameInfo, gZ2, 115, -6789),
    };
    // Set by the writer from where the data lands.
    v.push_back(FIELD(MediaFrameInfo, dataOffset, 9, 0));
    // FIELD's setter still stores 0, and only the expectation is replaced. With 0 going in and 387
    // expected back, the check passes only if the writer fills the member. Edit the case before
    // the next push_back, because back() then names another one.
    v.back().matches = [dataOffset](const MediaFrameInfo& s) { return s.dataOffset == dataOffset; };
    v.back().bytes = BytesOf(dataOffset);
    v.push_back(FIELD(MediaFrameInfo, dataSize, 13, 0));
    v.back().matches = [dataSize](const MediaFrameInfo& s) { return s.dataSize == dataSize; };
    v.back().bytes = BytesOf(dataSize);
    return v;
}

// total counts header and payload together. The size word carries it above its low twelve bits: a
// total of 100 would give 100 << 12 = 0x64000.
std::vector<FieldCase<VideoFrameHeader>> VideoHeaderFields(std::uint32_t total)
{
    return {
        FIELD(VideoFrameHeader, marker, 0, kVideoFrameMarker),
        FIELD(VideoFrameHeader, sizeWord, 8, total << 12),
        FIELD(VideoFrameHeader, flags, 16, 0x00200001u),
    };
}

template <typename S>
void ExpectBytes(const QByteArray& file, std::size_t base, const std::vector<FieldCase<S>>& fields,
                 const char* what)
{
    for (const auto& f : fields) {
        // The bound comes first, since memcmp would read past a buffer that is too short. A member
        // ending exactly at the end is accepted, as gZ2 does in its struct: 115 + 2 = 117.
        ASSERT_LE(base + f.offset + f.bytes.size(), std::size_t(file.size())) << what << "." << f.name;
        EXPECT_EQ(0, std::memcmp(file.constData() + base + f.offset, f.bytes.data(), f.bytes.size()))
            << what << "." << f.name << " is not at offset " << f.offset;
    }
}

// Writes one video frame and checks the file twice, in the raw bytes and through WalkMediaFile.
// The raw check matters because a writer and a reader that share a misplaced member would still
// agree with each other.
TEST(RecordingLayout, EveryNamedFieldAtItsOffset)
{
    tl::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("layout.mdt"));

    MediaFileHeader fh{};
    for (const auto& f : FileHeaderFields())
        f.set(fh);
    std::memcpy(fh.kindLetters, "mdt", 3);
    MediaStreamHeader sh{};
    for (const auto& f : StreamHeaderFields())
        f.set(sh);
    const std::u16string vehicle = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // fills all 30 units
    const std::u16string driver = u"driver";
    // Sixty bytes are 30 UTF-16 units, so the text leaves no room for a terminator and has to be
    // compared by length.
    std::memcpy(sh.vehicleId, vehicle.data(), 60);
    std::memcpy(sh.driverId, driver.data(), driver.size() * 2);

    constexpr std::uint32_t kPayload = 21;
    constexpr std::uint32_t kTotal = sizeof(VideoFrameHeader) + kPayload;
    // File header, stream header and frame info come in this order: 36 + 234 + 117 = 387, where
    // the frame's data begins.
    constexpr std::uint32_t kDataOffset = 36 + 234 + 117;
    VideoFrameHeader vh{};
    for (const auto& f : VideoHeaderFields(kTotal))
        f.set(vh);
    // Compares the whole struct, so bytes without a case must match as well. The cast to a const
    // reference gives the temporary an address that is valid until the end of this statement.
    EXPECT_EQ(0, std::memcmp(&vh, &static_cast<const VideoFrameHeader&>(
                                      samplecard::MakeVideoFrameHeader(kTotal, true)), sizeof vh));
    QByteArray data(reinterpret_cast<const char*>(&vh), sizeof vh);
    data.append(QByteArray(kPayload, '\x42'));

    MediaFrameInfo info{};
    const auto frameFields = FrameInfoFields(kDataOffset, kTotal);
    for (const auto& f : frameFields)
        f.set(info);

    samplecard::MediaFileWriter writer;
    ASSERT_TRUE(writer.open(path, fh, sh)) << qPrintable(writer.error());
    ASSERT_TRUE(writer.writeFrame(info, data.constData(), kTotal)) << qPrintable(writer.error());
    ASSERT_TRUE(writer.close());
    const QByteArray file = dir.read(path);
    // Nothing may follow the data: a file with one frame ends right after it.
    ASSERT_EQ(file.size(), qsizetype(kDataOffset + kTotal));

    ExpectBytes(file, 0, FileHeaderFields(), "MediaFileHeader");
    EXPECT_EQ(file.mid(22, 3), QByteArray("mdt"));
    ExpectBytes(file, 36, StreamHeaderFields(), "MediaStreamHeader");
    EXPECT_EQ(file.mid(36 + 12, 60),
              QByteArray(reinterpret_cast<const char*>(vehicle.data()), 60));
    EXPECT_EQ(file.mid(36 + 72, 12),
              QByteArray(reinterpret_cast<const char*>(driver.data()), 12));
    ExpectBytes(file, 270, frameFields, "MediaFrameInfo");
    ExpectBytes(file, kDataOffset, VideoHeaderFields(kTotal), "VideoFrameHeader");

    // The walker reads every field back.
    const WalkResult walk = WalkMediaFile(path);
    ASSERT_TRUE(walk.usable) << qPrintable(walk.error);
    ASSERT_EQ(walk.records.size(), 1u);
    EXPECT_FALSE(walk.damagedTail);
    for (const auto& f : FileHeaderFields())
        EXPECT_TRUE(f.matches(walk.fileHeader)) << f.name;
    for (const auto& f : StreamHeaderFields())
        EXPECT_TRUE(f.matches(walk.streamHeader)) << f.name;
    EXPECT_EQ(0, std::memcmp(walk.streamHeader.vehicleId, vehicle.data(), 60));
    for (const auto& f : frameFields)
        EXPECT_TRUE(f.matches(walk.records[0].info)) << f.name;
    VideoFrameHeader back{};
    // Copied out instead of cast, since 387 is an odd position and a struct pointer there could be
    // misaligned. The offset comes from the walker, so this also shows that it leads to the
    // frame's data.
    std::memcpy(&back, file.constData() + walk.records[0].info.dataOffset, sizeof back);
    for (const auto& f : VideoHeaderFields(kTotal))
        EXPECT_TRUE(f.matches(back)) << f.name;
    EXPECT_EQ(CheckVideoFrameHeader(back, walk.records[0].info.dataSize), VideoHeaderCheck::Valid);
}

// The same check without a file. All setters run before the first comparison, so a member that
// overlaps another would overwrite its bytes and be noticed.
template <typename S>
void ExpectStructLayout(const std::vector<FieldCase<S>>& fields, const char* what)
{
    S s{};
    for (const auto& f : fields)
        f.set(s);
    const QByteArray bytes(reinterpret_cast<const char*>(&s), sizeof s);
    ExpectBytes(bytes, 0, fields, what);
}

TEST(RecordingLayout, TachographAndRecordTimeTableFields)
{
    // The struct type is spelled out because the compiler cannot deduce it from a braced list.
    ExpectStructLayout<ExternalRecordType3>(
        {FIELD(ExternalRecordType3, year, 3, 24), FIELD(ExternalRecordType3, month, 4, 3),
         FIELD(ExternalRecordType3, day, 5, 15), FIELD(ExternalRecordType3, hour, 6, 9),
         FIELD(ExternalRecordType3, minute, 7, 58), FIELD(ExternalRecordType3, second, 8, 7),
         FIELD(ExternalRecordType3, speed, 9, 88), FIELD(ExternalRecordType3, rpm, 10, 0x0A0B),
         FIELD(ExternalRecordType3, trip, 12, 0x0C0D),
         FIELD(ExternalRecordType3, odometer, 14, 0x01020304),
         FIELD(ExternalRecordType3, latitude, 18, 37247392),
         FIELD(ExternalRecordType3, longitude, 22, -126583210),
         FIELD(ExternalRecordType3, heading, 26, 271), FIELD(ExternalRecordType3, brake, 28, 0x0102)},
        "ExternalRecordType3");
    // Here a coordinate is split over two members: 3724 and 7392 carry the digits that
    // ExternalRecordType3 keeps in one number, 37247392. Values such as 0x0102 have two different
    // bytes, so swapped bytes would not match.
    ExpectStructLayout<ExternalRecordType4>(
        {FIELD(ExternalRecordType4, year, 5, 24), FIELD(ExternalRecordType4, month, 6, 3),
         FIELD(ExternalRecordType4, day, 7, 15), FIELD(ExternalRecordType4, hour, 8, 9),
         FIELD(ExternalRecordType4, minute, 9, 58), FIELD(ExternalRecordType4, second, 10, 7),
         FIELD(ExternalRecordType4, speed, 12, 0x0102), FIELD(ExternalRecordType4, rpm, 14, 0x0304),
         FIELD(ExternalRecordType4, latitudeDegMin, 16, 3724),
         FIELD(ExternalRecordType4, latitudeFrac, 18, 7392),
         FIELD(ExternalRecordType4, longitudeDegMin, 20, 12658),
         FIELD(ExternalRecordType4, longitudeFrac, 22, 3210),
         FIELD(ExternalRecordType4, heading, 25, 0x0506), FIELD(ExternalRecordType4, trip, 27, 0x0708),
         FIELD(ExternalRecordType4, brake, 33, 0x090A)},
        "ExternalRecordType4");
    ExpectStructLayout<RttFileHeader>({FIELD(RttFileHeader, magic, 0, kRttFileMagic)}, "RttFileHeader");
    ExpectStructLayout<RttDataHeader>(
        {FIELD(RttDataHeader, magic, 0, kRttDataMagic), FIELD(RttDataHeader, cameraRows, 8, 8)},
        "RttDataHeader");
    ExpectStructLayout<RttSpan>({FIELD(RttSpan, sequence, 0, 1234567890ull),
                                 FIELD(RttSpan, start, 8, 0x0000000065F3A1B2ull),
                                 FIELD(RttSpan, end, 16, 0x0000000065F3A1F0ull)},
                                "RttSpan");
}

}  // namespace
