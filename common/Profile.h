// INI profile files with the semantics of the Windows profile functions the
// recorder and the original tools were built on: case-insensitive section and
// key names, first match wins, unknown lines kept as they are, quotes around a
// value stripped, integers taken from the leading number, binary structs as
// hex bytes followed by a checksum byte.
//
// ProfileFile holds one file in memory: load once, read and write any number
// of keys, save once (temp file + rename). The Get/Write functions below do
// one read or one read-modify-write of the file per call.
//
// Writing: how a value is stored depends on who reads the file (see
// ValueQuoting). What no file can carry is refused with false and a reason in
// errorString(): line breaks in sections, keys or values, '=' in keys, ']' in
// section names and keys starting with '['.
//
// Encoding: a file with a byte-order mark is UTF-8 or UTF-16LE; without one,
// each line is UTF-8 when it is valid UTF-8 and otherwise read byte for byte
// (an 8-bit code page). Lines that were not edited are saved with their own
// bytes, so a save without edits leaves the file unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <utility>
#include <vector>

namespace tl {

enum class TextEncoding { Utf8, Utf8Bom, Utf16Le, Latin1 };

// How values are written.
enum class ValueQuoting {
    // As given, as the Windows functions write them. For the files the
    // recorder reads (setting.ini and the card's other INI files): its reader
    // may not strip quotes. A value with blanks at its ends reads back
    // trimmed, one in quotes without them, as from a Windows-made file.
    AsGiven,
    // A value that starts or ends with a blank or a quote is written in
    // double quotes, so it reads back as written. For our own files.
    EdgeBlanks,
};

// The largest profile file read: a recorder's setting.ini holds a few
// kilobytes, the language files some tens. A larger file is no profile and
// is refused rather than held in memory.
inline constexpr qint64 kMaxProfileBytes = 4 << 20;

class ProfileFile {
public:
    // Reading is the same for every file; quoting only decides how writes
    // are stored.
    explicit ProfileFile(ValueQuoting quoting = ValueQuoting::AsGiven) : m_quoting(quoting) {}

    // Loads a file. A missing file gives an empty profile and true (as the
    // Windows functions treat a missing file); an unreadable one, or one over
    // kMaxProfileBytes, gives an empty profile, false and the reason.
    bool load(const QString& path);
    // Parses bytes as a profile file would be read.
    void loadBytes(const QByteArray& bytes);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString errorString() const { return m_error; }
    TextEncoding encoding() const { return m_encoding; }
    bool isModified() const { return m_modified; }

    bool hasSection(QStringView section) const;
    bool hasKey(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString& def = {}) const;
    int readInt(QStringView section, QStringView key, int def) const;
    // Fills out only when the stored value has exactly size bytes and a
    // matching checksum; otherwise out is untouched and false is returned.
    bool readStruct(QStringView section, QStringView key, void* out, std::size_t size) const;
    // The key/value pairs of the first section of that name, in file order.
    std::vector<std::pair<QString, QString>> readSection(QStringView section) const;
    QStringList sectionNames() const;

    // False (nothing changed, reason in errorString()) for what the file cannot carry.
    bool writeString(QStringView section, QStringView key, const QString& value);
    bool writeInt(QStringView section, QStringView key, long long value);
    // writeString of each pair in turn, in one pass over the section (a
    // writer of many keys). A pair the file cannot carry is left out; false
    // then, with the reason of the last one.
    bool writeStrings(QStringView section, const std::vector<std::pair<QString, QString>>& entries);
    bool writeStruct(QStringView section, QStringView key, const void* data, std::size_t size);
    void deleteKey(QStringView section, QStringView key);
    void deleteSection(QStringView section);

    // The permission bits save() gives the file (0600 for a file that holds
    // passwords); by default a replaced file keeps its own.
    void setFileMode(int mode) { m_fileMode = mode; }
    // Writes the whole file atomically to path() (or the given path).
    bool save();
    bool saveAs(const QString& path);
    QByteArray toBytes() const;

    // Empty when the pair can be written; otherwise why the file cannot carry it.
    static QString writeRefusal(QStringView section, QStringView key, QStringView value);

private:
    struct Line {
        QString text;
        QString eol;      // "\r\n", "\n", "\r" or "" for a last line without one
        QByteArray raw;   // the line's bytes as read, end included
        bool latin1 = false;  // read byte for byte (not valid UTF-8)
        bool dirty = true;    // changed since reading: raw no longer holds
    };
    QByteArray encodeLine(const Line& line) const;
    int findSection(QStringView section) const;            // index of header line, -1
    int sectionEnd(int headerLine) const;                  // first line after section
    int findKey(int headerLine, QStringView key) const;    // index of key line, -1
    void insertLine(int at, const QString& text);
    QString newLineEnding() const;

    QString m_path;
    int m_fileMode = -1;
    QString m_error;
    std::vector<Line> m_lines;
    TextEncoding m_encoding = TextEncoding::Utf8;
    ValueQuoting m_quoting = ValueQuoting::AsGiven;
    QByteArray m_tail;  // an odd last byte of a UTF-16 file, kept as it is
    QString m_eol = QStringLiteral("\r\n");
    bool m_modified = false;
};

// Encodes bytes as a profile struct: uppercase hex pairs and the checksum
// byte (sum of the bytes modulo 256). Decoding checks length and checksum.
QString EncodeProfileStruct(const void* data, std::size_t size);
bool DecodeProfileStruct(QStringView text, void* out, std::size_t size);

// One call, one access of the file, as the Windows functions do. The writes
// return false when the file could not be written or cannot carry the value;
// the old file is then kept. Values are written as given unless told
// otherwise (our own files).
QString GetPrivateProfileString(QStringView section, QStringView key, const QString& def,
                                const QString& path);
int GetPrivateProfileInt(QStringView section, QStringView key, int def, const QString& path);
bool GetPrivateProfileStruct(QStringView section, QStringView key, void* out, std::size_t size,
                             const QString& path);
bool WritePrivateProfileString(QStringView section, QStringView key, const QString& value,
                               const QString& path, ValueQuoting quoting = ValueQuoting::AsGiven);
bool WritePrivateProfileStruct(QStringView section, QStringView key, const void* data,
                               std::size_t size, const QString& path);
bool DeletePrivateProfileKey(QStringView section, QStringView key, const QString& path);

}  // namespace tl
