/*
 * Reads and edits settings files made of [section] headers and key=value lines, keeping the bytes
 * of lines that are not edited. loadBytes cuts the file into lines that hold both their raw bytes
 * and their decoded text. Lookups scan those lines through findSection and findKey; an edit
 * replaces a line's text and marks it dirty, and toBytes writes clean lines from their raw bytes
 * and encodes dirty ones. Edits stay in memory until save or saveAs. The one-call functions at the
 * end load the file on each call, and those that write hold one mutex from load to save.
 */
#include "Profile.h"

#include "FileIo.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tl {

namespace {

// The result is a view into s and lives no longer than the text behind it. A carriage return is
// dropped at the end only.
QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r'))
        --e;
    return s.mid(b, e - b);
}

// Ignores case but not blanks, so both names must come trimmed; findSection and findKey trim the
// name they are asked for.
bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a "[section]" line, or a null view when the line is not one.
QStringView sectionName(QStringView line)
{
    const QStringView t = trimmed(line);
    if (t.isEmpty() || t.front() != u'[')
        return {};
    // Text after the bracket is ignored and a missing bracket is tolerated: "[ab] x" has close = 3
    // and gives "ab", and "[ab" gives "ab" too.
    const qsizetype close = t.indexOf(u']');
    const QStringView inner = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    QStringView name = trimmed(inner);
    // "[]" is a header with an empty name. It must not come back as a null view, since callers
    // test isNull to tell headers from other lines.
    return name.isNull() ? QStringView(u"") : name;
}

// Splits a "key=value" line. Returns false for lines without '='.
bool splitEntry(QStringView line, QStringView* key, QStringView* value)
{
    // The first '=' separates, so "a = b=c" gives "a" and "b=c". Without one, both outputs are
    // left as they were.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = trimmed(line.left(eq));
    *value = trimmed(line.mid(eq + 1));
    return true;
}

QString stripQuotes(QStringView value)
{
    // Takes off one matching pair at most: two quotes around a quoted word leave the word with
    // one. A lone quote character has size 1 and stays.
    if (value.size() > 1 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2).toString();
    return value.toString();
}

// Serialises read-modify-write of one file by the one-call functions, so two
// threads writing keys of the same file do not lose each other's change.
std::mutex& fileWriteMutex()
{
    // One mutex serves all paths, so writes to different files wait for each other too. It orders
    // the threads of this process, not other processes.
    static std::mutex m;
    return m;
}

}  // namespace

// Two upper-case hex digits per byte, then the low byte of the sum of all bytes as a check: the
// bytes 01 FF give "01FF00", because 0x01 + 0xFF = 0x100.
QString EncodeProfileStruct(const void* data, std::size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    QString out;
    out.reserve(qsizetype(size * 2 + 2));
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0xF]);
        sum += bytes[i];
    }
    out += QLatin1Char(digits[(sum >> 4) & 0xF]);
    out += QLatin1Char(digits[sum & 0xF]);
    return out;
}

