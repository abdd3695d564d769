// libFuzzer target for the recording list rows (trkprobe list): the input
// gives a recording's name and the bytes of its file, put on a card beside a
// second one; the card and the file alone are listed with options from the
// input. Every row must be one line of JSON with its fields.
#include "tests/fuzz/FuzzSupport.h"
#include "tools/trkprobe/Probe.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int dateFormat = data[0] % 4;
    const int displayTime = data[1] % 3;
    QByteArray nameBytes, content;
    tl::fuzz::SplitInput(data + 2, size - 2, &nameBytes, &content);
    // A file name: no separators or NUL, not "." or "..", not too long.
    nameBytes.replace('/', '_').replace('\0', '_');
    nameBytes = nameBytes.left(200);
    if (nameBytes.isEmpty() || nameBytes == "." || nameBytes == "..")
        return 0;
    const QString root = tl::fuzz::Folder().path() + QStringLiteral("/card");
    QDir(root).removeRecursively();
    const QString hour = root + QStringLiteral("/media/normal/20240315/09");
    QDir().mkpath(hour);
    const QByteArray path = QFile::encodeName(hour) + '/' + nameBytes + ".mdt";
    QFile file(QFile::decodeName(path));
    if (QFile::encodeName(file.fileName()) == path && file.open(QIODevice::WriteOnly)) {
        file.write(content);
        file.close();
    }
    QFile other(hour + QStringLiteral("/0000000001_20240315_090000_001.mdt"));
    if (other.open(QIODevice::WriteOnly))
        other.write(content.left(64));
    other.close();

    const QStringList options{QStringLiteral("--date-format"), QString::number(dateFormat),
                              QStringLiteral("--display-time"), QString::number(displayTime)};
    for (const QStringList& args : {QStringList{root} + options, QStringList{file.fileName()} + options}) {
        int code = -1;
        const std::string out = tl::trkprobe::ListOutput(args, &code);
        if (code < 0 || code > 2)
            __builtin_trap();
        for (const QByteArray& line : QByteArray::fromStdString(out).split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error{};
            const QJsonObject row = QJsonDocument::fromJson(line, &error).object();
            if (error.error != QJsonParseError::NoError || !row.contains(QStringLiteral("tab")) ||
                !row.contains(QStringLiteral("name")) || !row.contains(QStringLiteral("text")))
                __builtin_trap();
        }
    }
    return 0;
}
