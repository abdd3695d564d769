// Texts in the user's language, looked up by (section, key) in the loaded
// language file ("zodirovulang_<code>.ini" beside the program). The player and
// the configurator share this reader; they differ in their code tables and in
// how long a text may be.
#pragma once

#include <QString>
#include <QStringView>

namespace tl {

// Whose language table and text limit a load uses.
enum class LangProgram {
    Player,        // index 17 is "ge"; texts cut to 499 characters
    Configurator,  // index 17 is "fe"; texts cut to 1023 characters
};

// The file code of a language index: 1 to 29 by the program's table, "en"
// for 0 and every other value.
QString LanguageCode(int index, LangProgram program);

// The longest text a lookup returns for the program.
int LangTextLimit(LangProgram program);

// Chooses the language file for an index in the program's folder (or the
// folder given): "zodirovulang_<code>.ini", or "zodirovulang_en.ini" when that
// file cannot be opened; reads it once and makes it the file every lookup
// uses. Returns the chosen path. A missing English file leaves every lookup
// at its default.
QString LoadLanguageFile(int index, LangProgram program = LangProgram::Player,
                         const QString& folder = {});

// Counts the language loads, so that texts kept elsewhere (the AM and PM
// texts) know when to look them up again.
unsigned LanguageGeneration();

// The path chosen by the last LoadLanguageFile (empty before the first).
QString LanguageFilePath();

// The text of (section, key) in the loaded language file, or def when the
// file or the key is missing. Section and key match without regard to case;
// the text is cut to the program's limit; a backslash followed by n in the
// text becomes a line feed. Safe to call from any thread.
QString GetLangText(QStringView section, QStringView key, const QString& def = {});

}  // namespace tl
