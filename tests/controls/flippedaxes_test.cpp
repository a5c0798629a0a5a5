/*
 * Tests the layer that lets a grid swap its axes: plain, records are rows and vectors are columns;
 * flipped, it is the other way round. The parameterized tests run over combinations of
 * orientation, frozen vectors and fixed lines, and take expected values from the geometry and the
 * setting instead of from the object under test. Geometry and axes work on the same state, so a
 * value set through one is read back through the other. A last example repeats the cell mapping
 * with plain numbers.
 */
#include "controls/grids/tflippedaxes.h"
#include "platform/grids/tgridgeometry.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kiv::flippedaxes_test {

// Fixed counts are given per column and row, so which one belongs to the records depends on
// flipped.
struct Setting
{
    bool flipped;
    int frozen;
    int fixedCols;
    int fixedRows;
};

// Gives 2 * 3 * 2 * 2 = 24 settings, among them those with more frozen vectors than fixed lines.
std::vector<Setting> settings()
{
    std::vector<Setting> all;
    for (bool flipped : {false, true})
        for (int frozen : {0, 1, 2})
            for (int fixedCols : {1, 2})
                for (int fixedRows : {1, 2})
                    all.push_back({flipped, frozen, fixedCols, fixedRows});
    return all;
}

class FlippedAxes : public ::testing::TestWithParam<Setting>
{
protected:
    void SetUp() override
    {
        const Setting &s = GetParam();
        // The line counts come before the fixed counts, so there is room for the fixed lines. The
        // two axes differ in length, so a mix-up of them shows.
        geometry.SetColCount(12);
        geometry.SetRowCount(20);
        geometry.SetFixedCols(s.fixedCols);
        geometry.SetFixedRows(s.fixedRows);
        geometry.SetClientSize(100, 60);
        axes.SetFlipped(s.flipped);
        axes.SetFrozenVectors(s.frozen);
    }

    // What the record and vector axes are in columns and rows.
    int recCount() const { return GetParam().flipped ? geometry.ColCount() : geometry.RowCount(); }
    // Read from the geometry at each call, so it follows changes a test makes through the setters.
    int vecCount() const { return GetParam().flipped ? geometry.RowCount() : geometry.ColCount(); }
    int recFixed() const
    {
        return GetParam().flipped ? GetParam().fixedCols : GetParam().fixedRows;
    }
    int vecFixed() const
    {
        return GetParam().flipped ? GetParam().fixedRows : GetParam().fixedCols;
    }

    // Declared before axes, which is built from it.
    TGridGeometry geometry;
    TFlippedAxes<TGridGeometry> axes {geometry};
};

// The visible record and vector counts are the scrolled lines wholly inside the view, counted
// here from the lines' own positions: the fixed lines are never among them and are not taken off
// a second time.
TEST_P(FlippedAxes, visibleCountsAreTheWholeScrolledLinesInView)
{
    const auto wholeLines = [](const TGridAxis &axis) {
        int count = 0;
        // Starts at the first scrolled line, so fixed lines are left out. A line that ends exactly
        // at the client edge still counts as whole.
        for (int line = axis.First(); line < axis.Count(); ++line) {
            if (axis.Position(line) + axis.CellSize(line) > axis.ClientSize())
                break;
            ++count;
        }
        return count;
    };
    // Several whole lines on both axes, the last one cut off on neither.
    geometry.SetDefaultRowHeight(9);
    geometry.SetDefaultColWidth(13);
    for (int top : {1, 3}) {
        geometry.SetTopRow(std::max(top, geometry.FixedRows()));
        geometry.SetLeftCol(std::max(top, geometry.FixedCols()));
        const TGridAxis &rec = GetParam().flipped ? geometry.Cols() : geometry.Rows();
        const TGridAxis &vec = GetParam().flipped ? geometry.Rows() : geometry.Cols();
        // Keeps the comparison from passing with zero on both sides.
        ASSERT_GT(wholeLines(rec), 0);
        EXPECT_EQ(axes.VisibleRecCount(), wholeLines(rec)) << top;
        EXPECT_EQ(axes.VisibleVecCount(), wholeLines(vec)) << top;
    }
}

