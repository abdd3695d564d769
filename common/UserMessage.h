// Numbered user messages between windows and workers, and their delivery.
//
// A message is (number, wParam, lParam) and, when it carries data, a value
// copied into the event (a small struct), never a pointer into an object that
// may change or go away before a queued message arrives. Post queues it on the
// receiver's thread; send delivers it at once on the receiver's own thread
// and returns the handler's result. Across threads nobody waits: a worker's
// send to the interface thread is posted (result 0), and a send from the
// interface thread to a worker is refused in debug builds (posted in release
// builds), with a log line either way. A receiver handles them in its
// event() override:
//
//     bool event(QEvent* e) override {
//         if (auto* m = tl::AsUserMessage(e)) { m->result = onMessage(*m); return true; }
//         return QWidget::event(e);
//     }
//
// Several numbers are used twice by different windows; a number means
// something only together with its receiver.
#pragma once

#include <QEvent>
#include <QObject>

#include <any>
#include <cstdint>
#include <functional>
#include <vector>

namespace tl {

namespace msg {
inline constexpr unsigned WM_USER = 0x400;
inline constexpr unsigned WM_USER_SOCKET_SELECT = 0x402;
inline constexpr unsigned WM_USER_CONTROL_SOCKET = 0x403;
inline constexpr unsigned WM_USER_LISTEN_SOCKET = 0x404;
inline constexpr unsigned WM_USER_DATA_SOCKET = 0x405;
inline constexpr unsigned WM_USER_START_UPLOAD = 0x40A;
inline constexpr unsigned WM_USER_SET_LAYOUT = 0x464;
inline constexpr unsigned WM_USER_PANE_SKIP = 0x465;
inline constexpr unsigned WM_USER_OPEN_LISTED_FILE = 0x466;
inline constexpr unsigned WM_USER_OPEN_FOLDER = 0x467;
inline constexpr unsigned WM_USER_FRAME_CHANGED = 0x469;
inline constexpr unsigned WM_USER_TIMEBAR_DBLCLK = 0x46A;
inline constexpr unsigned WM_USER_DATA_CHANGED = 0x46B;
inline constexpr unsigned WM_USER_PLAY_OPTION = 0x46D;
inline constexpr unsigned WM_USER_SENSOR_FRAME = 0x46E;
inline constexpr unsigned WM_USER_CAMERA_POSITION = 0x46F;
inline constexpr unsigned WM_USER_VIEWER_SETTING = 0x470;
inline constexpr unsigned WM_USER_PANES_REDRAW = 0x472;
inline constexpr unsigned WM_USER_SPEED_PICK = 0x475;
inline constexpr unsigned WM_USER_SHELL_CHANGE = 0x478;
inline constexpr unsigned WM_USER_EDA_LOAD = 0x479;
inline constexpr unsigned WM_USER_EDA_ANALYZED = 0x47A;
inline constexpr unsigned WM_USER_EDA_GRAPH_CURSOR = 0x47B;
inline constexpr unsigned WM_USER_DROPLIST_SELECT = 0x484;
inline constexpr unsigned WM_USER_PROGRESS_POS = 0x48C;
inline constexpr unsigned WM_USER_SLIDER_KEY = 0x496;
inline constexpr unsigned WM_USER_SLIDER_DOWN = 0x497;
inline constexpr unsigned WM_USER_SLIDER_MOVE = 0x498;
inline constexpr unsigned WM_USER_CALENDAR_DAY = 0x4C8;
inline constexpr unsigned WM_USER_CALENDAR_MONTH = 0x4C9;
inline constexpr unsigned WM_USER_CONFIGURATOR = 0x4CA;
inline constexpr unsigned WM_USER_CALENDAR_GOTO = 0x4CB;
inline constexpr unsigned WM_USER_OPEN_FILE = 0x4CC;
inline constexpr unsigned WM_USER_PANE_CAPTURE = 0x4CD;
inline constexpr unsigned WM_USER_CALENDAR_FILTER = 0x4CE;
inline constexpr unsigned WM_USER_RECBAR_HOUR = 0x4D2;
inline constexpr unsigned WM_USER_RECBAR_MINUTE = 0x4D3;
inline constexpr unsigned WM_USER_LANGUAGE_CHANGED = 0x52C;
inline constexpr unsigned WM_USER_WINDOW_LAYOUT = 0x52F;
inline constexpr unsigned WM_USER_SEARCH_DONE = 0x598;
inline constexpr unsigned WM_USER_EDA_LOAD_DONE = 0x720;
inline constexpr unsigned WM_USER_EDA_LOAD_PROGRESS = 0x721;
inline constexpr unsigned WM_USER_FORMAT_COMPLETE = 0x798;
inline constexpr unsigned WM_USER_FORMAT_RESULT = 0x799;
inline constexpr unsigned WM_USER_MAP_CLEAR_ROUTE = 0x799;
inline constexpr unsigned WM_USER_FORMAT_ABORT = 0x79A;
inline constexpr unsigned WM_USER_MAP_DRAW_ROUTE = 0x79A;
inline constexpr unsigned WM_USER_BACKUP_RESULT = 0x79B;
inline constexpr unsigned WM_USER_FORMAT_SHOWWAIT = 0x79B;
inline constexpr unsigned WM_USER_SAVEAVI_RESULT = 0x7B6;
inline constexpr unsigned WM_USER_SAVEJPG_RESULT = 0x7C0;
inline constexpr unsigned WM_USER_PLAYBACK_CONTINUE = 0x7C1;
inline constexpr unsigned WM_USER_SLIDEBAR_MOVE = 0x7E8;
inline constexpr unsigned WM_USER_SLIDEBAR_UP = 0x7E9;
inline constexpr unsigned WM_USER_SLIDEBAR_DOWN = 0x7EA;
inline constexpr unsigned WM_USER_EXPORTMETA_RESULT = 0x810;
inline constexpr unsigned WM_USER_CHECKBOX_CHANGED = 0x84C;
}  // namespace msg

class UserMessageEvent : public QEvent {
public:
    UserMessageEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::any data = {});
    static QEvent::Type eventType();

