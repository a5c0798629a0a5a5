#pragma once

#include "platform/grids/tlinesizes.h"

#include <QString>

namespace kiv {

// The names of one axis's properties, for messages ("RowCount", "FixedRows", "Row" ...).
struct TGridAxisNames
{
    const char16_t *count;
    const char16_t *fixedCount;
    const char16_t *current;
    const char16_t *first;
    const char16_t *sizes;
    const char16_t *defaultSize;
    const char16_t *lineWidth;
};

// One axis of a grid (its columns or its rows): the lines with their sizes, the fixed lines at the
// start that never scroll, the current line, the first scrolled line shown after the fixed ones,
// and the pixels of the view along the axis.
//
// Positions are pixels from the start of the view: fixed lines from 0, the others from the end of
// the fixed lines counted from the first shown line, so a line scrolled out before it lies at a
// smaller (even negative) position. Scrolling is by whole lines. The state is kept consistent:
// 0 <= fixed count < count, fixed count <= current < count, and fixed count <= first <= MaxFirst.
// A refused change raises EInvalidGridOperation naming the property and the value, and changes
// nothing.
class TGridAxis
{
public:
    TGridAxis(const TGridAxisNames &names, int count, int fixedCount, int defaultSize);

    int Count() const { return m_sizes.Count(); }
    // At least 1; a count not above the fixed count lowers the fixed count below it. The current
    // and first lines are clamped.
    void SetCount(int count);
    int FixedCount() const { return m_fixedCount; }
    // Below the count; the current and first lines are clamped, also while scrolled.
    void SetFixedCount(int count);
    int Current() const { return m_current; }
    // A line that is neither fixed nor missing. The view does not move (see ScrollInView).
    void SetCurrent(int line);
    int First() const { return m_first; }
    // Clamped between the fixed count and MaxFirst.
    void SetFirst(int line);

    int DefaultSize() const { return m_sizes.DefaultSize(); }
    // Not negative; every line takes it (see TLineSizes::SetDefaultSize).
    void SetDefaultSize(int size);
    // The size as set: kHidden (-1) for a hidden line.
    int Size(int line) const;
    // Any negative size hides the line.
    void SetSize(int line, int size);
    int LineWidth() const { return m_sizes.LineWidth(); }
    void SetLineWidth(int width);
    int ClientSize() const { return m_clientSize; }
    // Negative sizes count as 0.
    void SetClientSize(int size);

    // The pixels of the fixed lines with their grid lines.
    int FixedExtent() const { return int(m_sizes.ExtentBefore(m_fixedCount)); }
    // Where the line starts in the view; valid for lines scrolled out of view.
    int Position(int line) const;
    // The pixels of the line's cell: 0 for a hidden line.
    int CellSize(int line) const { return m_sizes.CellSize(line); }
    // The line under the pixel, fixed lines included; -1 outside the view or past the last line.
    int LineAt(int pixel) const;
    // The last line, counted from First, whose cell lies wholly in the view; First - 1 when none.
    int LastFullyVisible() const;
    // The lines from First to LastFullyVisible (hidden lines among them count).
    int VisibleCount() const { return LastFullyVisible() - m_first + 1; }
    // The largest First: the view scrolled to the end, the last line wholly shown.
    int MaxFirst() const { return firstShowingWhole(Count() - 1); }
    // Scrolls as little as possible so that the line is wholly shown (as far as it fits).
    void ScrollInView(int line);

    // How near a line's end the pointer must be to size the line with the mouse.
    static constexpr int kSizingMargin = 3;
    // The line a press at the pixel sizes: the one under it near the end of its cell or on its
    // grid line, else the one shown before it when the pixel lies near its end; -1 for none.
    // Hidden lines are never taken, lines of size 0 are.
    int sizingLineAt(int pixel) const;

    // Sizes of the lines first..last, clamped to the axis; 0 when last < first. Extents count
    // the grid line after each shown line.
    qint64 SizeSum(int first, int last) const;
    qint64 ExtentSum(int first, int last) const;
    // The line moves with its size; the current line follows the line it was on.
    void MoveLine(int from, int to);

    const TLineSizes &Sizes() const { return m_sizes; }

private:
    int firstShowingWhole(int line) const;
    // The line shown before the line in the view (the fixed lines come before the first scrolled
    // one), hidden lines passed over; -1 for none.
    int shownBefore(int line) const;
    void clampState();
    void checkLine(const char16_t *property, int line) const;
    void checkIndex(int line) const;
    void checkNotNegative(const char16_t *property, int value) const;
    // Above the largest size or number of lines: EInvalidGridOperation.
    void checkNotTooBig(const char16_t *property, int value) const;
    QString name(const char16_t *property) const { return QString::fromUtf16(property); }

    TGridAxisNames m_names;
    TLineSizes m_sizes;
    int m_fixedCount;
    int m_current;
    int m_first;
    int m_clientSize = 0;
};

} // namespace kiv
