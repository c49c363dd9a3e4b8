/*
 * Checks that exceptions thrown from a QObject's event handler and from slots wrapped by SafeSlot
 * stay out of Qt's loop. Each one is written as a trace status, prefixed with "event" or with the
 * slot's given name, and is read back through StatusCapture.
 */
#include "platform/gui/ExceptionSafe.h"
#include "platform/StatusSink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace korim {
namespace {

class ThrowingObject : public QObject {
protected:
    bool event(QEvent*) override { throw std::runtime_error("handler failed"); }
};

TEST(ExceptionSafe, AnEventHandlerThatThrowsEndsInTheTrace) {
    StatusCapture capture;
    ThrowingObject object;
    QEvent event(QEvent::User);
    // sendEvent reports false since the throwing handler never returns a result.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "event: handler failed"));
}

TEST(ExceptionSafe, SlotsTakeTheSignalsArgumentsOrNone) {
    StatusCapture capture;
    QTimer timer;
    int withArgs = 0;
    int withoutArgs = 0;
    // objectNameChanged passes the new name; SafeSlot accepts a lambda taking it or one taking
    // nothing.
    QObject::connect(&timer, &QObject::objectNameChanged,
                     SafeSlot("named", [&](const QString& name) { withArgs = name.size(); }));
    QObject::connect(&timer, &QObject::objectNameChanged, SafeSlot("plain", [&] {
        ++withoutArgs;
        throw std::logic_error("slot failed");
    }));
    timer.setObjectName(QStringLiteral("tmrMINI"));
    // "tmrMINI" has 7 characters.
    EXPECT_EQ(withArgs, 7);
    EXPECT_EQ(withoutArgs, 1);
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "plain: slot failed"));
}

} // namespace
} // namespace korim
