// Free texts (camera, alarm and output titles) as setting.ini stores them:
// every UTF-16 unit written as "\uXXXX". The configurator writes and reads
// them; the player reads them.
#pragma once

#include <QChar>
#include <QString>

namespace tl {

// 0-15 for a hexadecimal digit (either case), 0 for any other character.
int HexDigitValue(QChar c);

// The first 256 characters of text, up to the first NUL, each written as
// "\u%04X" (upper-case digits): a 256-character text gives 1536 characters.
QString EscapeUnicodeText(const QString& text);

// Decodes a text of "\uXXXX" groups (at most 256 characters are read) into
// the UTF-16 text they spell. A text that does not start with a backslash is
// returned as it stands (cut to 256 characters): plain titles written by
// other tools stay readable. Decoding stops at a group that does not start
// with a backslash, at a group cut short by the end of the text (so a long
// title never ends in half a character) and at a group that spells 0.
QString UnescapeUnicodeText(const QString& text);

}  // namespace tl
