#include "platform/sql/sqlcancelrequest.h"
#include "sqltesting.h"
#include "support/testenv.h"

#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace kiv {
namespace {

TEST(SqlCancelRequest, aSentRequestIsAnsweredAndItsThreadEndsWithIt)
{
    const kivtest::Watchdog watchdog;
    const kivtest::ThreadWatch threads;
    bool called = false;
    {
        const std::shared_ptr<SqlCancelRequest> request
            = SqlCancelRequest::start([&called] { called = true; });
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->awaitSent(kivtest::kHangLimit));
        EXPECT_TRUE(called);
        EXPECT_TRUE(request->isSent());
    }
    EXPECT_EQ(threads.addedSettled(), 0);
}

// A send that waits on a server that does not answer holds up nobody, and what it owns lives
// until it returns, however long after the request was dropped.
TEST(SqlCancelRequest, aSendThatDoesNotReturnHoldsUpNobodyAndOwnsWhatItUses)
{
    const kivtest::Watchdog watchdog;
    std::promise<void> answer;
    std::promise<void> freed;
    struct Handle
    {
        std::promise<void> &freed;
        ~Handle() { freed.set_value(); }
    };
    auto handle = std::shared_ptr<Handle>(new Handle {freed});
    const std::weak_ptr<Handle> watched = handle;
    std::shared_ptr<SqlCancelRequest> request = SqlCancelRequest::start(
        [handle = std::move(handle), answered = answer.get_future().share()] { answered.wait(); });
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->isSent());
    EXPECT_FALSE(request->awaitSent(std::chrono::milliseconds(0)));
    // Dropped without waiting for the send: the watchdog ends the case if it waited.
    request.reset();
    EXPECT_FALSE(watched.expired()) << "the send still owns its handle";
    answer.set_value();
    // Once the send returns, what it owned is freed: nothing stays behind.
    freed.get_future().wait();
}

} // namespace
} // namespace kiv