bool DecodeProfileStruct(QStringView text, void* out, std::size_t size)
{
    // The length must match exactly, check byte included: a size of 2 needs (2 + 1) * 2 = 6
    // characters.
    if (std::size_t(text.size()) != (size + 1) * 2)
        return false;
    // Decoded into a buffer first, so out stays untouched unless every digit and the check byte
    // are right.
    std::vector<unsigned char> bytes(size + 1);
    for (std::size_t i = 0; i <= size; ++i) {
        const int hi = HexDigit(text[qsizetype(2 * i)]);
        const int lo = HexDigit(text[qsizetype(2 * i + 1)]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += bytes[i];
    if ((sum & 0xFF) != bytes[size])
        return false;
    // With size 0 the caller may pass a null out, which memcpy must not be given.
    if (size)
        std::memcpy(out, bytes.data(), size);
    return true;
}

bool ProfileFile::load(const QString& path)
{
    m_path = path;
    m_error.clear();
    m_modified = false;
    // A missing file counts as an empty one and succeeds, which lets the write functions create
    // it. The failures below empty the lines as well, so nothing of an earlier load stays
    // readable.
    if (!QFile::exists(path)) {
        loadBytes({});
        return true;
    }
    QFile file;
    if (!OpenRegularFile(file, path, &m_error)) {
        loadBytes({});
        return false;
    }
    // The size is checked again on what was read: the file may grow meanwhile.
    // The buffer is as large as the file (and a byte), not the largest a
    // settings file can be; a file that grew is read on up to that.
    QByteArray bytes;
    if (file.size() <= kMaxProfileBytes) {
        // Asks for one byte more than the reported size: if a 100-byte file yields 101 bytes, it
        // has grown. The second read then stops one byte past the limit, enough to show that the
        // file is too large.
        const qint64 want = file.size() + 1;
        bytes = file.read(want);
        if (bytes.size() == want && want <= kMaxProfileBytes)
            bytes += file.read(kMaxProfileBytes + 1 - want);
    }
    if (file.size() > kMaxProfileBytes || bytes.size() > kMaxProfileBytes) {
        m_error = QStringLiteral("%1 is larger than a settings file can be (%2 bytes, at most %3)")
                      .arg(QDir::toNativeSeparators(path))
                      .arg(std::max<qint64>(file.size(), bytes.size()))
                      .arg(kMaxProfileBytes);
        loadBytes({});
        return false;
    }
    // A read error can leave the bytes short; accepting them would let a later save write back a
    // cut file.
    if (file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        loadBytes({});
        return false;
    }
    loadBytes(bytes);
    return true;
}

// Replaces all lines. The byte-order mark chooses the encoding, and text without a mark starts as
// UTF-8 and may turn to Latin-1 line by line.
void ProfileFile::loadBytes(const QByteArray& bytes)
{
    m_lines.clear();
    m_eol.clear();
    m_tail.clear();
    QByteArrayView body(bytes);
    int unit = 1;
    const bool noMark = !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xEF\xBB\xBF");
    if (bytes.startsWith("\xFF\xFE")) {
        m_encoding = TextEncoding::Utf16Le;
        body = body.sliced(2);
        unit = 2;
        // UTF-16 is parsed in whole units: of a 7-byte body 6 bytes are split into lines, and the
        // last is kept for toBytes to put back at the end.
        if (body.size() % 2) {
            m_tail = body.last(1).toByteArray();
            body.chop(1);
        }
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = TextEncoding::Utf8Bom;
        body = body.sliced(3);
    } else {
        m_encoding = TextEncoding::Utf8;
    }

    // The code unit at i (a byte, or a UTF-16 unit).
    const auto at = [&](qsizetype i) -> char16_t {
        if (unit == 1)
            return char16_t(static_cast<unsigned char>(body[i]));
        return char16_t(static_cast<unsigned char>(body[i]) | static_cast<unsigned char>(body[i + 1]) << 8);
    };
    const auto decode = [&](QByteArrayView raw, bool* latin1) -> QString {
        *latin1 = false;
        if (unit == 2) {
            // Keep every unit, a stray byte-order mark or lone surrogate included.
            QString out(raw.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < out.size(); ++i)
                out[i] = QChar(char16_t(static_cast<unsigned char>(raw[2 * i]) |
                                        static_cast<unsigned char>(raw[2 * i + 1]) << 8));
            return out;
        }
        // Stateless makes a sequence cut off at the end of the line an error instead of holding it
        // over, and ConvertInitialBom keeps a mark at the start of a line as a character.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString out = utf8(raw);
        if (!utf8.hasError())
            return out;
        *latin1 = noMark;
        // Latin-1 gives each byte the character of the same number, so nothing is lost. In a file
        // with a mark the text keeps its replacement characters, while the raw bytes still hold
        // the original.
        return *latin1 ? QString::fromLatin1(raw) : out;
    };

    const qsizetype n = body.size();
    qsizetype start = 0;
    // Takes the line from start to lineEnd, with its text ending at textEnd, and moves start on to
    // the next line. Calls must therefore come in file order.
    const auto addLine = [&](qsizetype textEnd, qsizetype lineEnd) {
        Line line;
        line.raw = body.sliced(start, lineEnd - start).toByteArray();
        line.text = decode(body.sliced(start, textEnd - start), &line.latin1);
        bool ignored = false;
        line.eol = decode(body.sliced(textEnd, lineEnd - textEnd), &ignored);
        line.dirty = false;
        // The first line's ending becomes the ending of lines added later, even when the file
        // mixes several kinds.
        if (m_eol.isEmpty())
            m_eol = line.eol;
        // One such line marks the whole file as Latin-1, but encodeLine still decides for each
        // line by its own flag.
        if (line.latin1)
            m_encoding = TextEncoding::Latin1;
        m_lines.push_back(std::move(line));
        start = lineEnd;
    };
    for (qsizetype i = 0; i < n; i += unit) {
        const char16_t c = at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        qsizetype eolEnd = i + unit;
        // CR, LF and CR LF each end one line; without this check CR LF would yield an extra empty
        // line.
        if (c == u'\r' && eolEnd < n && at(eolEnd) == u'\n')
            eolEnd += unit;
        addLine(i, eolEnd);
        // Steps back to the last unit of the line end, because the loop adds unit again: for a
        // UTF-16 CR LF at 10, eolEnd is 14, i becomes 12 and the next pass starts at 14.
        i = eolEnd - unit;
    }
    // A last line without a line end is stored with an empty eol, which insertLine fills in if
    // something is added after it.
    if (start < n)
        addLine(n, n);
    if (m_eol.isEmpty())
        m_eol = QStringLiteral("\r\n");
}

QString ProfileFile::newLineEnding() const
{
    return m_eol;
}

// Gives the index of the header line, or -1. The first of several sections with the same name
// wins, and lines above the first header belong to no section.
int ProfileFile::findSection(QStringView section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const QStringView name = sectionName(m_lines[i].text);
        if (!name.isNull() && sameName(name, trimmed(section)))
            return int(i);
    }
    return -1;
}

// One past the section's last line, which is the next header or the end of the file. headerLine
// must be a valid index from findSection.
int ProfileFile::sectionEnd(int headerLine) const
{
    std::size_t i = std::size_t(headerLine) + 1;
    while (i < m_lines.size() && sectionName(m_lines[i].text).isNull())
        ++i;
    return int(i);
}

// The first of several equal keys wins. The index points into m_lines, so inserting or erasing
// lines above it makes it stale.
int ProfileFile::findKey(int headerLine, QStringView key) const
{
    const int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        QStringView k, v;
        if (splitEntry(m_lines[std::size_t(i)].text, &k, &v) && sameName(k, trimmed(key)))
            return i;
    }
    return -1;
}

