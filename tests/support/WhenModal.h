// Acts on the next visible modal dialog (not one named notNamed) of a widget
// test: polls from a timer, as a modal run starts its own event loop, and
// fails the test when none shows within two seconds.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tl::test {

inline void WhenModal(std::function<void(QDialog*)> act, const QString& notNamed = {})
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, notNamed, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (dialog && dialog->objectName() != notNamed && dialog->isVisible() && dialog->isModal()) {
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        }
        if (++*tries > 400) {
            timer->stop();
            timer->deleteLater();
            QStringList seen;
            for (QWidget* w : QApplication::topLevelWidgets())
                seen << QStringLiteral("%1:%2:%3").arg(w->objectName()).arg(w->isVisible()).arg(w->isModal());
            ADD_FAILURE() << "no dialog showed: " << qPrintable(seen.join(' '));
        }
    });
    timer->start();
}

}  // namespace tl::test
