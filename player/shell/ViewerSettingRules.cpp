/*
 * Turns the choices and typed texts of the settings and password dialogs into stored values and
 * decisions. Fixed tables pair each list entry with its value; SettingSelection maps a stored
 * value to an entry's position, and SettingValue maps a position back to the value. The password
 * checks share CodeFromText and IsValidCode: text becomes a number first, and only a number in
 * range reaches the caller's comparison function. Nothing here keeps state or stores a result, so
 * the caller acts on what is returned.
 */
#include "player/shell/ViewerSettingRules.h"

#include <algorithm>
#include <iterator>

namespace tl {

namespace {

constexpr SettingEntry kLanguage[] = {{u"ENGLISH", true, 0}, {u"KOREAN", true, 1}};
constexpr SettingEntry kSpeedUnit[] = {{u"KMPH", true, 0}, {u"MPH", true, 1}};
constexpr SettingEntry kSpeedSource[] = {{u"Pulse", false, 0}, {u"GPS", false, 1}};
constexpr SettingEntry kTimeFormat[] = {{u"24HR", false, 0}, {u"AM/PM", false, 1}};
constexpr SettingEntry kDateFormat[] = {{u"YYYY/MM/DD", true, 0}, {u"MM/DD/YYYY", true, 1}, {u"DD/MM/YYYY", true, 2}};
// Order matters here: SettingSelection treats stored values other than 99 as positions, so 0 to 3
// must stay at their own index and 99 must stay last.
constexpr SettingEntry kDeinterlace[] = {{u"DEINTERLACENO", true, 0},
                                         {u"DEINTERLACEDROP", true, 1},
                                         {u"DEINTERLACEBLEND", true, 2},
                                         {u"DEINTERLACEAREAINTERPOL", true, 3},
                                         {u"DEINTERLACEAUTO", true, 99}};
constexpr SettingEntry kDisplayTime[] = {{u"FROMCAM", true, 0}, {u"FROMPC", true, 1}};
constexpr SettingEntry kSmartCalibration[] = {{u"OFF", false, 0}, {u"ON", false, 1}};
constexpr SettingEntry kLayoutType[] = {{u"LASTLAYOUT", true, 0}, {u"DEFAULTLAYOUT", true, 1}};
constexpr SettingEntry kGraphMaxG[] = {{u"+-1G", false, 1}, {u"+-2G", false, 2}, {u"+-3G", false, 3}, {u"+-4G", false, 4}};
constexpr SettingEntry kGraphMaxRpm[] = {
    {u"1000", false, 1000}, {u"2000", false, 2000}, {u"3000", false, 3000}, {u"4000", false, 4000}};
// Values are ten times the factor shown and run downwards, so position and value differ: a stored
// 10 selects index 6, "1.0X".
constexpr SettingEntry kAudioGain[] = {{u"4.0X", false, 40}, {u"3.5X", false, 35}, {u"3.0X", false, 30},
                                       {u"2.5X", false, 25}, {u"2.0X", false, 20}, {u"1.5X", false, 15},
                                       {u"1.0X", false, 10}, {u"0.5X", false, 5}};

constexpr int kDeinterlaceAuto = 99;

}  // namespace

// The spans point at constant tables that last as long as the program, so a caller may keep one. A
// value outside the enumeration gives an empty span.
std::span<const SettingEntry> SettingEntries(SettingList list)
{
    switch (list) {
    case SettingList::Language: return kLanguage;
    case SettingList::SpeedUnit: return kSpeedUnit;
    case SettingList::SpeedSource: return kSpeedSource;
    case SettingList::TimeFormat: return kTimeFormat;
    case SettingList::DateFormat: return kDateFormat;
    case SettingList::Deinterlace: return kDeinterlace;
    case SettingList::DisplayTime: return kDisplayTime;
    case SettingList::SmartCalibration: return kSmartCalibration;
    case SettingList::LayoutType: return kLayoutType;
    case SettingList::GraphMaxG: return kGraphMaxG;
    case SettingList::GraphMaxRpm: return kGraphMaxRpm;
    case SettingList::AudioGain: return kAudioGain;
    }
    return {};
}

int SettingSelection(SettingList list, int stored)
{
    const std::span<const SettingEntry> entries = SettingEntries(list);
    if (list == SettingList::Deinterlace) {
        // 99 is the last entry; any other value is a position.
        if (stored == kDeinterlaceAuto)
            return int(entries.size()) - 1;
        // For example, 2 gives index 2, while 7 gives -1 because the list has five entries.
        return stored >= 0 && stored < int(entries.size()) ? stored : -1;
    }
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [stored](const SettingEntry& e) { return e.value == stored; });
    return found == entries.end() ? -1 : int(std::distance(entries.begin(), found));
}

