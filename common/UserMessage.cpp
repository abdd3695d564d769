#include "UserMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace tl {

namespace {
// A message posted from a worker is handed to the receiving thread through
// Qt's event queue, whose locks ThreadSanitizer cannot see (Qt is not built
// for it). Mark the hand-over on the event itself so the receiver's reads of
// what the poster wrote are ordered, and real races stay reported.
void handOver(QEvent* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#else
    (void)event;
#endif
}

void takeOver(QEvent* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#else
    (void)event;
#endif
}

void post(QObject* target, UserMessageEvent* event)
{
    handOver(event);
    QCoreApplication::postEvent(target, event);
}

std::mutex g_hookMutex;
UserMessageHook g_hook;

void notify(const QObject* target, unsigned message, std::uintptr_t w, std::intptr_t l, bool posted)
{
    UserMessageHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook(UserMessageRecord{target, message, w, l, posted});
}
}  // namespace

UserMessageEvent::UserMessageEvent(unsigned message_, std::uintptr_t wParam_, std::intptr_t lParam_, std::any data_)
    : QEvent(eventType()), message(message_), wParam(wParam_), lParam(lParam_), data(std::move(data_))
{
}

QEvent::Type UserMessageEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

UserMessageEvent* AsUserMessage(QEvent* event)
{
    if (!event)
        return nullptr;
    takeOver(event);
    if (event->type() == UserMessageEvent::eventType())
        return static_cast<UserMessageEvent*>(event);
    return nullptr;
}

bool PostUserMessageAny(QObject* target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::any data)
{
    if (!target)
        return false;
    notify(target, message, wParam, lParam, true);
    post(target, new UserMessageEvent(message, wParam, lParam, std::move(data)));
    return true;
}

bool PostUserMessage(QObject* target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return PostUserMessageAny(target, message, wParam, lParam, {});
}

std::intptr_t SendUserMessage(QObject* target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!target)
        return 0;
    notify(target, message, wParam, lParam, false);
    auto deliver = [=]() -> std::intptr_t {
        UserMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(target, &event);
        return event.result;
    };
    if (target->thread() == QThread::currentThread())
        return deliver();
    // Across threads nobody blocks: a thread waiting on another that may be
    // waiting on it is a deadlock.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool fromInterface = app && QThread::currentThread() == app->thread();
    if (fromInterface) {
#ifndef NDEBUG
        qWarning("user message 0x%x refused: a send from the interface thread to a worker", message);
        return 0;
#else
        qWarning("user message 0x%x from the interface thread to a worker is posted, not sent", message);
#endif
    } else {
        qWarning("user message 0x%x from a worker is posted, not sent", message);
    }
    post(target, new UserMessageEvent(message, wParam, lParam));
    return 0;
}

void SetUserMessageHook(UserMessageHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

bool UserMessageRecorder::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        received.push_back(UserMessageRecord{this, m->message, m->wParam, m->lParam, false});
        m->result = reply;
        return true;
    }
    return QObject::event(e);
}

}  // namespace tl
