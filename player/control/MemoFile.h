// The memo stored beside a backed-up recording: UTF-16LE text that begins
// with the byte-order mark FF FE and holds the title, CR LF, the memo text
// and a final CR LF. Reading and laying it out, as plain functions.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace tl {

struct MemoText {
    QString title;  // the text before the first line feed, without its CR
    QString body;   // from that line feed (inclusive) to the end
};

// The memo in a file's bytes. The mark is skipped only when it is there (a
// file without it is read as UTF-16LE from its first byte); a last odd byte
// is ignored; an empty or one-byte file is an empty memo.
MemoText ParseMemo(const QByteArray& bytes);

// One drawn line of the memo panel: its text and baseline.
struct MemoLine {
    QString text;
    int baseline = 0;
};

// Whether a text fits the panel's width. A leading part of a line must never
// be wider than a longer one (true of the font's advance widths), so that
// each line breaks after the longest leading part that fits (at least one
// character of a line that has one, so a narrow panel still moves on).
using MemoFits = std::function<bool(const QString&)>;

// The body's lines as the panel draws them, at baselines 20, 35, ..., 95:
// CR LF is put in front (so the line at 20 stays empty, under the title),
// lines are split at CR LF, each wraps where it does not fit, and whatever
// passes the sixth line is not drawn. Empty lines are left out of the list.
std::vector<MemoLine> MemoBodyLines(const QString& body, const MemoFits& fits);

}  // namespace tl