int SettingValue(SettingList list, int index, int stored)
{
    const std::span<const SettingEntry> entries = SettingEntries(list);
    // The upper bound matters as well as -1, since the index is used unchecked below.
    if (index < 0 || index >= int(entries.size()))
        return stored;
    return entries[std::size_t(index)].value;
}

int GraphMaxSpeedFromText(const QString& text)
{
    // Empty, unreadable, zero and negative texts all end up as 1; there is no upper limit here.
    return std::max(1, CodeFromText(text));
}

int CodeFromText(const QString& text)
{
    bool ok = false;
    // Surrounding blanks are accepted, but "12a" or a number too large for an int fails the
    // conversion and gives 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

bool IsValidCode(int code)
{
    // The 0 that CodeFromText gives for unreadable text lies below the range, so callers need no
    // separate parse check.
    return code >= kMinViewerCode && code <= kMaxViewerCode;
}

PromptOutcome CheckPromptCode(const QString& text, const std::function<bool(int)>& isExpected)
{
    const int code = CodeFromText(text);
    if (!IsValidCode(code))
        return PromptOutcome::Invalid;
    // Without a comparison function, a code in range counts as Wrong.
    return isExpected && isExpected(code) ? PromptOutcome::Accepted : PromptOutcome::Wrong;
}

PasswordChange DecidePasswordChange(bool passwordSet, const QString& oldText, const QString& newText,
                                    const QString& confirmText, const std::function<bool(int)>& isStored)
{
    auto refuse = [](const char16_t* key, PasswordChange::Box box) {
        PasswordChange c;
        c.kind = PasswordChange::Refuse;
        c.messageKey = QString::fromUtf16(key);
        c.box = box;
        return c;
    };
    // The old code is checked before the new boxes are looked at, so neither removal nor
    // replacement gets past a wrong one.
    if (passwordSet) {
        const int old = CodeFromText(oldText);
        if (!IsValidCode(old))
            return refuse(u"INVALIDPASSWORDINPUT", PasswordChange::OldBox);
        if (!isStored || !isStored(old))
            return refuse(u"INVALIDPASSWORD", PasswordChange::OldBox);
    }
    // This must precede the parsing, where empty text would become 0 and be refused. It tests the
    // raw text, so a lone blank is not a removal.
    if (newText.isEmpty() && confirmText.isEmpty()) {
        PasswordChange c;
        c.kind = PasswordChange::Remove;
        return c;
    }
    const int code = CodeFromText(newText);
    const int confirm = CodeFromText(confirmText);
    if (!IsValidCode(code))
        return refuse(u"INVALIDPASSWORDINPUT", PasswordChange::NewBox);
    if (!IsValidCode(confirm))
        return refuse(u"INVALIDPASSWORDINPUT", PasswordChange::ConfirmBox);
    // Numbers are compared, not texts: "01234" and "1234" match.
    if (code != confirm)
        return refuse(u"PASSWORDMISMATCH", PasswordChange::ConfirmBox);
    PasswordChange c;
    c.kind = PasswordChange::Store;
    c.code = code;
    return c;
}

}  // namespace tl
