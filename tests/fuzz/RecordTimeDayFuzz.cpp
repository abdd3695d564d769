// libFuzzer target for the record-time day reader: the input is cut into up
// to four hour files of one day (each piece's first byte picks its hour);
// the calendar's day table and the spans of a time are read from them.
#include "player/core/RecordTimeTableReader.h"
#include "player/core/TimeHelpers.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = tl::fuzz::Folder().path() + QStringLiteral("/card");
    const QString day = root + QStringLiteral("/media/20240315");
    QDir(day).removeRecursively();
    QDir().mkpath(day);
    QByteArray rest(reinterpret_cast<const char*>(data), qsizetype(size));
    int firstHour = -1;
    for (int piece = 0; piece < 4 && !rest.isEmpty(); ++piece) {
        QByteArray file, after;
        tl::fuzz::SplitInput(reinterpret_cast<const std::uint8_t*>(rest.constData()), std::size_t(rest.size()),
                             &file, &after);
        rest = after;
        if (file.isEmpty())
            continue;
        const int hour = std::uint8_t(file[0]) % 24;
        if (firstHour < 0)
            firstHour = hour;
        QFile out(day + QStringLiteral("/20240315_%1.rtt").arg(hour, 2, 10, QChar(u'0')));
        if (out.open(QIODevice::WriteOnly))
            out.write(file.mid(1));
    }
    tl::RttDayTable table{};
    tl::ReadRttDay(root, 2024, 3, 15, table, [](const QString&) {});
    for (const auto& camera : table.flags)
        for (const auto& hour : camera)
            for (const std::uint8_t minute : hour)
                (void)minute;
    if (firstHour >= 0) {
        tl::RttSpan spans[10]{};
        const std::int64_t at = tl::SystemTimeToMs(tl::MakeSystemTime(2024, 3, 15, firstHour, 30, 0));
        const int n = tl::LoadHourTable(root, at, spans, 10);
        if (n < 0 || n > 10)
            __builtin_trap();
    }
    return 0;
}
