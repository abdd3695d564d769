#include "UserMessage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace tl {

namespace {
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

UserMessageEvent::UserMessageEvent(unsigned message_, std::uintptr_t wParam_, std::intptr_t lParam_)
    : QEvent(eventType()), message(message_), wParam(wParam_), lParam(lParam_)
{
}

QEvent::Type UserMessageEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

UserMessageEvent* AsUserMessage(QEvent* event)
{
    if (event && event->type() == UserMessageEvent::eventType())
        return static_cast<UserMessageEvent*>(event);
    return nullptr;
}

bool PostUserMessage(QObject* target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!target)
        return false;
    notify(target, message, wParam, lParam, true);
    QCoreApplication::postEvent(target, new UserMessageEvent(message, wParam, lParam));
    return true;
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
    // From another thread: run on the receiver's thread and wait, as a
    // synchronous send between threads does.
    std::intptr_t result = 0;
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target, [&] { if (guard) result = deliver(); }, Qt::BlockingQueuedConnection);
    return result;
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
