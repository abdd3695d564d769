/*
 * Reads a date and time text from left to right into the six number fields of a SYSTEMTIME.
 */
#include "LocalTimeText.h"

#include "common/Text.h"

#include <algorithm>

namespace tl {

namespace {
std::uint16_t field(const QString& piece)
{
    // Without the clamp the cast would wrap, turning -1 into 65535 and 65536 into 0.
    return std::uint16_t(std::clamp(WToI(piece), 0, 0xFFFF));
}
}  // namespace

SYSTEMTIME ParseLocalTimeText(const QString& text)
{
    QString rest = text;
    SYSTEMTIME st;
    st.wYear = field(CutToken(rest, u"."));
    st.wMonth = field(CutToken(rest, u"."));
    st.wDay = field(CutToken(rest, u";"));
    st.wHour = field(CutToken(rest, u":"));
    st.wMinute = field(CutToken(rest, u":"));
    st.wSecond = field(CutToken(rest, u":"));
    return st;
}

}  // namespace tl