bool ProfileFile::hasSection(QStringView section) const
{
    return findSection(section) >= 0;
}

bool ProfileFile::hasKey(QStringView section, QStringView key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

// def stands for a missing section or key only; a key that is present with nothing after '='
// returns an empty text.
QString ProfileFile::readString(QStringView section, QStringView key, const QString& def) const
{
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int k = findKey(s, key);
    if (k < 0)
        return def;
    QStringView name, value;
    splitEntry(m_lines[std::size_t(k)].text, &name, &value);
    return stripQuotes(value);
}

int ProfileFile::readInt(QStringView section, QStringView key, int def) const
{
    const QString text = readString(section, key);
    // Unlike in readString, an empty value counts as missing here. Other text goes to WToI, and
    // def plays no part.
    if (text.isEmpty())
        return def;
    return WToI(text);
}

bool ProfileFile::readStruct(QStringView section, QStringView key, void* out, std::size_t size) const
{
    const int s = findSection(section);
    if (s < 0)
        return false;
    const int k = findKey(s, key);
    if (k < 0)
        return false;
    QStringView name, value;
    splitEntry(m_lines[std::size_t(k)].text, &name, &value);
    // The value is decoded with any quotes still on it, so quoted hex fails the length check: 2
    // bytes need 6 characters, and quotes make 8.
    return DecodeProfileStruct(value, out, size);
}

std::vector<std::pair<QString, QString>> ProfileFile::readSection(QStringView section) const
{
    std::vector<std::pair<QString, QString>> out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        QStringView k, v;
        // Entries without a name and lines starting with ';' are left out. Equal keys are all
        // returned, in file order, so the caller decides which one counts.
        if (splitEntry(m_lines[std::size_t(i)].text, &k, &v) && !k.isEmpty() && k.front() != u';')
            out.emplace_back(k.toString(), stripQuotes(v));
    }
    return out;
}

// A section that occurs twice is listed twice, though readSection gives its first occurrence both
// times.
QStringList ProfileFile::sectionNames() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        const QStringView name = sectionName(line.text);
        if (!name.isNull())
            names << name.toString();
    }
    return names;
}