TEST_P(FlippedAxes, readersAnswerTheAxisThatFlippedChooses)
{
    const Setting &s = GetParam();
    EXPECT_EQ(axes.FixedRecCount(), recFixed());
    EXPECT_EQ(axes.FixedVecCount(), vecFixed());
    EXPECT_EQ(axes.RecLineCount(), recCount());
    EXPECT_EQ(axes.VecLineCount(), vecCount());
    // Different numbers for column and row, so that a swapped axis cannot pass unseen.
    geometry.SetCol(5);
    geometry.SetRow(7);
    EXPECT_EQ(axes.CurRecLine(), s.flipped ? 5 : 7);
    EXPECT_EQ(axes.CurVecLine(), s.flipped ? 7 : 5);
    geometry.SetTopRow(3);
    geometry.SetLeftCol(4);
    EXPECT_EQ(axes.TopRecLine(), s.flipped ? geometry.LeftCol() : geometry.TopRow());
    EXPECT_EQ(axes.LeftVecLine(), s.flipped ? geometry.TopRow() : geometry.LeftCol());
    EXPECT_EQ(axes.VisibleRecLines(),
        s.flipped ? geometry.VisibleColCount() : geometry.VisibleRowCount());
    EXPECT_EQ(axes.VisibleVecLines(),
        s.flipped ? geometry.VisibleRowCount() : geometry.VisibleColCount());

    EXPECT_EQ(axes.RecToLine(4), 4 + recFixed());
    EXPECT_EQ(axes.LineToRec(axes.RecToLine(4)), 4);
    EXPECT_EQ(axes.VecToLine(3), 3 + vecFixed() - s.frozen);
    EXPECT_EQ(axes.LineToVec(axes.VecToLine(3)), 3);
    EXPECT_EQ(axes.RecordCount(), recCount() - recFixed());
    EXPECT_EQ(axes.VectorCount(), vecCount() + s.frozen - vecFixed());
    EXPECT_EQ(axes.CurrentRecIndex(), axes.CurRecLine() - recFixed());
    EXPECT_EQ(axes.CurrentVecPos(), axes.CurVecLine() + s.frozen - vecFixed());
    EXPECT_EQ(axes.TopRecIndex(), axes.TopRecLine() - recFixed());
    // Counts from the first scrolled line without adding the frozen vectors, unlike CurrentVecPos.
    EXPECT_EQ(axes.LeftVecIndex(), axes.LeftVecLine() - vecFixed());
}

TEST_P(FlippedAxes, settersWriteTheChosenAxisAndInvertTheReaders)
{
    const Setting &s = GetParam();
    // The counts are set first, so the indexes written below lie within them.
    axes.SetRecordCount(9);
    EXPECT_EQ(axes.RecordCount(), 9);
    EXPECT_EQ(recCount(), 9 + recFixed());
    axes.SetVectorCount(8);
    EXPECT_EQ(axes.VectorCount(), 8);
    axes.SetCurrentRecIndex(2);
    EXPECT_EQ(axes.CurrentRecIndex(), 2);
    EXPECT_EQ(s.flipped ? geometry.Col() : geometry.Row(), 2 + recFixed());
    // Adding the frozen count puts the position on the second line after the fixed ones in every
    // setting, so it does not land on a fixed line.
    axes.SetCurrentVecPos(s.frozen + 1);
    EXPECT_EQ(axes.CurrentVecPos(), s.frozen + 1);
    axes.SetTopRecIndex(1);
    EXPECT_EQ(axes.TopRecIndex(), 1);
    axes.SetLeftVecIndex(1);
    EXPECT_EQ(axes.LeftVecIndex(), 1);
}

TEST_P(FlippedAxes, lineCountsNeverFallBelowTheFixedLinesPlusOne)
{
    // Too small a count is raised and not refused, so one data line remains. The same limit makes
    // a record count of 0 read back as 1.
    axes.SetRecLineCount(0);
    EXPECT_EQ(axes.RecLineCount(), recFixed() + 1);
    EXPECT_EQ(axes.FixedRecCount(), recFixed()) << "the fixed lines stay";
    axes.SetVecLineCount(-5);
    EXPECT_EQ(axes.VecLineCount(), vecFixed() + 1);
    axes.SetRecordCount(0);
    EXPECT_EQ(axes.RecordCount(), 1);
}

