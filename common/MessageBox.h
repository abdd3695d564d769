// Message boxes through a replaceable sink: programs install the widget sink
// at start; tests install a recorder and answer for the user.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace tl {

// Buttons and icons, with the values the programs were written against.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageRequest {
    QString text;
    QString title;
    unsigned flags = MB_OK;
    QObject* owner = nullptr;  // the window the box belongs to, if any
};

using MessageSink = std::function<int(const MessageRequest&)>;

// Installs a sink and returns the previous one. Without a sink, boxes go to
// standard error and are answered with the safe choice (Cancel or No).
MessageSink SetMessageSink(MessageSink sink);
int ShowMessage(const QString& text, const QString& title = {}, unsigned flags = MB_OK, QObject* owner = nullptr);

// Records every box while it lives and answers with `answer`.
class MessageRecorder {
public:
    explicit MessageRecorder(int answer = IDOK);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<MessageRequest> shown;
    int answer;

private:
    MessageSink m_previous;
};

}  // namespace tl