// at may run from 0 to the number of lines. Every line index at or after it shifts by one, so
// indices found earlier must not be reused.
void ProfileFile::insertLine(int at, const QString& text)
{
    // The line before the new one must end, or the two would run together.
    if (at > 0 && m_lines[std::size_t(at - 1)].eol.isEmpty()) {
        Line& before = m_lines[std::size_t(at - 1)];
        before.eol = newLineEnding();
        // Its own bytes stay; only the line end is added.
        Line end;
        end.eol = before.eol;
        // toBytes encodes a dirty line together with its new eol, but writes a clean one from raw,
        // so there the line end must be added in the file's encoding.
        if (!before.dirty)
            before.raw += encodeLine(end);
    }
    Line line;
    line.text = text;
    line.eol = newLineEnding();
    // Lets encodeLine try the one-byte form for a line added to a Latin-1 file.
    line.latin1 = m_encoding == TextEncoding::Latin1;
    m_lines.insert(m_lines.begin() + at, std::move(line));
}

namespace {

bool hasLineBreak(QStringView s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

bool isBlankOrQuote(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'"' || c == u'\'';
}

}  // namespace

// Returns the reason for refusing, or an empty text. Each refused character would make the line
// read back differently: key "a=b" with value 1 would be stored as "a=b=1" and read as key "a"
// with value "b=1".
QString ProfileFile::writeRefusal(QStringView section, QStringView key, QStringView value)
{
    if (hasLineBreak(section))
        return QStringLiteral("A section name cannot hold a line break");
    if (section.contains(u']'))
        return QStringLiteral("A section name cannot hold ']': %1").arg(section);
    if (hasLineBreak(key))
        return QStringLiteral("A key cannot hold a line break");
    if (key.contains(u'='))
        return QStringLiteral("A key cannot hold '=': %1").arg(key);
    // Checked after trimming, because sectionName also skips leading blanks and would take such an
    // entry for a header.
    if (trimmed(key).startsWith(u'['))
        return QStringLiteral("A key cannot start with '[': %1").arg(key);
    if (hasLineBreak(value))
        return QStringLiteral("The value of %1 cannot hold a line break").arg(key);
    return {};
}

bool ProfileFile::writeString(QStringView section, QStringView key, const QString& value)
{
    // Also clears the error of an earlier call when the write is allowed. A refused write changes
    // no line.
    m_error = writeRefusal(section, key, value);
    if (!m_error.isEmpty())
        return false;
    m_modified = true;
    // The reader strips blanks and one pair of quotes around a value.
    const bool quote = m_quoting == ValueQuoting::EdgeBlanks && !value.isEmpty() &&
                       (isBlankOrQuote(value.front()) || isBlankOrQuote(value.back()));
    // With EdgeBlanks a value of one blank and x is stored in quotes and comes back whole. A value
    // that already has quotes gets a second pair, of which the reader removes one. With AsGiven
    // the reader strips such edges.
    const QString stored = quote ? u'"' + value + u'"' : value;
    const int s = findSection(section);
    const QString entry = trimmed(key).toString() + u'=' + stored;
    if (s < 0) {
        insertLine(int(m_lines.size()), u'[' + trimmed(section).toString() + u']');
        insertLine(int(m_lines.size()), entry);
        return true;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        // Keep the key as it is spelt in the file.
        Line& line = m_lines[std::size_t(k)];
        QStringView name, old;
        splitEntry(line.text, &name, &old);
        // The name is copied out before the assignment replaces the text it points into. Blanks
        // around '=' are not kept: "a = 1" becomes "a=2".
        line.text = name.toString() + u'=' + stored;
        line.dirty = true;
        return true;
    }
    // After the section's last non-blank line, so blank separators stay below.
    int at = sectionEnd(s);
    // With the header at 4, a key at 5, a blank line at 6 and the next header at 7, at goes from 7
    // to 6. It stops at s + 1, so the entry cannot land above its header.
    while (at > s + 1 && trimmed(m_lines[std::size_t(at - 1)].text).isEmpty())
        --at;
    insertLine(at, entry);
    return true;
}

bool ProfileFile::writeStrings(QStringView section, const std::vector<std::pair<QString, QString>>& entries)
{
    // The keys of the section found once, as findKey finds them: regardless
    // of letter case, the first of a name. Keys not in it go, in order,
    // where writeString would put each: after the section's last non-blank line.
    int s = findSection(section);
    // Line numbers here are at least 1, since they follow a header, so negative values are free to
    // mark entries that are not in the file yet.
    QHash<QString, int> lines;  // folded name: line, or -1 - index into added
    std::vector<QString> added;
    lines.reserve(qsizetype(entries.size()));
    if (s >= 0) {
        const int end = sectionEnd(s);
        lines.reserve(qsizetype(entries.size()) + end - s);
        for (int i = s + 1; i < end; ++i) {
            QStringView k, v;
            if (splitEntry(m_lines[std::size_t(i)].text, &k, &v)) {
                QString folded = k.toString().toCaseFolded();
                if (!lines.contains(folded))
                    lines.insert(std::move(folded), i);
            }
        }
    }
    // A refused entry is skipped while the others are still applied; the last reason found is
    // reported and makes the call return false.
    QString refusal;
    for (const auto& [key, value] : entries) {
        if (const QString why = writeRefusal(section, key, value); !why.isEmpty()) {
            refusal = why;
            continue;
        }
        m_modified = true;
        const bool quote = m_quoting == ValueQuoting::EdgeBlanks && !value.isEmpty() &&
                           (isBlankOrQuote(value.front()) || isBlankOrQuote(value.back()));
        const QString stored = quote ? u'"' + value + u'"' : value;
        const QString folded = trimmed(key).toString().toCaseFolded();
        const auto found = lines.constFind(folded);
        if (found == lines.constEnd()) {
            // The first new entry is stored as -1 and the second as -2; -1 - (-2) gives back index
            // 1 when the same key comes again.
            lines.insert(folded, -1 - int(added.size()));
            added.push_back(trimmed(key).toString() + u'=' + stored);
        } else if (*found < 0) {
            QString& entry = added[std::size_t(-1 - *found)];
            // The last value given for a repeated key wins, under its first spelling. The first
            // '=' is the separator, as writeRefusal lets no key contain one.
            entry = entry.left(entry.indexOf(u'=') + 1) + stored;
        } else {
            // Keep the key as it is spelt in the file.
            Line& line = m_lines[std::size_t(*found)];
            QStringView name, old;
            splitEntry(line.text, &name, &old);
            line.text = name.toString() + u'=' + stored;
            line.dirty = true;
        }
    }
    // New lines go in after the loop, because inserting them earlier would shift the line numbers
    // held in the table. With nothing to add, a missing section is not created.
    if (!added.empty()) {
        m_lines.reserve(m_lines.size() + added.size() + 1);
        int at = int(m_lines.size());
        if (s < 0) {
            insertLine(at++, u'[' + trimmed(section).toString() + u']');
        } else {
            at = sectionEnd(s);
            while (at > s + 1 && trimmed(m_lines[std::size_t(at - 1)].text).isEmpty())
                --at;
        }
        for (const QString& entry : added)
            insertLine(at++, entry);
    }
    m_error = refusal;
    return refusal.isEmpty();
}

bool ProfileFile::writeInt(QStringView section, QStringView key, long long value)
{
    return writeString(section, key, QString::number(value));
}

// Hex digits are neither blanks nor quotes, so the text is stored bare under either quoting mode,
// as readStruct needs it.
bool ProfileFile::writeStruct(QStringView section, QStringView key, const void* data, std::size_t size)
{
    return writeString(section, key, EncodeProfileStruct(data, size));
}

// Removes the first match only, so a later line with the same key becomes the one lookups find.
// Without a match the file does not count as modified.
void ProfileFile::deleteKey(QStringView section, QStringView key)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    const int k = findKey(s, key);
    if (k < 0)
        return;
    m_lines.erase(m_lines.begin() + k);
    m_modified = true;
}

