// Input checks of the e-mail notification, network service and user pages
// on plain texts. No widgets.
#pragma once

#include <QString>

namespace tl {

// An e-mail address edit: empty, or at least one character before its first
// "@" and at least one after it (only the first "@" is looked at).
bool EmailAddressAccepted(const QString& text);
// The e-mail page's administrator password: empty, or a decimal value from
// 100000 to 999999 ("012345" is 12345 and is rejected).
bool AdminPasswordAccepted(const QString& text);
// The user page's password: empty, the shown user's stored password, or a
// value from 1000 to 9999.
bool UserPasswordAccepted(const QString& text, const QString& stored);

// The network service page's checked edits: the value of the text (empty is
// 0) is rejected above `high` on every change and below `low` on leaving.
struct NetRange {
    int low;   // 0: no check on leaving
    int high;
};
constexpr NetRange kNetIntervalRange{1, 60};
constexpr NetRange kNetHealthRetryRange{100, 1200};
constexpr NetRange kNetPortRange{0, 65535};
bool NetValueRejectedOnChange(const QString& text, NetRange range);
bool NetValueRejectedOnLeave(const QString& text, NetRange range);

// The image-timing column headings: the second offset column - 9, "+%d"
// above 0.
QString ImageOffsetText(int column);

}  // namespace tl
