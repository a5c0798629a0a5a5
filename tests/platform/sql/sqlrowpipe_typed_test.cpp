// Typed values (see SqlValue) cross the relay as they are, beside texts and Nulls.
#include "platform/sql/sqlrowpipe.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kiv {
namespace {

// One row of every kind: Null, an empty text, a text, and each typed kind at edges.
std::vector<SqlValue> typedRow(int n, const std::string &text)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        SqlValue(),
        SqlValue {"", 0},
        SqlValue {text.data(), std::int64_t(text.size())},
        SqlValue::ofInt64(n % 2 ? std::numeric_limits<std::int64_t>::min() : n),
        SqlValue::ofDouble(n % 3 ? -0.0 : nan),
        SqlValue::ofDouble(-693593.5 + n, SqlValue::kDateTime),
        SqlValue::ofBoolean(n % 2 == 0),
        SqlValue::typed(SqlValue::kCurrency, std::uint64_t(-12345678) + std::uint64_t(n)),
        SqlValue::ofInt64(0),
    };
}

// A value as a line: its kind and its bits, or its text.
std::string describe(const SqlValue &value)
{
    if (value.isTyped())
        return std::to_string(value.kind()) + ":" + std::to_string(value.bits);
    return value.isNull() ? "null" : "text:" + std::string(value.view());
}

class KeepingLines : public SqlRowSink
{
public:
    void beginRows(std::span<const SqlColumn>) override { ADD_FAILURE() << "rows described"; }
    void addRow(std::span<const SqlValue> values) override
    {
        for (const SqlValue &value : values)
            lines.push_back(describe(value));
    }
    std::vector<std::string> lines;
};

TEST(SqlRowPipeTyped, typedValuesArriveAsTheyWereSent)
{
    constexpr int kRows = 3000; // several batches
    const std::size_t columns = typedRow(0, {}).size();
    std::vector<std::string> expected;
    for (int n = 0; n < kRows; ++n) {
        const std::string text = std::to_string(n);
        for (const SqlValue &value : typedRow(n, text))
            expected.push_back(describe(value));
    }
    KeepingLines kept;
    SqlRowPipe::relay(
        columns,
        [](SqlRowSink &pipe) {
            for (int n = 0; n < kRows; ++n) {
                const std::string text = std::to_string(n);
                pipe.addRow(typedRow(n, text));
            }
        },
        kept, [] {});
    EXPECT_EQ(kept.lines, expected);
    // Typed values are never Null, whatever their bits.
    EXPECT_FALSE(SqlValue::ofInt64(0).isNull());
    EXPECT_FALSE(SqlValue::ofBoolean(false).isNull());
    EXPECT_TRUE(SqlValue().isNull());
}

} // namespace
} // namespace kiv
