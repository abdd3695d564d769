// What the viewer settings dialog and the viewer password dialogs decide, as
// plain functions of plain values: the entries of each settings list, which
// entry a stored value selects and which value a selection stores, the graph
// scale typed into its box, and the checks of the password prompts.
#pragma once

#include <QString>

#include <functional>
#include <span>

namespace tl {

// One entry of a settings list: its text (a key of the language file's
// section GUI, or a fixed text) and the value it stands for.
struct SettingEntry {
    const char16_t* text;
    bool languageKey;
    int value;
};

// The lists of the viewer settings dialog.
enum class SettingList {
    Language,          // LANGUAGE
    SpeedUnit,         // USEMILE
    SpeedSource,       // SPEEDDISPLAY
    TimeFormat,        // TIMEFORMAT
    DateFormat,        // DATEFORMAT
    Deinterlace,       // DEINTERLACE
    DisplayTime,       // DISPLAYTIME
    SmartCalibration,  // SMARTCALIBRATION
    LayoutType,        // LAYOUTTYPE
    GraphMaxG,         // GRAPHMAXG
    GraphMaxRpm,       // GRAPHMAXRPM
    AudioGain,         // AUDIOGAIN
};

// The entries of a list, in the order the list shows them.
std::span<const SettingEntry> SettingEntries(SettingList list);

// The entry a stored value selects; -1 when it matches none, and the list
// then shows no selection. DEINTERLACE 99 selects its last entry.
int SettingSelection(SettingList list, int stored);

// The value an entry stores. A list without a selection (-1) keeps the
// stored value, so that a value no entry shows is never replaced by -1.
int SettingValue(SettingList list, int index, int stored);

// GRAPHMAXSPEED as typed: the decimal number, at least 1 (the sensor graph
// divides by it; an empty box would give 0).
int GraphMaxSpeedFromText(const QString& text);

// ---- viewer password -----------------------------------------------------

inline constexpr int kMinViewerCode = 1000;
inline constexpr int kMaxViewerCode = 9999;

// A code box's text as a decimal number; an empty or unreadable text gives 0.
int CodeFromText(const QString& text);
bool IsValidCode(int code);

// What the prompt's OK finds.
enum class PromptOutcome {
    Accepted,  // the code is the expected one
    Invalid,   // not a number from 1000 to 9999: INVALIDPASSWORD
    Wrong,     // in range but not the expected code: PASSWORDNOTEQUAL
};
PromptOutcome CheckPromptCode(const QString& text, const std::function<bool(int)>& isExpected);

// What the set-password dialog's OK does.
struct PasswordChange {
    enum Kind { Store, Remove, Refuse };
    enum Box { OldBox, NewBox, ConfirmBox };
    Kind kind = Refuse;
    int code = 0;        // Store: the new password
    QString messageKey;  // Refuse: the Message text to show
    Box box = OldBox;    // Refuse: the box that takes the focus and is emptied
};
// passwordSet: a viewer password is stored, so the old code is asked and
// checked with isStored.
PasswordChange DecidePasswordChange(bool passwordSet, const QString& oldText, const QString& newText,
                                    const QString& confirmText, const std::function<bool(int)>& isStored);

}  // namespace tl
