// trkprobe list: the recording list's rows for a card (or a folder holding a
// copy of one) or for single recordings, one JSON line a row, made by the
// same code that fills the player's list window.
#include "tools/trkprobe/Probe.h"

#include "player/shell/RecordingRows.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

namespace tl::trkprobe {

namespace {

// Where the rows go: a string, or stdout in blocks so that a card's worth of
// rows is never held whole.
class RowSink {
public:
    explicit RowSink(std::FILE* file = nullptr) : m_file(file) {}
    std::string& text() { return m_out; }
    void rowDone()
    {
        if (m_file && m_out.size() >= kBlock) {
            std::fwrite(m_out.data(), 1, m_out.size(), m_file);
            m_out.clear();
        }
    }
    void finish()
    {
        if (m_file && !m_out.empty())
            std::fwrite(m_out.data(), 1, m_out.size(), m_file);
        if (m_file)
            m_out.clear();
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::FILE* m_file;
    std::string m_out;
};

void appendRows(RowSink& sink, const char* tab, const std::vector<RecordingRow>& rows)
{
    std::string& out = sink.text();
    char number[24];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RecordingRow& r = rows[i];
        out += "{\"tab\":\"";
        out += tab;
        out += "\",\"row\":";
        const auto written = std::to_chars(number, number + sizeof number, i);
        out.append(number, written.ptr);
        out += ",\"name\":";
        AppendJsonString(out, QStringView(r.path).mid(r.path.lastIndexOf(u'/') + 1));
        out += ",\"text\":";
        AppendJsonString(out, r.text);
        out += ",\"key\":";
        AppendJsonString(out, r.sortKey);
        if (r.headerTime)
            out += ",\"headerTime\":true";
        out += "}\n";
        sink.rowDone();
    }
}

// The rows of args into sink; exitCode as RunList returns it.
void WriteList(const QStringList& args, RowSink& sink, int* exitCode)
{
    RowOptions options;
    QStringList inputs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--date-format") && i + 1 < args.size()) {
            options.dateFormat = args[++i].toInt();
        } else if (args[i] == QLatin1String("--display-time") && i + 1 < args.size()) {
            options.displayTime = args[++i].toInt();
        } else if (!args[i].startsWith(QLatin1String("--"))) {
            inputs.append(args[i]);
        } else {
            *exitCode = 2;
            return;
        }
    }
    if (inputs.isEmpty()) {
        *exitCode = 2;
        return;
    }

    std::size_t rows = 0;
    if (inputs.size() == 1 && QFileInfo(inputs[0]).isDir()) {
        CardRecordings lists = BuildRecordingLists(inputs[0]);
        const auto normal = MakeRecordingRows(lists.normal, options);
        const auto event = MakeRecordingRows(lists.event, options);
        appendRows(sink, "NORMAL", normal);
        appendRows(sink, "EVENT", event);
        rows = normal.size() + event.size();
        for (const QString& name : lists.leftOut)
            std::fprintf(stderr, "trkprobe list: %s left out: its name is not valid UTF-8\n", qUtf8Printable(name));
    } else {
        const auto files = MakeRecordingRows(inputs, options);
        appendRows(sink, "FILELIST", files);
        rows = files.size();
    }
    sink.finish();
    *exitCode = rows == 0 ? 1 : 0;
}

}  // namespace

static void appendEscaped(std::string& out, char c)
{
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
}

void AppendJsonString(std::string& out, QStringView text)
{
    out += '"';
    // Names and row texts are ASCII nearly always: no UTF-8 copy for them.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    const bool plain = ascii && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c != u'"' && c != u'\\';
    });
    if (plain) {
        // Nothing to escape: the characters go as they are, in one piece.
        const std::size_t at = out.size();
        out.resize(at + std::size_t(text.size()));
        char* to = out.data() + at;
        for (const QChar c : text)
            *to++ = char(c.unicode());
    } else if (ascii) {
        for (const QChar c : text)
            appendEscaped(out, char(c.unicode()));
    } else {
        const QByteArray utf8 = text.toUtf8();
        for (const char c : utf8)
            appendEscaped(out, c);
    }
    out += '"';
}

std::string ListOutput(const QStringList& args, int* exitCode)
{
    RowSink sink;
    WriteList(args, sink, exitCode);
    return std::move(sink.text());
}

CommandResult RunList(const QStringList& args)
{
    CommandResult result;
    RowSink sink(stdout);
    WriteList(args, sink, &result.exitCode);
    if (result.exitCode == 1)
        std::fprintf(stderr, "trkprobe list: no recordings\n");
    return result;
}

}  // namespace tl::trkprobe
