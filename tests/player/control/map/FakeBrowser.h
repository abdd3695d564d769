// A map browser for tests: no engine, its page answers every call.
#pragma once

#include "player/control/map/MapBrowser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace tl::test {

// A browser without an engine: records its loads and answers every batch of
// page calls as a page whose functions all succeed.
class FakeBrowser : public MapBrowser {
public:
    FakeBrowser(QWidget* parent, Callbacks cb) : widget(new QWidget(parent)), callbacks(std::move(cb)) {}
    QWidget* Widget() override { return widget; }
    void Load(const QUrl& a) override
    {
        loads.push_back(a);
        address = a;
    }
    QUrl Address() const override { return address; }
    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        // The batch script ends with its calls as JSON: "...})([[name, [args]], ...])".
        const QString json = script.mid(script.lastIndexOf(QLatin1String("})(")) + 3).chopped(1);
        QVariantList results;
        for (const QJsonValue& call : QJsonDocument::fromJson(json.toUtf8()).array()) {
            calls << call.toArray()[0].toString();
            results << QVariant(QVariantList{true, QString(), QVariant()});
        }
        if (done)
            done(results);
    }

    QPointer<QWidget> widget;
    Callbacks callbacks;
    std::vector<QUrl> loads;
    QUrl address;
    QStringList calls;
};

}  // namespace tl::test
