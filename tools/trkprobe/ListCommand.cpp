// trkprobe list: the recording list's rows for a card (or a folder holding a
// copy of one) or for single recordings, one JSON line a row, made by the
// same code that fills the player's list window.
#include "tools/trkprobe/Probe.h"

#include "player/shell/RecordingRows.h"

#include <QFileInfo>

#include <cstdio>
#include <string>

namespace tl::trkprobe {

namespace {

void appendJsonString(std::string& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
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
    out += '"';
}

void appendRows(std::string& out, const char* tab, const std::vector<RecordingRow>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RecordingRow& r = rows[i];
        out += "{\"tab\":\"";
        out += tab;
        out += "\",\"row\":";
        out += std::to_string(i);
        out += ",\"name\":";
        appendJsonString(out, r.path.mid(r.path.lastIndexOf(u'/') + 1));
        out += ",\"text\":";
        appendJsonString(out, r.text);
        out += ",\"key\":";
        appendJsonString(out, r.sortKey);
        if (r.headerTime)
            out += ",\"headerTime\":true";
        out += "}\n";
    }
}

}  // namespace

std::string ListOutput(const QStringList& args, int* exitCode)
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
            return {};
        }
    }
    if (inputs.isEmpty()) {
        *exitCode = 2;
        return {};
    }

    std::string out;
    std::size_t rows = 0;
    if (inputs.size() == 1 && QFileInfo(inputs[0]).isDir()) {
        CardRecordings lists = BuildRecordingLists(inputs[0]);
        const auto normal = MakeRecordingRows(lists.normal, options);
        const auto event = MakeRecordingRows(lists.event, options);
        out.reserve((normal.size() + event.size()) * 128);
        appendRows(out, "NORMAL", normal);
        appendRows(out, "EVENT", event);
        rows = normal.size() + event.size();
    } else {
        const auto files = MakeRecordingRows(inputs, options);
        appendRows(out, "FILELIST", files);
        rows = files.size();
    }
    *exitCode = rows == 0 ? 1 : 0;
    return out;
}

CommandResult RunList(const QStringList& args)
{
    CommandResult result;
    const std::string out = ListOutput(args, &result.exitCode);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (result.exitCode == 1)
        std::fprintf(stderr, "trkprobe list: no recordings\n");
    return result;
}

}  // namespace tl::trkprobe
