#include "platform/core/deferredwork.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace kiv {
namespace {
using namespace Qt::StringLiterals;

// Deferred calls posted before a hold, during it and under a nested one: none runs while a hold is
// up (the event loop turns inside it as a waiting statement's window does), the last hold's end
// posts them again in their order, and a call whose context went meanwhile is dropped.
TEST(DeferredWork, callsWaitForTheLastHoldAndThenRunInTheirOrder)
{
    QStringList log;
    QObject context;
    auto doomed = std::make_unique<QObject>();
    const auto call = [&](const QString &name) {
        return [&log, name] { log.append(name + (deferredWorkHeld() ? u" (held)"_s : QString())); };
    };
    postDeferredCall(&context, call(u"before"_s));
    std::optional<DeferredWorkHold> outer(std::in_place);
    EXPECT_TRUE(deferredWorkHeld());
    postDeferredCall(&context, call(u"during"_s));
    postDeferredCall(doomed.get(), call(u"doomed"_s));
    QCoreApplication::sendPostedEvents();
    {
        const DeferredWorkHold inner;
        postDeferredCall(&context, call(u"nested"_s));
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_TRUE(deferredWorkHeld()) << "the inner hold's end released the work";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log, QStringList()) << log.join(u", "_s).toStdString();
    doomed.reset();
    outer.reset();
    EXPECT_FALSE(deferredWorkHeld());
    postDeferredCall(&context, call(u"after"_s));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.join(u", "_s).toStdString(), "before, during, nested, after");
}

} // namespace
} // namespace kiv
