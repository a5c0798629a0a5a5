/*
 * Checks TLineSizes, which stores only the lines whose size differs from the default, against
 * DenseSizes, which holds every size and adds them up in plain loops. The random test makes each
 * edit in both, and expectSame then compares counts, sizes, sums and the line at each offset. The
 * second test uses a million lines and checks which sizes are stored and when they are dropped.
 */
#include "platform/grids/tlinesizes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace kiv {
namespace {

// Every line's size in a plain vector: what the sparse sums must agree with.
struct DenseSizes
{
    std::vector<int> sizes;
    int defaultSize = 0;
    int lineWidth = 0;

    // A hidden or zero line takes no room at all, not even its line width. With a width of 1, size
    // 24 takes 25 and size 0 takes 0.
    int extent(int line) const
    {
        const int size = sizes[std::size_t(line)];
        return size > 0 ? size + lineWidth : 0;
    }
    qint64 extentBefore(int line) const
    {
        qint64 sum = 0;
        for (int i = 0; i < line; ++i)
            sum += extent(i);
        return sum;
    }
    // Leaves the line widths out and counts a hidden line, whose size is negative, as 0.
    qint64 sizeBefore(int line) const
    {
        qint64 sum = 0;
        for (int i = 0; i < line; ++i)
            sum += std::max(sizes[std::size_t(i)], 0);
        return sum;
    }
    int lineAt(qint64 offset) const
    {
        qint64 start = 0;
        for (int i = 0; i < int(sizes.size()); ++i) {
            if (offset < start + extent(i))
                return i;
            start += extent(i);
        }
        return int(sizes.size());
    }
    int stored() const
    {
        return int(std::count_if(
            sizes.begin(), sizes.end(), [this](int size) { return size != defaultSize; }));
    }
};

void expectSame(const TLineSizes &sparse, const DenseSizes &dense)
{
    const int count = int(dense.sizes.size());
    ASSERT_EQ(sparse.Count(), count);
    EXPECT_EQ(sparse.StoredCount(), dense.stored());
    for (int line = 0; line < count; ++line) {
        ASSERT_EQ(sparse.Size(line), dense.sizes[std::size_t(line)]) << "line " << line;
        ASSERT_EQ(sparse.Extent(line), dense.extent(line)) << "line " << line;
    }
    // Runs up to the count itself, where the sums cover all lines.
    for (int line = 0; line <= count; ++line) {
        ASSERT_EQ(sparse.ExtentBefore(line), dense.extentBefore(line)) << "before " << line;
        ASSERT_EQ(sparse.SizeBefore(line), dense.sizeBefore(line)) << "before " << line;
    }
    const qint64 total = dense.extentBefore(count);
    EXPECT_EQ(sparse.TotalExtent(), total);
    // Goes one step outside at both ends. Before the start the answer must be -1, which lineAt
    // does not give, so that case is set here.
    for (qint64 offset = -1; offset <= total + 1; ++offset)
        ASSERT_EQ(sparse.LineAt(offset), offset < 0 ? -1 : dense.lineAt(offset))
            << "offset " << offset;
}

// Random edits of every kind, each checked against the plain vector.
TEST(LineSizes, AgreesWithEveryLineSummedOneByOne)
{
    // The fixed seed repeats the same edits on each run with the same library, and the traced step
    // tells which edit broke the match.
    std::mt19937 random(20240601);
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    TLineSizes sparse;
    DenseSizes dense;
    sparse.SetCount(40);
    dense.sizes.assign(40, 0);
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        const int count = int(dense.sizes.size());
        switch (pick(0, 9)) {
        case 0: {
            const int newCount = pick(1, 60);
            sparse.SetCount(newCount);
            dense.sizes.resize(std::size_t(newCount), dense.defaultSize);
            break;
        }
        case 1:
            // A new default size wipes out every line's own size, hidden ones included. It is
            // drawn one time in six here; the other draws change the line width.
            if (pick(0, 5) == 0) {
                const int size = pick(0, 12);
                sparse.SetDefaultSize(size);
                dense.defaultSize = size;
                dense.sizes.assign(dense.sizes.size(), size);
            } else {
                const int width = pick(0, 3);
                sparse.SetLineWidth(width);
                dense.lineWidth = width;
            }
            break;
        case 2: {
            const int from = pick(0, count - 1);
            const int to = pick(0, count - 1);
            sparse.MoveLine(from, to);
            // The target index counts after the line is taken out: moving 1 to 3 turns a, b, c, d
            // into a, c, d, b.
            const int size = dense.sizes[std::size_t(from)];
            dense.sizes.erase(dense.sizes.begin() + from);
            dense.sizes.insert(dense.sizes.begin() + to, size);
            break;
        }
        default: {
            const int line = pick(0, count - 1);
            const int choice = pick(0, 4);
            // One draw in five hides the line with -1 to -3, which must all read back as kHidden.
            // Another one in five sets the default size, which must drop a stored entry.
            const int size = choice == 0 ? -pick(1, 3)
                : choice == 1            ? dense.defaultSize
                                         : pick(0, 30);
            sparse.SetSize(line, size);
            dense.sizes[std::size_t(line)] = size < 0 ? TLineSizes::kHidden : size;
            break;
        }
        }
        expectSame(sparse, dense);
        // A failed ASSERT leaves only expectSame, so the loop has to stop by itself.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(LineSizes, LinesOfTheDefaultSizeAreNotStored)
{
    TLineSizes sizes;
    sizes.SetDefaultSize(24);
    sizes.SetLineWidth(1);
    sizes.SetCount(1'000'000);
    EXPECT_EQ(sizes.StoredCount(), 0);
    sizes.SetSize(10, 40);
    sizes.SetSize(500'000, -1);
    sizes.SetSize(999'999, 0);
    EXPECT_EQ(sizes.StoredCount(), 3);
    EXPECT_EQ(sizes.TotalExtent(), 999'997LL * 25 + 41);
    sizes.SetSize(10, 24);
    EXPECT_EQ(sizes.StoredCount(), 2) << "a line set back to the default is dropped";
    sizes.SetCount(600'000);
    EXPECT_EQ(sizes.StoredCount(), 1) << "lines cut off forget their sizes";
    sizes.SetCount(1'000'000);
    EXPECT_EQ(sizes.Size(999'999), 24) << "lines added again have the default size";
}

} // namespace
} // namespace kiv