    // The value the message carries, or null when it carries no T.
    template <typename T>
    const T* Data() const
    {
        return std::any_cast<T>(&data);
    }

    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::any data;  // a copy owned by the event
    std::intptr_t result = 0;
};

// The message an event carries, or null when it is no user message.
UserMessageEvent* AsUserMessage(QEvent* event);

// Queues the message for the receiver. False when there is no receiver.
bool PostUserMessage(QObject* target, unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Queues the message with a copy of value in the event (UserMessageEvent::Data<T>).
template <typename T>
bool PostUserMessageData(QObject* target, unsigned message, T value, std::uintptr_t wParam = 0,
                         std::intptr_t lParam = 0);
bool PostUserMessageAny(QObject* target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                        std::any data);
// Delivers the message now and returns the handler's result (0 when nobody
// handled it or there is no receiver).
std::intptr_t SendUserMessage(QObject* target, unsigned message, std::uintptr_t wParam = 0,
                              std::intptr_t lParam = 0);

template <typename T>
bool PostUserMessageData(QObject* target, unsigned message, T value, std::uintptr_t wParam, std::intptr_t lParam)
{
    return PostUserMessageAny(target, message, wParam, lParam, std::any(std::move(value)));
}

// Sees every message posted or sent through the functions above (tests).
struct UserMessageRecord {
    const QObject* target;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool posted;
};
using UserMessageHook = std::function<void(const UserMessageRecord&)>;
void SetUserMessageHook(UserMessageHook hook);

// A receiver that keeps what it was given, for tests and simple owners.
class UserMessageRecorder : public QObject {
public:
    using QObject::QObject;
    std::vector<UserMessageRecord> received;
    std::intptr_t reply = 0;

protected:
    bool event(QEvent* e) override;
};

}  // namespace tl
