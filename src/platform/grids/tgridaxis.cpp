/*
 * Keeps the geometry and scroll state of one grid axis, so the same code can serve columns and
 * rows. Line sizes sit in m_sizes; beside them stand the number of fixed lines, the current line
 * and the first line shown after the fixed ones. Setters check their argument, store it and, where
 * the layout is affected, call clampState to bring the current and first line back into range.
 * Conversions between pixels and lines add the fixed extent and take off what is scrolled out.
 * Sums are made in 64 bits and narrowed at the end.
 */
#include "platform/grids/tgridaxis.h"

#include "platform/forms/kernel/controlextent.h"
#include "platform/grids/gridmessages.h"
#include "platform/grids/gridtypes.h"

#include <algorithm>
#include <limits>

namespace kiv {

namespace {

// Pixel positions are kept this far inside int, so that a line's size added to one never
// overflows.
constexpr qint64 kPixelBound = qint64(1) << 30;

int toPixels(qint64 value)
{
    return int(std::clamp<qint64>(value, -kPixelBound, kPixelBound));
}

} // namespace

// The arguments are not checked here: count must be greater than fixedCount, as SetCount and
// SetFixedCount later ensure.
TGridAxis::TGridAxis(const TGridAxisNames &names, int count, int fixedCount, int defaultSize)
    : m_names(names)
    , m_fixedCount(fixedCount)
    , m_current(fixedCount)
    , m_first(fixedCount)
{
    m_sizes.SetCount(count);
    m_sizes.SetDefaultSize(defaultSize);
}

void TGridAxis::SetCount(int count)
{
    if (count < 1)
        throw EInvalidGridOperation(
            gridmsg::text(gridmsg::kCountTooSmall).arg(name(m_names.count)).arg(count));
    checkNotTooBig(m_names.count, count);
    m_sizes.SetCount(count);
    // At least one line stays unfixed. Going from 5 lines with 3 fixed to a count of 2 leaves 1
    // fixed line, and clampState then moves the current line to 1.
    m_fixedCount = std::min(m_fixedCount, count - 1);
    clampState();
}

void TGridAxis::SetFixedCount(int count)
{
    checkNotNegative(m_names.fixedCount, count);
    // Equality is refused too: without an unfixed line, the range in clampState would be empty.
    if (count >= Count())
        throw EInvalidGridOperation(gridmsg::text(gridmsg::kFixedTooBig)
                                        .arg(name(m_names.fixedCount))
                                        .arg(count)
                                        .arg(name(m_names.count))
                                        .arg(Count()));
    m_fixedCount = count;
    clampState();
}

void TGridAxis::SetCurrent(int line)
{
    // The range is tested first, so that a line outside the grid gets its own message rather than
    // the one about fixed lines. Setting the current line does not scroll; that is left to
    // ScrollInView.
    checkLine(m_names.current, line);
    if (line < m_fixedCount)
        throw EInvalidGridOperation(gridmsg::text(gridmsg::kFixedLine)
                                        .arg(name(m_names.current))
                                        .arg(line)
                                        .arg(name(m_names.fixedCount))
                                        .arg(m_fixedCount));
    m_current = line;
}

void TGridAxis::SetFirst(int line)
{
    // Out-of-range values are moved to the nearest allowed line, not refused. The inner max keeps
    // the upper limit from falling below the lower one, which std::clamp requires.
    m_first = std::clamp(line, m_fixedCount, std::max(m_fixedCount, MaxFirst()));
}

void TGridAxis::SetDefaultSize(int size)
{
    checkNotNegative(m_names.defaultSize, size);
    checkNotTooBig(m_names.defaultSize, size);
    m_sizes.SetDefaultSize(size);
    clampState();
}

int TGridAxis::Size(int line) const
{
    checkIndex(line);
    return m_sizes.Size(line);
}

void TGridAxis::SetSize(int line, int size)
{
    checkIndex(line);
    // Unlike the default size and the line width, a negative size is not refused here but handed
    // on to m_sizes.
    checkNotTooBig(m_names.sizes, size);
    m_sizes.SetSize(line, size);
    clampState();
}

void TGridAxis::SetLineWidth(int width)
{
    checkNotNegative(m_names.lineWidth, width);
    checkNotTooBig(m_names.lineWidth, width);
    m_sizes.SetLineWidth(width);
    clampState();
}

void TGridAxis::SetClientSize(int size)
{
    m_clientSize = std::max(size, 0);
    clampState();
}

int TGridAxis::Position(int line) const
{
    if (line < m_fixedCount)
        return toPixels(m_sizes.ExtentBefore(line));
    return toPixels(FixedExtent() + m_sizes.ExtentBefore(line) - m_sizes.ExtentBefore(m_first));
}

int TGridAxis::LineAt(int pixel) const
{
    if (pixel < 0 || pixel >= m_clientSize)
        return -1;
    const int fixedExtent = FixedExtent();
    if (pixel < fixedExtent)
        return m_sizes.LineAt(pixel);
    const int line = m_sizes.LineAt(pixel - fixedExtent + m_sizes.ExtentBefore(m_first));
    return line < Count() ? line : -1;
}

int TGridAxis::LastFullyVisible() const
{
    const qint64 start = m_sizes.ExtentBefore(m_first);
    // The end of the view along the axis, counted from the start of line 0.
    const qint64 end = start + m_clientSize - FixedExtent();
    // The fixed lines leave no room, so the answer is the line before the first, meaning that none
    // is fully visible.
    if (end <= start)
        return m_first - 1;
    const int line = m_sizes.LineAt(end - 1);
    if (line >= Count())
        return Count() - 1;
    const bool whole = m_sizes.ExtentBefore(line) + m_sizes.CellSize(line) <= end;
    return whole ? line : line - 1;
}

void TGridAxis::ScrollInView(int line)
{
    if (line < m_fixedCount || line >= Count())
        return;
    // Scrolls no further than needed: a line before the view becomes the first one, a line behind
    // it is brought in at the far end.
    if (line < m_first)
        SetFirst(line);
    else if (line > LastFullyVisible())
        SetFirst(firstShowingWhole(line));
}

int TGridAxis::sizingLineAt(int pixel) const
{
    if (pixel < 0 || pixel >= m_clientSize)
        return -1;
    const int line = LineAt(pixel);
    // The margin before the end of a cell belongs to that cell's own line, and is tried before the
    // border of the line in front.
    if (line >= 0 && pixel >= Position(line) + CellSize(line) - kSizingMargin)
        return line;
    // Else the border behind the pixel (past the last line too), up to the margin after the start
    // of what follows it. Of several lines meeting there the last is taken, so that a line sized
    // down to nothing can be pulled open again.
    const int before = shownBefore(line >= 0 ? line : Count());
    if (before >= 0 && pixel <= Position(before) + ExtentSum(before, before) + kSizingMargin)
        return before;
    return -1;
}

qint64 TGridAxis::SizeSum(int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    return last < first ? 0 : m_sizes.SizeBefore(last + 1) - m_sizes.SizeBefore(first);
}

qint64 TGridAxis::ExtentSum(int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    return last < first ? 0 : m_sizes.ExtentBefore(last + 1) - m_sizes.ExtentBefore(first);
}

void TGridAxis::MoveLine(int from, int to)
{
    checkIndex(from);
    checkIndex(to);
    m_sizes.MoveLine(from, to);
    // The current line keeps pointing at the same contents. With 4 current, moving 2 to 5 makes it
    // 3, and moving 5 to 2 makes it 5.
    if (m_current == from)
        m_current = to;
    else if (from < m_current && m_current <= to)
        --m_current;
    else if (to <= m_current && m_current < from)
        ++m_current;
    // The current line may have followed its contents in among the fixed lines; this takes it back
    // to the first unfixed one.
    clampState();
}

// The smallest first line from which the line's cell ends inside the view: the lines before it
// must hold at least (end of its cell) - (room after the fixed lines) pixels.
int TGridAxis::firstShowingWhole(int line) const
{
    const qint64 room = qint64(m_clientSize) - FixedExtent();
    const qint64 need = m_sizes.ExtentBefore(line) + m_sizes.CellSize(line) - room;
    const int first = need <= 0 ? 0 : m_sizes.LineAt(need - 1) + 1;
    // The limit of line itself is for a cell larger than the room: it is then shown from its
    // start.
    return std::clamp(first, m_fixedCount, std::max(m_fixedCount, line));
}

int TGridAxis::shownBefore(int line) const
{
    for (int before = line - 1; before >= 0; --before) {
        // The lines scrolled out lie under the fixed ones.
        if (before >= m_fixedCount && before < m_first)
            before = m_fixedCount - 1;
        // Without fixed lines the jump above ends at -1, so the index is tested again before it is
        // used.
        if (before >= 0 && m_sizes.Size(before) != TLineSizes::kHidden)
            return before;
    }
    return -1;
}

// Relies on m_fixedCount being less than Count(), and therefore has to run after the counts and
// sizes are stored.
void TGridAxis::clampState()
{
    m_current = std::clamp(m_current, m_fixedCount, Count() - 1);
    SetFirst(m_first);
}

void TGridAxis::checkLine(const char16_t *property, int line) const
{
    if (line < 0 || line >= Count())
        throw EInvalidGridOperation(gridmsg::text(gridmsg::kNoSuchLine)
                                        .arg(name(property))
                                        .arg(line)
                                        .arg(name(m_names.count))
                                        .arg(Count()));
}

void TGridAxis::checkIndex(int line) const
{
    // Same range as in checkLine, but the message speaks of an index into the sizes.
    if (line < 0 || line >= Count())
        throw EInvalidGridOperation(gridmsg::text(gridmsg::kNoSuchIndex)
                                        .arg(name(m_names.sizes))
                                        .arg(line)
                                        .arg(name(m_names.count))
                                        .arg(Count()));
}

void TGridAxis::checkNotNegative(const char16_t *property, int value) const
{
    if (value < 0)
        throw EInvalidGridOperation(
            gridmsg::text(gridmsg::kNegative).arg(name(property)).arg(value));
}

void TGridAxis::checkNotTooBig(const char16_t *property, int value) const
{
    if (value > kMaxControlExtent)
        throw EInvalidGridOperation(
            gridmsg::text(gridmsg::kTooBig).arg(name(property)).arg(value).arg(kMaxControlExtent));
}

} // namespace kiv