void ProfileFile::deleteSection(QStringView section)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    // Takes the header and everything up to the next one, comments and blank lines included.
    m_lines.erase(m_lines.begin() + s, m_lines.begin() + sectionEnd(s));
    m_modified = true;
}

// Gives text and line end in the file's encoding, without a byte-order mark; toBytes writes that
// once at the start.
QByteArray ProfileFile::encodeLine(const Line& line) const
{
    const QString text = line.text + line.eol;
    switch (m_encoding) {
    case TextEncoding::Utf16Le: {
        QByteArray out;
        out.reserve(text.size() * 2);
        for (const QChar c : text) {
            // Low byte first: U+20AC becomes AC 20.
            out += char(c.unicode() & 0xFF);
            out += char(c.unicode() >> 8);
        }
        return out;
    }
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8:
        break;
    case TextEncoding::Latin1:
        // A line of an 8-bit code page keeps its bytes, as long as they still
        // read as such (no valid UTF-8); otherwise the line is UTF-8.
        if (line.latin1) {
            bool fits = true;
            for (const QChar c : text)
                fits = fits && c.unicode() < 0x100;
            if (fits) {
                const QByteArray bytes = text.toLatin1();
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                (void)utf8(bytes);
                // A lone byte E9 is not valid UTF-8 and is kept. The two characters C3 A9 would be
                // read back as the single character E9, so they are written as UTF-8 instead.
                // Plain ASCII comes out the same either way.
                if (utf8.hasError())
                    return bytes;
            }
        }
        break;
    }
    return text.toUtf8();
}

