// libFuzzer target for the record-time table reader: the input is one hour
// file; its minutes are counted and marked as the calendar does.
#include "player/core/RecordTimeTableReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = tl::fuzz::WriteInput(QStringLiteral("20240315_09.rtt"), data, size);
    const auto hour = tl::ReadRttHourFile(path, [](const QString&) {});
    if (hour) {
        const auto counts = tl::CountSpanMinutes(*hour, [](const QString&) {});
        for (int c : counts)
            if (c < 0 || std::size_t(c) > hour->spans.size())
                __builtin_trap();
        (void)tl::MarkSharedMinutes(*hour, counts);
    }
    return 0;
}
