#include "Profile.h"

#include "Text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <mutex>

namespace tl {

namespace {

QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r'))
        --e;
    return s.mid(b, e - b);
}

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
    const qsizetype close = t.indexOf(u']');
    const QStringView inner = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    QStringView name = trimmed(inner);
    return name.isNull() ? QStringView(u"") : name;
}

// Splits a "key=value" line. Returns false for lines without '='.
bool splitEntry(QStringView line, QStringView* key, QStringView* value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = trimmed(line.left(eq));
    *value = trimmed(line.mid(eq + 1));
    return true;
}

QString stripQuotes(QStringView value)
{
    if (value.size() > 1 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2).toString();
    return value.toString();
}

// Serialises read-modify-write of one file by the one-call functions, so two
// threads writing keys of the same file do not lose each other's change.
std::mutex& fileWriteMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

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
    if (std::size_t(text.size()) != (size + 1) * 2)
        return false;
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
    if (size)
        std::memcpy(out, bytes.data(), size);
    return true;
}

bool ProfileFile::load(const QString& path)
{
    m_path = path;
    m_error.clear();
    m_modified = false;
    QFile file(path);
    if (!file.exists()) {
        loadBytes({});
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        loadBytes({});
        return false;
    }
    loadBytes(file.readAll());
    return true;
}

void ProfileFile::loadBytes(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        m_encoding = TextEncoding::Utf16Le;
        QStringDecoder decode(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        text = decode(QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = TextEncoding::Utf8Bom;
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    } else {
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decode(bytes);
        if (decode.hasError()) {
            // An 8-bit file in some code page: keep its bytes as they are.
            m_encoding = TextEncoding::Latin1;
            text = QString::fromLatin1(bytes);
        } else {
            m_encoding = TextEncoding::Utf8;
        }
    }

    m_lines.clear();
    m_eol.clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        qsizetype eolLen = 1;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            eolLen = 2;
        Line line{text.mid(start, i - start), text.mid(i, eolLen)};
        if (m_eol.isEmpty())
            m_eol = line.eol;
        m_lines.push_back(std::move(line));
        i += eolLen - 1;
        start = i + 1;
    }
    if (start < n)
        m_lines.push_back(Line{text.mid(start), QString()});
    if (m_eol.isEmpty())
        m_eol = QStringLiteral("\r\n");
}

QString ProfileFile::newLineEnding() const
{
    return m_eol;
}

int ProfileFile::findSection(QStringView section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const QStringView name = sectionName(m_lines[i].text);
        if (!name.isNull() && sameName(name, section))
            return int(i);
    }
    return -1;
}

int ProfileFile::sectionEnd(int headerLine) const
{
    std::size_t i = std::size_t(headerLine) + 1;
    while (i < m_lines.size() && sectionName(m_lines[i].text).isNull())
        ++i;
    return int(i);
}

int ProfileFile::findKey(int headerLine, QStringView key) const
{
    const int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        QStringView k, v;
        if (splitEntry(m_lines[std::size_t(i)].text, &k, &v) && sameName(k, key))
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
        if (splitEntry(m_lines[std::size_t(i)].text, &k, &v) && !k.isEmpty() && k.front() != u';')
            out.emplace_back(k.toString(), stripQuotes(v));
    }
    return out;
}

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

void ProfileFile::insertLine(int at, const QString& text)
{
    // The line before the new one must end, or the two would run together.
    if (at > 0 && m_lines[std::size_t(at - 1)].eol.isEmpty())
        m_lines[std::size_t(at - 1)].eol = newLineEnding();
    m_lines.insert(m_lines.begin() + at, Line{text, newLineEnding()});
}

void ProfileFile::writeString(QStringView section, QStringView key, const QString& value)
{
    m_modified = true;
    const int s = findSection(section);
    const QString entry = key.toString() + u'=' + value;
    if (s < 0) {
        insertLine(int(m_lines.size()), u'[' + section.toString() + u']');
        insertLine(int(m_lines.size()), entry);
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        // Keep the key as it is spelt in the file.
        QStringView name, old;
        splitEntry(m_lines[std::size_t(k)].text, &name, &old);
        m_lines[std::size_t(k)].text = name.toString() + u'=' + value;
        return;
    }
    // After the section's last non-blank line, so blank separators stay below.
    int at = sectionEnd(s);
    while (at > s + 1 && trimmed(m_lines[std::size_t(at - 1)].text).isEmpty())
        --at;
    insertLine(at, entry);
}

void ProfileFile::writeInt(QStringView section, QStringView key, long long value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeStruct(QStringView section, QStringView key, const void* data, std::size_t size)
{
    writeString(section, key, EncodeProfileStruct(data, size));
}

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
    m_lines.erase(m_lines.begin() + s, m_lines.begin() + sectionEnd(s));
    m_modified = true;
}

QByteArray ProfileFile::toBytes() const
{
    QString text;
    for (const Line& line : m_lines) {
        text += line.text;
        text += line.eol;
    }
    switch (m_encoding) {
    case TextEncoding::Utf16Le: {
        QStringEncoder encode(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
        return QByteArray("\xFF\xFE", 2) + QByteArray(encode(text));
    }
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    case TextEncoding::Latin1: {
        // Lines we did not touch go back byte for byte; characters beyond
        // Latin-1 in new values are written as UTF-8.
        QByteArray out;
        for (const QChar c : std::as_const(text)) {
            if (c.unicode() < 0x100)
                out += char(c.unicode());
            else
                out += QString(c).toUtf8();
        }
        return out;
    }
    case TextEncoding::Utf8:
        break;
    }
    return text.toUtf8();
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
    if (existing.exists() && !existing.isFile()) {
        m_error = QStringLiteral("Not a file: %1").arg(path);
        return false;
    }
    if (existing.exists() && !existing.isWritable()) {
        m_error = QStringLiteral("The file is read-only: %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    m_path = path;
    m_modified = false;
    return true;
}

QString GetPrivateProfileString(QStringView section, QStringView key, const QString& def, const QString& path)
{
    ProfileFile file;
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
bool editFile(const QString& path, Edit edit)
{
    std::lock_guard lock(fileWriteMutex());
    ProfileFile file;
    if (!file.load(path))
        return false;
    edit(file);
    return file.save();
}
}  // namespace

bool WritePrivateProfileString(QStringView section, QStringView key, const QString& value, const QString& path)
{
    return editFile(path, [&](ProfileFile& f) { f.writeString(section, key, value); });
}

bool WritePrivateProfileStruct(QStringView section, QStringView key, const void* data, std::size_t size,
                               const QString& path)
{
    return editFile(path, [&](ProfileFile& f) { f.writeStruct(section, key, data, size); });
}

bool DeletePrivateProfileKey(QStringView section, QStringView key, const QString& path)
{
    return editFile(path, [&](ProfileFile& f) { f.deleteKey(section, key); });
}

}  // namespace tl