// Without edits this gives back the loaded bytes exactly: the mark, the raw lines and the odd last
// byte, if there was one.
QByteArray ProfileFile::toBytes() const
{
    QByteArray out;
    if (m_encoding == TextEncoding::Utf16Le)
        out = QByteArray("\xFF\xFE", 2);
    else if (m_encoding == TextEncoding::Utf8Bom)
        out = QByteArray("\xEF\xBB\xBF", 3);
    for (const Line& line : m_lines)
        out += line.dirty ? encodeLine(line) : line.raw;
    return out + m_tail;
}

bool ProfileFile::save()
{
    return saveAs(m_path);
}

bool ProfileFile::saveAs(const QString& path)
{
    m_error.clear();
    if (path.isEmpty()) {
        m_error = QStringLiteral("No file name");
        return false;
    }
    QFileInfo existing(path);
    // A folder or other special file at the path is refused before anything is written.
    if (existing.exists() && !existing.isFile()) {
        m_error = QStringLiteral("Not a file: %1").arg(path);
        return false;
    }
    if (existing.exists() && !existing.isWritable()) {
        m_error = QStringLiteral("The file is read-only: %1").arg(path);
        return false;
    }
    // On failure the path and the modified mark stay as they were, so the object still counts as
    // unsaved and save can be tried again.
    if (!WriteFileAtomically(path, toBytes(), &m_error, m_fileMode))
        return false;
    m_path = path;
    m_modified = false;
    return true;
}

QString GetPrivateProfileString(QStringView section, QStringView key, const QString& def, const QString& path)
{
    ProfileFile file;
    // The result can be ignored: a failed load leaves no lines, so the lookup falls back to def.
    // The whole file is read on each call, so a caller with many keys does better with one
    // ProfileFile.
    file.load(path);
    return file.readString(section, key, def);
}

int GetPrivateProfileInt(QStringView section, QStringView key, int def, const QString& path)
{
    ProfileFile file;
    file.load(path);
    return file.readInt(section, key, def);
}

bool GetPrivateProfileStruct(QStringView section, QStringView key, void* out, std::size_t size,
                             const QString& path)
{
    ProfileFile file;
    file.load(path);
    return file.readStruct(section, key, out, size);
}

namespace {
template <typename Edit>
bool editFile(const QString& path, Edit edit, ValueQuoting quoting = ValueQuoting::AsGiven)
{
    // Held from load to save. Otherwise two threads could load the same content, and the later
    // save would drop the earlier one's key.
    std::lock_guard lock(fileWriteMutex());
    ProfileFile file(quoting);
    // Must stop here: after a failed load the lines are empty, and saving would replace the
    // existing file with the new entry alone.
    if (!file.load(path))
        return false;
    if (!edit(file))
        return false;
    return file.save();
}
}  // namespace

bool WritePrivateProfileString(QStringView section, QStringView key, const QString& value, const QString& path,
                               ValueQuoting quoting)
{
    return editFile(path, [&](ProfileFile& f) { return f.writeString(section, key, value); }, quoting);
}

bool WritePrivateProfileStruct(QStringView section, QStringView key, const void* data, std::size_t size,
                               const QString& path)
{
    return editFile(path, [&](ProfileFile& f) { return f.writeStruct(section, key, data, size); });
}

bool DeletePrivateProfileKey(QStringView section, QStringView key, const QString& path)
{
    // Reports success even when no such key exists, so the file is saved in that case too.
    return editFile(path, [&](ProfileFile& f) {
        f.deleteKey(section, key);
        return true;
    });
}

}  // namespace tl
