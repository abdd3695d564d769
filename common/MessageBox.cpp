/*
 * Passes each message box to one process-wide sink, or prints it to standard error and takes the
 * answer from its button flags when none is installed.
 */
#include "MessageBox.h"

#include <cstdio>
#include <mutex>

namespace tl {

namespace {
std::mutex g_mutex;
MessageSink g_sink;

int defaultAnswer(unsigned flags)
{
    // Masks off the icon bits: 0x34, a yes/no box with a warning icon, leaves 0x4 and so IDNO.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}
}  // namespace

MessageSink SetMessageSink(MessageSink sink)
{
    std::lock_guard lock(g_mutex);
    std::swap(g_sink, sink);
    return sink;
}

int ShowMessage(const QString& text, const QString& title, unsigned flags, QObject* owner)
{
    MessageSink sink;
    {
        // Copied under the lock but called after it is released, so a sink may show another
        // message without deadlock.
        std::lock_guard lock(g_mutex);
        sink = g_sink;
    }
    if (sink)
        return sink(MessageRequest{text, title, flags, owner});
    std::fprintf(stderr, "%s%s%s\n", qPrintable(title), title.isEmpty() ? "" : ": ", qPrintable(text));
    return defaultAnswer(flags);
}

MessageRecorder::MessageRecorder(int answer_) : answer(answer_)
{
    m_previous = SetMessageSink([this](const MessageRequest& request) {
        shown.push_back(request);
        return answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageSink(std::move(m_previous));
}

}  // namespace tl
