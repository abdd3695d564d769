// A small writer of recordings in the recorder's layout for tests: a media
// data file with its frame records and data, and the matching frame index.
#pragma once

#include "player/core/RecordingFiles.h"
#include "player/core/RecordingPassword.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstring>
#include <vector>

namespace tl::test {

// A frame record with the fields tests care about; the rest stays zero.
inline MediaFrameInfo MakeFrame(std::uint8_t kind, std::uint8_t channel, std::int64_t ms, std::uint32_t dataSize,
                                std::uint8_t frameType = 1)
{
    MediaFrameInfo info;
    std::memset(&info, 0, sizeof info);
    info.magic = kFrameInfoMagic;
    info.kind = kind;
    info.channel = channel;
    info.frameType = kind == kFrameVideo ? frameType : 0;
    info.time = std::uint32_t(ms / 1000);
    info.milliseconds = std::uint16_t(ms % 1000);
    info.dataSize = dataSize;
    info.gZ = 1000;
    return info;
}

// The data byte k of the record at position i in file order.
inline std::uint8_t DataByte(std::size_t i, std::size_t k)
{
    return std::uint8_t(i * 31 + k * 7 + 1);
}

struct FixtureRecording {
    MediaFileHeader fileHeader{};
    MediaStreamHeader streamHeader{};
    std::vector<MediaFrameInfo> frames;

    explicit FixtureRecording(std::int64_t startMs = 1700000000000LL, std::int16_t zone = 0)
    {
        std::memset(&fileHeader, 0, sizeof fileHeader);
        std::memset(&streamHeader, 0, sizeof streamHeader);
        fileHeader.magic = kMediaFileMagic;
        fileHeader.time = std::uint32_t(startMs / 1000);
        fileHeader.milliseconds = std::uint16_t(startMs % 1000);
        fileHeader.zoneMinutes = zone;
        streamHeader.magic = kStreamHeaderMagic;
        streamHeader.channelCount = 1;
    }

    void SetIds(const QString& vehicle, const QString& driver)
    {
        std::memcpy(streamHeader.vehicleId, vehicle.utf16(), sizeof(char16_t) * std::min<std::size_t>(30, vehicle.size()));
        std::memcpy(streamHeader.driverId, driver.utf16(), sizeof(char16_t) * std::min<std::size_t>(30, driver.size()));
    }
    void SetPassword(int password) { streamHeader.password = EncodeRecordingPassword(password); }

    MediaFrameInfo& Add(const MediaFrameInfo& info)
    {
        frames.push_back(info);
        return frames.back();
    }

    // The media data file; fills each record's data offset.
    QByteArray MediaBytes()
    {
        QByteArray out;
        out.append(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
        out.append(reinterpret_cast<const char*>(&streamHeader), sizeof streamHeader);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            MediaFrameInfo& info = frames[i];
            info.dataOffset = std::uint32_t(out.size() + qsizetype(sizeof info));
            out.append(reinterpret_cast<const char*>(&info), sizeof info);
            for (std::uint32_t k = 0; k < info.dataSize; ++k)
                out.append(char(DataByte(i, k)));
        }
        return out;
    }

    // The frame index of the media data file (call MediaBytes first).
    QByteArray IndexBytes() const
    {
        MediaFileHeader header = fileHeader;
        header.magic = kIndexFileMagic;
        std::memcpy(header.kindLetters, "mdx", 3);
        QByteArray out(reinterpret_cast<const char*>(&header), sizeof header);
        for (const MediaFrameInfo& info : frames)
            out.append(reinterpret_cast<const char*>(&info), sizeof info);
        return out;
    }

    // Writes folder/title.mdt (or .mdd) and, when asked, folder/title.mdx.
    // Returns the .mdt path.
    QString Write(const QString& folder, const QString& title, bool withIndex = true, bool asMdd = false)
    {
        QDir().mkpath(folder);
        const QString base = QDir(folder).filePath(title);
        WriteFile(base + (asMdd ? QStringLiteral(".mdd") : QStringLiteral(".mdt")), MediaBytes());
        if (withIndex)
            WriteFile(base + QStringLiteral(".mdx"), IndexBytes());
        return base + QStringLiteral(".mdt");
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
};

}  // namespace tl::test