TEST_P(FlippedAxes, fixedCountsGrowTheLineCountFirst)
{
    // Starts from the smallest line count, so the larger fixed count cannot fit unless the lines
    // grow too. With one fixed line there are 2 lines; asking for 4 fixed gives 5.
    axes.SetRecLineCount(recFixed() + 1);
    axes.SetFixedRecCount(recFixed() + 3);
    EXPECT_EQ(axes.FixedRecCount(), recFixed() + 3);
    EXPECT_EQ(axes.RecLineCount(), recFixed() + 4);
    axes.SetVecLineCount(vecFixed() + 1);
    axes.SetFixedVecCount(vecFixed() + 1);
    EXPECT_EQ(axes.FixedVecCount(), vecFixed() + 1);
    EXPECT_EQ(axes.VecLineCount(), vecFixed() + 2);
}

TEST_P(FlippedAxes, cellsMapToPositionsAndIndexes)
{
    const Setting &s = GetParam();
    int col = 0;
    int row = 0;
    // Takes the vector line first and the record line second, and flipping exchanges them in the
    // result.
    axes.MapToColRow(3, 5, col, row);
    EXPECT_EQ(col, s.flipped ? 5 : 3);
    EXPECT_EQ(row, s.flipped ? 3 : 5);
    int position = 0;
    int index = 0;
    // Goes the opposite way, from column and row to vector position and record index. Plain, with
    // two frozen and one fixed each way, cell 3, 5 gives position 3 + 2 - 1 = 4 and index 5 - 1 =
    // 4.
    axes.CellToVecRec(3, 5, position, index);
    const int vecLine = s.flipped ? 5 : 3;
    const int recLine = s.flipped ? 3 : 5;
    EXPECT_EQ(position, vecLine + s.frozen - vecFixed());
    EXPECT_EQ(index, recLine - recFixed());
    // The first data cell is in view whatever the setting.
    geometry.SetClientSize(400, 300);
    const QRect cell = geometry.CellRect(s.fixedCols, s.fixedRows);
    // The centre of the cell keeps clear of its borders. The expected values come from the mapping
    // checked above, and the index is also compared with 0 on its own.
    axes.MouseToVecRec(cell.center(), position, index);
    int expectedPosition = 0;
    int expectedIndex = 0;
    axes.CellToVecRec(s.fixedCols, s.fixedRows, expectedPosition, expectedIndex);
    EXPECT_EQ(position, expectedPosition);
    EXPECT_EQ(index, expectedIndex);
    EXPECT_EQ(index, 0);
}

// Names must be unique within the suite, so all four values go in, as in
// plain_frozen0_cols1_rows1.
INSTANTIATE_TEST_SUITE_P(Settings, FlippedAxes, ::testing::ValuesIn(settings()),
    [](const ::testing::TestParamInfo<Setting> &param) {
        const Setting &s = param.param;
        return std::string(s.flipped ? "flipped" : "plain") + "_frozen" + std::to_string(s.frozen)
            + "_cols" + std::to_string(s.fixedCols) + "_rows" + std::to_string(s.fixedRows);
    });

// The Part's example: column 3, row 5, one fixed line each way, no frozen vectors.
TEST(FlippedAxesExample, columnThreeRowFive)
{
    // The fixed counts are not set, so the numbers rest on the geometry starting with one fixed
    // column and one fixed row.
    TGridGeometry geometry;
    geometry.SetColCount(10);
    geometry.SetRowCount(10);
    TFlippedAxes<TGridGeometry> axes(geometry);
    int position = 0;
    int index = 0;
    axes.CellToVecRec(3, 5, position, index);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(index, 4);
    // The same cell with the roles exchanged: row 5 now gives the position, 5 - 1 = 4, and column
    // 3 the index, 3 - 1 = 2.
    axes.SetFlipped(true);
    axes.CellToVecRec(3, 5, position, index);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(index, 2);
}

} // namespace kiv::flippedaxes_test
