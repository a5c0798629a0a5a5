// Money rounding against the reference tables: every row of the float algorithm's table where it
// is exact, and the rows where the float algorithm goes wrong with their exact results.
#include "platform/core/exceptions.h"
#include "scripthost/roundsumscriptlib.h"
#include "support/testenv.h"

#include <QFile>
#include <QList>

#include <gtest/gtest.h>
#include <limits>

namespace kiv {
namespace {

using namespace Qt::StringLiterals;

// A table line. The sum and unit are raw Currency counts, so they enter RoundSum without passing
// through a double; result holds the fourth cell and exact the fifth, or the fourth again on a
// line with only four.
struct Row
{
    std::int64_t sum, unit;
    int mode;
    std::int64_t result, exact;
};

std::vector<Row> readTable(const QString &name)
{
    QFile file(kivtest::besideExecutable(KIV_SCRIPTHOST_REFERENCE) + u'/' + name);
    std::vector<Row> rows;
    // An unopened file gives an empty table, which the size assertions in the tests turn into a
    // failure.
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> cells = line.split(' ');
        // Needs at least four cells, as indexing past the end is an error; value() supplies the
        // fourth cell when there is no fifth. Splitting keeps empty cells, so a doubled space
        // would shift the columns.
        Row row {cells[0].toLongLong(), cells[1].toLongLong(), cells[2].toInt(),
            cells[3].toLongLong(), cells.value(4, cells[3]).toLongLong()};
        rows.push_back(row);
    }
    return rows;
}

std::string describe(const Row &row)
{
    return std::to_string(row.sum) + " " + std::to_string(row.unit) + " mode "
        + std::to_string(row.mode);
}

Currency raw(std::int64_t count)
{
    return Currency::fromRaw(count);
}

TEST(RoundSum, MeetsEveryRowOfTheReferenceTable)
{
    const std::vector<Row> rows = readTable(u"roundsum.txt"_s);
    ASSERT_GT(rows.size(), 3000u);
    for (const Row &row : rows)
        EXPECT_EQ(RoundSum(raw(row.sum), raw(row.unit), row.mode).raw(), row.result)
            << describe(row);
}

TEST(RoundSum, GivesTheExactResultWhereTheFloatAlgorithmErrs)
{
    const std::vector<Row> rows = readTable(u"roundsum-mended.txt"_s);
    ASSERT_GE(rows.size(), 4u);
    for (const Row &row : rows) {
        // Fails on a four-cell line too, since its exact equals its result.
        ASSERT_NE(row.result, row.exact);
        EXPECT_EQ(RoundSum(raw(row.sum), raw(row.unit), row.mode).raw(), row.exact)
            << describe(row);
    }
}

TEST(RoundSum, EachRoutineDecidesOnItsOwnSideOfTheHalf)
{
    struct Case
    {
        Currency (*routine)(Currency, Currency);
        double sum, unit, expected;
    };
    // A negative unit divides instead: -100 rounds to hundredths, so 1234.5678 goes down to
    // 1234.56, and -3 to thirds, so 0.1 goes up to 0.3333. Halves of negative sums move away from
    // zero under RoundSumHalfUp, and a unit of 0 leaves the sum alone.
    const Case cases[] = {
        {&RoundSumHalfUp, 2.5, 1, 3},
        {&RoundSumHalfUp, -2.5, 1, -3},
        {&RoundSumHalfDown, 2.5, 1, 2},
        {&RoundSumHalfDown, 2.5001, 1, 3},
        {&RoundSumUp, 100.01, 50, 150},
        {&RoundSumUp, 100, 50, 100},
        {&RoundSumDown, 1234.5678, -100, 1234.56},
        {&RoundSumHalfUp, 1234.5678, -100, 1234.57},
        {&RoundSumHalfUp, -1234.5648, -100, -1234.56},
        {&RoundSumUp, 0.15, -100, 0.15},
        {&RoundSumHalfUp, 0.265, -100, 0.27},
        {&RoundSumUp, 1, -3, 1},
        {&RoundSumUp, 0.1, -3, 0.3333},
        {&RoundSumDown, 7.77, 0, 7.77},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.routine(Currency::fromDouble(c.sum), Currency::fromDouble(c.unit)),
            Currency::fromDouble(c.expected))
            << c.sum << " by " << c.unit;
}

TEST(RoundSum, ModeOutsideOneToFourAndOverflow)
{
    const Currency sum = Currency::fromDouble(2.5);
    for (int mode : {0, 5, -1})
        EXPECT_EQ(RoundSum(sum, Currency::fromInt64(1), mode), sum);
    // The next multiple of 50 above the largest raw count does not fit in 64 bits.
    EXPECT_THROW(RoundSumUp(Currency::fromRaw(std::numeric_limits<std::int64_t>::max()),
                     Currency::fromInt64(50)),
        EOverflow);
}

} // namespace
} // namespace kiv
