// Shared pieces of the libFuzzer targets: a private folder for the files a
// target writes, made once per process.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace tl::fuzz {

inline const QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A private folder in memory (/dev/shm) where the system has one, else
// Folder(): a target that writes each input to a file then never waits for
// the disk (rewriting a file on a disk can wait for its earlier bytes to
// reach it).
inline const QTemporaryDir& MemoryFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tlfuzz-XXXXXX")
                                                                         : QDir::tempPath() + QStringLiteral("/tlfuzz-XXXXXX"));
    return dir.isValid() ? dir : Folder();
}

// Writes bytes to name in the private folder (or the one given) and returns its path.
inline QString WriteInput(const QString& name, const std::uint8_t* data, std::size_t size,
                          const QTemporaryDir& folder = Folder())
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// Splits an input into two parts: the first four bytes (little-endian) give
// the first part's length, taken modulo what is left. With inPlace the parts
// are not copied but refer to the input's bytes (QByteArray::fromRawData):
// they must not outlive the run.
inline void SplitInput(const std::uint8_t* data, std::size_t size, QByteArray* first, QByteArray* second,
                       bool inPlace = false)
{
    const auto part = [inPlace](const std::uint8_t* from, std::size_t n) {
        const char* bytes = reinterpret_cast<const char*>(from);
        return inPlace ? QByteArray::fromRawData(bytes, qsizetype(n)) : QByteArray(bytes, qsizetype(n));
    };
    if (size < 4) {
        *first = {};
        *second = part(data, size);
        return;
    }
    const std::uint32_t length = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
                                 std::uint32_t(data[3]) << 24;
    const std::size_t rest = size - 4;
    const std::size_t n = length % (rest + 1);
    *first = part(data + 4, n);
    *second = part(data + 4 + n, rest - n);
}

}  // namespace tl::fuzz
