// Rows read on a thread of their own and kept on the caller's: every value arrives, in order, on
// the caller's thread; a failure on either side ends both, and no thread outlives the relay.
#include "platform/core/exceptions.h"
#include "platform/sql/sqlrowpipe.h"
#include "support/testenv.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

constexpr std::size_t kColumns = 3;

// The values of row `n`: a number, a text that is Null in every third row and empty in every
// fifth, and one far longer than a batch in every thousandth.
std::vector<std::optional<std::string>> rowValues(int n)
{
    std::optional<std::string> text;
    if (n % 3 != 0)
        text = n % 5 == 0 ? std::string() : "строка " + std::to_string(n);
    std::string wide = n % 1000 == 999 ? std::string(100000, char('a' + n % 26)) : "x";
    return {std::to_string(n), text, wide};
}

void sendRow(SqlRowSink &sink, int n)
{
    const auto values = rowValues(n);
    std::vector<SqlValue> row;
    for (const auto &value : values)
        row.push_back(value ? SqlValue {value->data(), std::int64_t(value->size())} : SqlValue());
    sink.addRow(row);
}

// Keeps what it receives, and the threads it received it on; gives up at a row when asked to.
class KeepingSink : public SqlRowSink
{
public:
    explicit KeepingSink(int failAt = -1)
        : m_failAt(failAt)
    { }
    void beginRows(std::span<const SqlColumn>) override { ADD_FAILURE() << "rows described"; }
    void addRow(std::span<const SqlValue> values) override
    {
        threads.push_back(std::this_thread::get_id());
        if (int(rows.size()) == m_failAt)
            throw EConvertError(u"the sink gives up"_s);
        std::vector<std::optional<std::string>> row;
        for (const SqlValue &value : values)
            row.push_back(value.isNull() ? std::nullopt : std::optional(std::string(value.view())));
        rows.push_back(std::move(row));
    }

    std::vector<std::vector<std::optional<std::string>>> rows;
    std::vector<std::thread::id> threads;

private:
    int m_failAt;
};

void noInterrupt()
{
    ADD_FAILURE() << "interrupted";
}

TEST(SqlRowPipe, everyValueArrivesInOrderOnTheCallersThread)
{
    const kivtest::ThreadWatch threads;
    KeepingSink sink;
    std::thread::id readThread;
    SqlRowPipe::relay(
        kColumns,
        [&](SqlRowSink &pipe) {
            readThread = std::this_thread::get_id();
            for (int n = 0; n < 5000; ++n)
                sendRow(pipe, n);
        },
        sink, noInterrupt);
    ASSERT_EQ(sink.rows.size(), 5000u);
    for (int n = 0; n < 5000; ++n)
        ASSERT_EQ(sink.rows[std::size_t(n)], rowValues(n)) << "row " << n;
    for (const std::thread::id id : sink.threads)
        ASSERT_EQ(id, std::this_thread::get_id());
    EXPECT_NE(readThread, std::this_thread::get_id()) << "the reading side ran beside";
    EXPECT_EQ(threads.addedSettled(), 0);
}

// Far more rows than the pipe holds at once (about 200 batches of at most 256 rows through 64):
// every batch goes round three times, some after holding a long row. A batch not given back
// would stop the reading side for good; one handed out twice would mix rounds' values.
TEST(SqlRowPipe, batchesGoRoundManyTimesWithoutMixingValues)
{
    constexpr int kRows = 40000;
    KeepingSink sink;
    SqlRowPipe::relay(
        kColumns,
        [&](SqlRowSink &pipe) {
            for (int n = 0; n < kRows; ++n)
                sendRow(pipe, n);
        },
        sink, noInterrupt);
    ASSERT_EQ(sink.rows.size(), std::size_t(kRows));
    for (int n = 0; n < kRows; ++n)
        ASSERT_EQ(sink.rows[std::size_t(n)], rowValues(n)) << "row " << n;
}

TEST(SqlRowPipe, aFailedReadRaisesAfterTheRowsItDelivered)
{
    const kivtest::ThreadWatch threads;
    KeepingSink sink;
    try {
        SqlRowPipe::relay(
            kColumns,
            [&](SqlRowSink &pipe) {
                for (int n = 0; n < 1000; ++n)
                    sendRow(pipe, n);
                throw EConvertError(u"the connection broke"_s);
            },
            sink, noInterrupt);
        ADD_FAILURE() << "the failure was lost";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), u"the connection broke"_s);
    }
    ASSERT_EQ(sink.rows.size(), 1000u);
    EXPECT_EQ(sink.rows.back(), rowValues(999));
    EXPECT_EQ(threads.addedSettled(), 0);
}

// The reading side either waits on its source until interrupted, or feeds the pipe as fast as
// it can and is stopped by the pipe itself.
TEST(SqlRowPipe, aSinkThatGivesUpEndsTheRead)
{
    enum class Reader { WaitsForItsSource, FillsThePipe };
    const struct
    {
        const char *name;
        Reader reader;
    } cases[] = {
        {"a read waiting for its source", Reader::WaitsForItsSource},
        {"a read blocked on a full pipe", Reader::FillsThePipe},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const kivtest::ThreadWatch threads;
        std::mutex mutex;
        std::condition_variable woken;
        bool interrupted = false;
        bool readEnded = false;
        KeepingSink sink(100);
        const auto read = [&](SqlRowSink &pipe) {
            int n = 0;
            if (c.reader == Reader::FillsThePipe) {
                for (;;)
                    sendRow(pipe, n++);
            }
            for (; n < 300; ++n)
                sendRow(pipe, n);
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return interrupted; });
            readEnded = true;
            throw SqlRowPipe::Abandoned();
        };
        const auto interrupt = [&] {
            const std::lock_guard lock(mutex);
            interrupted = true;
            woken.notify_one();
        };
        try {
            SqlRowPipe::relay(kColumns, read, sink, interrupt);
            ADD_FAILURE() << "the sink's failure was lost";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), u"the sink gives up"_s);
        }
        EXPECT_EQ(sink.rows.size(), 100u);
        EXPECT_TRUE(interrupted);
        EXPECT_EQ(readEnded, c.reader == Reader::WaitsForItsSource);
        EXPECT_EQ(threads.addedSettled(), 0);
    }
}

} // namespace
} // namespace kiv
