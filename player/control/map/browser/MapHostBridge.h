// The object the map page reaches through the web channel (as "host"). It
// offers the page one call and nothing else.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace tl {

class MapHostBridge : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString&)>;
    explicit MapHostBridge(Handler handler, QObject* parent = nullptr)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

    Q_INVOKABLE void CallHostFunc(const QString& name)
    {
        if (m_handler)
            m_handler(name);
    }

private:
    Handler m_handler;
};

}  // namespace tl
