/*
 * Keeps the finished lines of a report page, with older body lines moved to a temporary file, and
 * lays the columns out over pages that stand side by side. LayOut drives the second half: it fits
 * column widths to the grid, splits the columns into pages, widens them where room is left, and
 * then builds each page's body, text, head, number and total rows. The steps share the columns'
 * PageIndex, MaskSpan and PageStart and each page's MaskCols list, so their order matters: the
 * split comes before the rows, and the body row, which fills the grid, before the group rows that
 * use it. BindThroughAndEmpty has to run before the layout, because the split reads OnEveryPage.
 */
#include "reports/build/kivvorn_hpages.h"

#include "platform/core/fileutils.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

namespace {

std::size_t &repLinesBudget()
{
    // One value for the whole process: each TRepLines compares its own tail with it, and
    // SetMemoryBudget writes through the returned reference. A new budget takes effect at the next
    // AddLine.
    static std::size_t budget = 4u << 20; // 4 MiB of body text per page
    return budget;
}

// What the user reads when the spool in the temporary folder fails (a full disk most often).
[[noreturn]] void spoolError(int error)
{
    // The error number comes in as an argument, so building the message, which calls other
    // functions, cannot change it. A number without a text of its own is shown as it is.
    std::string reason;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        reason = "нет места на диске";
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        reason = "нет прав на запись";
        break;
    case ENOENT:
    case ENOTDIR:
        reason = "каталог не найден";
        break;
    default:
        reason = "ошибка номер " + std::to_string(error);
    }
    throw std::runtime_error("не удалось записать временный файл строк отчета в каталог "
        + temporaryFolder().toStdString() + ": " + reason);
}

// Spool records: 4 bytes length (little-endian), 1 byte line end, the text.
void spoolWriteAll(int fd, const char *data, std::size_t size)
{
    // A write may take fewer bytes than asked, so the loop goes on behind what was taken; an
    // interrupted call is simply repeated. The caller sets the file position first.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            spoolError(errno);
        }
        data += n;
        size -= std::size_t(n);
    }
}

void spoolReadAll(int fd, std::int64_t offset, char *data, std::size_t size)
{
    // Reads at a given offset without moving the file position. End of file before all bytes have
    // arrived is an error too, since the caller asks only for bytes it has counted as written.
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, off_t(offset));
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            throw std::runtime_error("не удалось прочитать временный файл строк отчета");
        }
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
}

int fullWidth(const TCol &col)
{
    // The split, the sub-column widths and the page widths all measure a column with its borders;
    // Width alone is the inside.
    return col.Width + col.MaxLeftBorder + col.MaxRightBorder;
}

TPartPage &partPage(TPageEnv &env, int page)
{
    // Throws when the part has no data for this page. THVornPages::AddPage creates that data for
    // the parts in its list.
    return *env.Layout.PageInfo.at(std::size_t(page));
}

int levelOutline(const TGroupBy &g, TGroupLayer layer)
{
    const int slot = LayerSlot(layer);
    return slot < 0 ? 0 : g.LayerOutline[std::size_t(slot)];
}

const TCellProp &levelHeadProp(const TCol &col, int level)
{
    // A column may hold fewer styles than there are levels; the shared empty style then stands in.
    // levelTotalProp follows the same rule.
    if (level >= 0 && std::size_t(level) < col.HeadCellProps.size())
        return col.HeadCellProps[std::size_t(level)];
    return EmptyCellProp;
}

const TCellProp &levelTotalProp(const TCol &col, int level)
{
    if (level >= 0 && std::size_t(level) < col.TotalCellProps.size())
        return col.TotalCellProps[std::size_t(level)];
    return EmptyCellProp;
}

// A legend's style completed from the columns it covers: its LEG keys over the first column's
// totals style; what it leaves of the right border and the bottom border's width then comes
// from the last column, whose right edge the legend's cell takes.
TCellProp legendStyle(
    const TPageEnv &env, const TGroupBy &g, int level, const TCol &from, const TCol &to)
{
    TCellProp style;
    MergeCellProps(env.RunOut.RtfFonts, env.RunOut.ReportType, style, levelTotalProp(from, level),
        g.LegendCellProp ? *g.LegendCellProp : EmptyCellProp);
    // A negative width, kCellNoColor and lsNone are the marks for "not set", so they can be tested
    // only after the merge. Of the bottom border just the width is taken over; its colour and line
    // style stay as merged.
    const TCellProp &last = levelTotalProp(to, level);
    constexpr std::size_t right = 2;
    TBorders &borders = style.Borders;
    if (borders.Widths.Right < 0)
        borders.Widths.Right = last.Borders.Widths.Right;
    if (borders.Colors[right] == kCellNoColor)
        borders.Colors[right] = last.Borders.Colors[right];
    if (borders.LineStyles[right] == lsNone)
        borders.LineStyles[right] = last.Borders.LineStyles[right];
    if (borders.Widths.Bottom < 0)
        borders.Widths.Bottom = last.Borders.Widths.Bottom;
    return style;
}

// Text-output settings of a column's cell: its separators, lines and thresholds (a column's 0
// is no threshold).
TVirCell *addColumnCell(TVirRow &row, TCol &col, int first, int last, int firstLevel, int lastLevel,
    TCellHeightType kind)
{
    // The cell is given pointers to the column's current text and style, not fixed values, so one
    // row built at layout time can serve record after record. The column has to outlive the row.
    return row.AddCell(first, last, firstLevel, lastLevel, -1, 0, kind, &col, &col.CurCellProp,
        false, TTextRef {nullptr, &col.OutText}, col.MaxLeftBorder, col.MaxRightBorder, col.SepLeft,
        col.SepRight, {}, col.SepBottom, col.MaxLines, col.SideSepLines > 0 ? col.SideSepLines : -1,
        col.SideSepLeft, col.SideSepRight, col.VertSepLines > 0 ? col.VertSepLines : -1,
        col.VertSepTop, col.VertSepBottom);
}

// A column's sub-columns from grid position m: widths (MASKWIDTHES first, then the remainder
// and the even share), levels and visibility; from sub-column `from` of its span on.
void appendSubColumns(TPageEnv &env, TPartPage &pp, const TCol &col, int m, int from, int total)
{
    const TPageLayoutPart &layout = env.Layout;
    int remainder = 0, even = 0;
    // Example: a span of 3 with total 301 and a given width of 120 in the middle leaves 181 for
    // two free sub-columns, so even is 90 and the remainder 91; the widths become 91, 120 and 90,
    // which add up to 301 again.
    MaskSubWidths(layout.MaskWidths, m + from, col.MaskSpan - from, total, remainder, even);
    bool firstFree = true;
    for (int s = from; s < col.MaskSpan; ++s) {
        const int position = m + s;
        // A negative entry in MaskWidths means no width was given; 0 is a given width.
        const bool given = position >= 0 && position < int(layout.MaskWidths.size())
            && layout.MaskWidths[std::size_t(position)] >= 0;
        int width = given ? layout.MaskWidths[std::size_t(position)] : 0;
        if (!given) {
            // The first free sub-column takes the remainder, so the rounding loss of the even
            // share lands in one place and the sum stays exact.
            width = firstFree ? remainder : even;
            firstFree = false;
        }
        // Without a level list the column's own outline level is used. That may be -1 for none,
        // which is raised to 0 when the grid column is added.
        const int level = layout.MaskLevels ? layout.MaskLevels->ValueAt(position, col.OutlineLevel)
                                            : col.OutlineLevel;
        const bool visible = layout.MaskColsVisible
            ? layout.MaskColsVisible->ValueAt(position, col.Hidden ? 0 : 1) != 0
            : !col.Hidden;
        // Only a MASKWIDTHES width is written into the spreadsheet's column list.
        pp.MaskCols.AddCol(width, visible, std::max(level, 0)).WidthSet = given;
    }
}

void keepPageCell(TPageEnv &env, TCol &col, int page, TVirCell *cell)
{
    // Only columns with a row span keep their cell's address, one for each page. LayOut sets these
    // to null before the rows are rebuilt, so no address from an earlier layout is left.
    if (!env.Layout.HasRowSpans || col.RowSpan.Mode == rstNone || col.RowSpan.Mode == rstNoSet)
        return;
    if (col.PageCells.size() < std::size_t(env.Pages.Count()))
        col.PageCells.resize(std::size_t(env.Pages.Count()), nullptr);
    col.PageCells[std::size_t(page)] = cell;
}

void buildSingleRowGrid(TPageEnv &env, int page, int &firstUsed, int &lastUsed)
{
    TPartPage &pp = partPage(env, page);
    // m is the next free grid position, counted from 0. Spans of 1, 2 and 1 start at 0, 1 and 3,
    // and lastUsed ends at 3. With no column shown on the page firstUsed stays -1, and
    // BuildPageRows then leaves the text row without a cell.
    int m = 0;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        if (col.PageStart.size() < std::size_t(env.Pages.Count()))
            col.PageStart.resize(std::size_t(env.Pages.Count()), 0);
        if (!col.IsShownOnPage(page))
            continue;
        appendSubColumns(env, pp, col, m, 0, fullWidth(col));
        TVirCell *cell = addColumnCell(*pp.BodyRow, col, m, m + col.MaskSpan - 1, 0, 0, chtToEnd);
        keepPageCell(env, col, page, cell);
        if (firstUsed < 0)
            firstUsed = m;
        lastUsed = m + col.MaskSpan - 1;
        col.PageStart[std::size_t(page)] = m;
        m += col.MaskSpan;
    }
}

void buildMultiRowGrid(TPageEnv &env, int page, int &firstUsed, int &lastUsed)
{
    // Must come first: it sets the sub-rows, the height kind and, for the columns it places, the
    // span that everything below reads.
    CalcHeadRowRanges(env);
    TPartPage &pp = partPage(env, page);
    TCols &cols = env.Cols;
    const int n = cols.Count();
    std::vector<bool> placed(std::size_t(n), false);
    for (int j = 0; j < n; ++j) {
        TCol &col = *cols.GetItem(j);
        if (col.PageStart.size() < std::size_t(env.Pages.Count()))
            col.PageStart.resize(std::size_t(env.Pages.Count()), 0);
    }
    const auto covers
        = [](const TCol &col, int r) { return col.HeadRowFrom <= r && r <= col.HeadRowTo; };
    // The next column, from a list index on, that begins in sub-row r, is shown on the page and
    // has not been placed yet; -1 when there is none.
    const auto findAt = [&](int from, int r) {
        for (int j = std::max(from, 0); j < n; ++j) {
            const TCol &col = *cols.GetItem(j);
            if (!placed[std::size_t(j)] && col.HeadRowFrom == r && col.IsShownOnPage(page))
                return j;
        }
        return -1;
    };
    int i = 0; // grid entries made
    int r = 0;
    int p = 0;
    // Sub-rows are filled from the top, each one in list order. When the current sub-row has no
    // further column, the search restarts from the first column in the next. The loop ends when
    // that one has none either, so the starts have to lie in consecutive sub-rows.
    for (;;) {
        int found = findAt(p, r);
        if (found < 0) {
            ++r;
            found = findAt(0, r);
            if (found < 0)
                break;
        }
        TCol &col = *cols.GetItem(found);
        // The start: the spans of the columns before it that stand on this sub-row, chained
        // from the left edge.
        int s = 0;
        // Example: a column that covers sub-rows 0 and 1 from position 0 with span 2 pushes the
        // first column beginning in sub-row 1 to position 2. The test for a span above 0 is what
        // ends the chain: a column of span 0 would match the same s for ever.
        for (bool more = true; more;) {
            more = false;
            for (int j = 0; j < found; ++j) {
                const TCol &before = *cols.GetItem(j);
                if (placed[std::size_t(j)] && before.IsShownOnPage(page) && covers(before, r)
                    && before.PageStart[std::size_t(page)] == s && before.MaskSpan > 0) {
                    s += before.MaskSpan;
                    more = true;
                    break;
                }
            }
        }
        p = found + 1;
        // Grid columns are made only where this column reaches past those that exist. With start
        // 2, span 3 and 4 grid columns made, f is 2: positions 2 and 3 are reused, and position 4
        // gets the column's full width less the widths of those two, never less than 0.
        if (s + col.MaskSpan - 1 >= i) {
            const int f = std::max(i - s, 0);
            std::int64_t existing = 0;
            for (int g = s; g < i; ++g)
                existing += pp.MaskCols.GetItem(g).Width;
            const int rest = existing > fullWidth(col) ? 0 : fullWidth(col) - int(existing);
            appendSubColumns(env, pp, col, s, f, rest);
            i = pp.MaskCols.Count();
        }
        TVirCell *cell = addColumnCell(*pp.BodyRow, col, s, s + col.MaskSpan - 1, col.HeadRowFrom,
            col.HeadRowTo, TCellHeightType(col.HeadKind));
        keepPageCell(env, col, page, cell);
        placed[std::size_t(found)] = true;
        // Lower sub-rows start again from the left, so the used range needs a minimum and a
        // maximum here, unlike in the single-row grid.
        if (firstUsed < 0 || s < firstUsed)
            firstUsed = s;
        lastUsed = std::max(lastUsed, s + col.MaskSpan - 1);
        col.PageStart[std::size_t(page)] = s;
    }
}

} // namespace

// TRepLines

TRepLines::TRepLines() = default;

TRepLines::~TRepLines()
{
    // The spool file has no name in the folder any more, so closing it is also what frees its disk
    // space.
    if (m_spoolFd >= 0)
        ::close(m_spoolFd);
}

void TRepLines::SetMemoryBudget(std::size_t bytes)
{
    repLinesBudget() = bytes;
}
std::size_t TRepLines::MemoryBudget()
{
    return repLinesBudget();
}

std::int64_t TRepLines::Count() const
{
    // The lines stand in three stretches, in this order: head lines in memory, older body lines in
    // the spool, the newest body lines in memory. The methods that read or place lines rely on
    // this order.
    return std::int64_t(m_head.size()) + m_spoolCount + std::int64_t(m_tail.size());
}

void TRepLines::AddLine(const AnsiString &text, bool lineEnd)
{
    m_tail.push_back({text, lineEnd});
    // The size of the record counts along with the text, so a long run of empty lines reaches the
    // budget too. A single line above the budget stays in memory, because spooling always keeps
    // the last line back.
    m_tailBytes += text.size() + sizeof(TRepLine);
    if (m_tailBytes > repLinesBudget() && m_tail.size() > 1)
        spoolOlderLines();
}

void TRepLines::InsertHeadLine(const AnsiString &text)
{
    // Head lines always stay in memory: a head is short and is written before the body.
    const std::size_t at = std::size_t(std::clamp<std::int64_t>(HeadPos, 0, Count()));
    if (at <= m_head.size()) {
        m_head.insert(m_head.begin() + std::ptrdiff_t(at), {text, true});
    } else {
        // Inside the body (HeadPos moved past the head by hand): the lines before it join the
        // head list, which only happens while nothing is spooled.
        const std::size_t fromTail = at - m_head.size() - std::size_t(m_spoolCount);
        if (m_spoolCount > 0)
            throw std::logic_error("report lines: head position inside spooled lines");
        for (std::size_t i = 0; i < fromTail; ++i) {
            // Taken off before the move, which may leave the text empty. The budget covers the
            // tail only, so lines that join the head no longer count.
            m_tailBytes -= m_tail[i].Text.size() + sizeof(TRepLine);
            m_head.push_back(std::move(m_tail[i]));
        }
        m_tail.erase(m_tail.begin(), m_tail.begin() + std::ptrdiff_t(fromTail));
        m_head.push_back({text, true});
    }
    // Moves past the new line, so head lines inserted one after another keep their order.
    ++HeadPos;
}

void TRepLines::ClearLastLineEnd()
{
    if (!m_tail.empty())
        m_tail.back().LineEnd = false;
    else if (m_spoolCount == 0 && !m_head.empty())
        m_head.back().LineEnd = false;
    // The tail always keeps the last body line in memory, so nothing else can be last.
}

void TRepLines::Clear()
{
    m_head.clear();
    m_tail.clear();
    m_tailBytes = 0;
    if (m_spoolFd >= 0) {
        // The file is kept open and emptied for reuse. If it cannot be cut to zero it is closed,
        // and the next spooling opens a new one.
        if (::ftruncate(m_spoolFd, 0) != 0) {
            ::close(m_spoolFd);
            m_spoolFd = -1;
        }
    }
    m_spoolCount = 0;
    m_spoolSize = 0;
    HeadPos = 0;
}

const TRepLine *TRepLines::LastLine() const
{
    // Null when there are no lines. The pointer leads into a list that later additions may
    // reallocate, so it should not be held across AddLine or InsertHeadLine.
    if (!m_tail.empty())
        return &m_tail.back();
    if (m_spoolCount == 0 && !m_head.empty())
        return &m_head.back();
    return nullptr;
}

void TRepLines::ForEach(const std::function<void(const TRepLine &line)> &visit) const
{
    for (const TRepLine &line : m_head)
        visit(line);
    if (m_spoolCount > 0) {
        // Read back in large blocks: two reads per line made saving a long report a matter of
        // system calls.
        std::vector<char> block(std::size_t(1) << 20);
        // begin and end bound the bytes of the block that are read but not yet used; fileOffset is
        // the first byte of the spool not read so far.
        std::size_t begin = 0, end = 0;
        std::int64_t fileOffset = 0;
        // Makes at least the needed number of bytes available from begin on. With 3 bytes left and
        // 5 needed, the 3 move to the front and the rest of the block is filled from the file. A
        // line longer than the block enlarges it.
        const auto ensure = [&](std::size_t need) {
            if (end - begin >= need)
                return;
            std::memmove(block.data(), block.data() + begin, end - begin);
            end -= begin;
            begin = 0;
            if (block.size() < need)
                block.resize(need);
            const std::size_t want = std::size_t(
                std::min<std::int64_t>(std::int64_t(block.size() - end), m_spoolSize - fileOffset));
            // The spool ends before the bytes a record announces, so the record cannot be
            // completed.
            if (end + want < need)
                throw std::runtime_error("не удалось прочитать временный файл строк отчета");
            spoolReadAll(m_spoolFd, fileOffset, block.data() + end, want);
            end += want;
            fileOffset += std::int64_t(want);
        };
        // One line object serves all spooled records. A visitor that wants to keep a text must
        // copy it, as ToVector does.
        TRepLine line;
        for (std::int64_t i = 0; i < m_spoolCount; ++i) {
            ensure(5);
            // Read as unsigned bytes, so values above 127 do not turn negative: a length of 300 is
            // stored as 44, 1, 0, 0 and comes back as 44 + 256. The header must be used up before
            // the next ensure, which may move or reallocate the block.
            const auto *header = reinterpret_cast<const unsigned char *>(block.data() + begin);
            const std::uint32_t size = std::uint32_t(header[0]) | std::uint32_t(header[1]) << 8
                | std::uint32_t(header[2]) << 16 | std::uint32_t(header[3]) << 24;
            line.LineEnd = header[4] != 0;
            begin += 5;
            ensure(size);
            line.Text.assign(block.data() + begin, size);
            begin += size;
            visit(line);
        }
    }
    for (const TRepLine &line : m_tail)
        visit(line);
}

void TRepLines::AppendFrom(const TRepLines &other)
{
    // The other list's head lines arrive here as ordinary body lines. Going through AddLine keeps
    // the memory budget while a long list is taken over.
    other.ForEach([this](const TRepLine &line) { AddLine(line.Text, line.LineEnd); });
}

AnsiString TRepLines::SavedText(std::string_view lineEnd) const
{
    AnsiString text;
    // A line without a line end runs together with the next one: "a" without and "b" with an end
    // give "ab" followed by one line end. The whole report is held in memory for this.
    ForEach([&](const TRepLine &line) {
        text += line.Text;
        if (line.LineEnd)
            text += lineEnd;
    });
    return text;
}

std::vector<TRepLine> TRepLines::ToVector() const
{
    std::vector<TRepLine> lines;
    ForEach([&](const TRepLine &line) { lines.push_back(line); });
    return lines;
}

void TRepLines::openSpool()
{
    const QByteArray folder = QFile::encodeName(temporaryFolder());
#ifdef O_TMPFILE
    // An unnamed file: nothing in the folder to follow, guess or leave behind.
    m_spoolFd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
#endif
    // Reached when the system has no unnamed files or the folder's file system refuses them.
    // mkostemp writes the chosen name into the pattern, and the name is removed at once; the open
    // descriptor keeps the file alive.
    if (m_spoolFd < 0) {
        QByteArray pattern = folder + "/kivlinesXXXXXX";
        m_spoolFd = ::mkostemp(pattern.data(), O_CLOEXEC); // O_EXCL, owner-only
        if (m_spoolFd >= 0)
            ::unlink(pattern.constData());
    }
    if (m_spoolFd < 0)
        spoolError(errno);
}

void TRepLines::spoolOlderLines()
{
    // Opened at the first spooling, so short reports never touch the disk. The caller makes sure
    // there are at least two lines; with an empty tail the size less one would wrap around.
    if (m_spoolFd < 0)
        openSpool();
    // Every line but the last: ClearLastLineEnd and the page output read the last line.
    const std::size_t moving = m_tail.size() - 1;
    // Sized once: growing a buffer of megabytes by doubling copied it again and again.
    std::string buffer;
    buffer.reserve(m_tailBytes + 5 * moving);
    for (std::size_t i = 0; i < moving; ++i) {
        const TRepLine &line = m_tail[i];
        const std::uint32_t size = std::uint32_t(line.Text.size());
        // The length takes four bytes in a fixed byte order and the line end one; ForEach decodes
        // exactly this layout, so the two have to change together.
        const char header[5] = {char(size & 0xFF), char((size >> 8) & 0xFF),
            char((size >> 16) & 0xFF), char((size >> 24) & 0xFF), char(line.LineEnd ? 1 : 0)};
        buffer.append(header, sizeof header);
        buffer += line.Text;
    }
    // Always written from the counted end, not from where the descriptor happens to stand:
    // emptying the file does not move its position, and bytes of a write that failed halfway are
    // overwritten this way.
    if (::lseek(m_spoolFd, off_t(m_spoolSize), SEEK_SET) < 0)
        spoolError(errno);
    spoolWriteAll(m_spoolFd, buffer.data(), buffer.size());
    // The counters and the tail change only after the write has succeeded. If it throws, the lines
    // are still in the tail and the spool still ends at its old size.
    m_spoolSize += std::int64_t(buffer.size());
    m_spoolCount += std::int64_t(moving);
    // The list keeps its capacity: it fills to the same size again before the next spool.
    m_tail.erase(m_tail.begin(), m_tail.begin() + std::ptrdiff_t(moving));
    m_tailBytes = m_tail.empty() ? 0 : m_tail.back().Text.size() + sizeof(TRepLine);
}

// Pages

THVornPage::THVornPage(int index)
    : DeferTableAction(index > 0)
    , Index(index)
{ }

THVornPage &THVornPages::AddPage()
{
    // The count before the addition is the new page's index; pages from index 1 on start with
    // DeferTableAction set.
    const int index = Count();
    m_pages.push_back(std::make_unique<THVornPage>(index));
    for (TPageLayoutPart *part : Parts) {
        // A loop rather than a single addition, so a part that has fallen behind the number of
        // pages catches up here.
        while (int(part->PageInfo.size()) < Count())
            part->PageInfo.push_back(std::make_unique<TPartPage>());
    }
    return *m_pages.back();
}

void THVornPages::DeleteLastPage()
{
    if (m_pages.empty())
        return;
    const std::size_t index = m_pages.size() - 1;
    m_pages.pop_back();
    for (TPageLayoutPart *part : Parts) {
        // Parts that never reached this page are left alone. The columns' PageIndex is not changed
        // here.
        if (part->PageInfo.size() > index)
            part->PageInfo.erase(part->PageInfo.begin() + std::ptrdiff_t(index));
    }
}

void THVornPages::SetThroughNames(const AnsiString &text)
{
    // A new text replaces the names set before. Names beyond kMaxThroughNames are dropped, and an
    // empty text leaves no through columns.
    ThroughNames.clear();
    int pos = 1;
    AnsiString item;
    bool more = !text.empty();
    while (more && int(ThroughNames.size()) < kMaxThroughNames) {
        more = NextItem(item, text, pos, ',');
        ThroughNames.push_back(TrimText(item));
    }
}

// The layout

void SnapToMaskGrid(TPageEnv &env)
{
    const TPageRun &run = env.RunOut;
    int unit = 0;
    // The first explicit grid column sets the unit, or else the first MASKWIDTHES entry. Without a
    // positive unit the columns keep their widths.
    if (run.ExplicitMaskCols.Count() > 0)
        unit = run.ExplicitMaskCols.GetItem(0).Width;
    else if (!env.Layout.MaskWidths.empty())
        unit = env.Layout.MaskWidths[0];
    if (unit <= 0)
        return;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        if (!col.ChangeMaskSpan)
            continue;
        const int f = fullWidth(col);
        // Rounded up to whole units: with unit 100 a full width of 250 first gives 2, and since
        // 200 is too little, 3. Width becomes 300 less the borders, so the column with its borders
        // fills the grid exactly.
        int n = f / unit;
        if (n * unit < f)
            ++n;
        col.MaskSpan = n;
        col.Width = n * unit - col.MaxLeftBorder - col.MaxRightBorder;
    }
}

namespace {

// One pass of the split over given widths: the page of every non-through column, or false
// when a page index reaches the ceiling (ceiling < 0: none, pages are added).
struct TSplitResult
{
    std::vector<int> PageOf; // by column index, -1 for columns not placed
    std::vector<std::int64_t> PageWidths;
};

bool splitColumns(TPageEnv &env, const std::vector<int> &widths, int ceiling, TSplitResult &out)
{
    const THVornPages &pages = env.Pages;
    TCols &cols = env.Cols;
    const int n = cols.Count();
    // The widths come in as a separate list, so ApplyAddWidths can try several without touching
    // the columns. Sums are 64 bits wide, so large column widths do not overflow.
    const auto full = [&](int i) {
        const TCol &col = *cols.GetItem(i);
        return std::int64_t(widths[std::size_t(i)]) + col.MaxLeftBorder + col.MaxRightBorder;
    };
    // Width, count and grid columns of the through columns. They appear on every page, so each
    // page starts from these values.
    std::int64_t tw = 0, tc = 0, tm = 0;
    for (int i = 0; i < n; ++i) {
        const TCol &col = *cols.GetItem(i);
        if (col.OnEveryPage && col.Shown) {
            tw += full(i);
            ++tc;
            tm += col.MaskSpan;
        }
    }
    out.PageOf.assign(std::size_t(n), -1);
    out.PageWidths.assign(1, tw);
    std::int64_t count = tc, mask = tm;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        TCol &col = *cols.GetItem(i);
        // Numbers the shown columns from 1, through columns included. The result does not depend
        // on the widths, so repeated trials write the same numbers.
        if (col.Shown)
            col.VisibleNo = ++v;
        if (col.OnEveryPage || !col.Shown)
            continue;
        const std::int64_t f = full(i);
        std::int64_t xw = 0, xc = 0, xm = 0;
        // The first column of a group kept together looks ahead over its followers and moves to
        // the next page if they would not fit with it. The followers are still tested one by one,
        // so a group larger than a page is split in the end.
        if (col.TogetherPos == 1) {
            for (int j = i + 1; j < n && cols.GetItem(j)->TogetherPos > 1; ++j) {
                xw += full(j);
                ++xc;
                xm += cols.GetItem(j)->MaskSpan;
            }
        }
        ++count;
        mask += col.MaskSpan;
        // A limit of 0 means none. With a limit of 1000, 700 used, a column of 200 and a follower
        // of 150, the sum of 1050 starts a new page although the column alone would fit.
        const bool tooWide = pages.MaxWidth > 0 && out.PageWidths.back() + f + xw > pages.MaxWidth;
        const bool tooMany = !tooWide && pages.MaxCols > 0 && count + xc > pages.MaxCols;
        const bool tooMasked
            = !tooWide && !tooMany && pages.MaxMaskCols > 0 && mask + xm > pages.MaxMaskCols;
        if (tooWide || tooMany || tooMasked) {
            if (ceiling >= 0 && int(out.PageWidths.size()) >= ceiling)
                return false;
            out.PageWidths.push_back(tw);
            // The new page counts the through columns and this one. Its width starts with the
            // through columns only, because this column's width is added below for both cases.
            count = tc + 1;
            mask = tm + col.MaskSpan;
        }
        out.PageOf[std::size_t(i)] = int(out.PageWidths.size()) - 1;
        out.PageWidths.back() += f;
    }
    return true;
}

std::vector<int> currentWidths(const TCols &cols)
{
    std::vector<int> widths;
    for (int i = 0; i < cols.Count(); ++i)
        widths.push_back(cols.GetItem(i)->Width);
    return widths;
}

int clampedWidth(std::int64_t width)
{
    return int(std::clamp<std::int64_t>(width, INT_MIN, INT_MAX));
}

} // namespace

void SplitIntoPages(TPageEnv &env)
{
    if (env.Pages.Count() == 0)
        env.Pages.AddPage();
    TSplitResult split;
    splitColumns(env, currentWidths(env.Cols), -1, split);
    // Pages are only added here, never removed, even when the columns now need fewer.
    while (env.Pages.Count() < int(split.PageWidths.size()))
        env.Pages.AddPage();
    for (int i = 0; i < env.Cols.Count(); ++i) {
        // Through columns and columns not shown have -1 here and keep their old PageIndex.
        if (split.PageOf[std::size_t(i)] >= 0)
            env.Cols.GetItem(i)->PageIndex = split.PageOf[std::size_t(i)];
    }
    // Only the pages the split reached get their widths; later pages of an earlier layout keep
    // no columns.
    for (int p = 0; p < env.Pages.Count(); ++p) {
        partPage(env, p).Width
            = p < int(split.PageWidths.size()) ? clampedWidth(split.PageWidths[std::size_t(p)]) : 0;
    }
}

void ApplyAddWidths(TPageEnv &env)
{
    if (!env.Layout.AddWidth)
        return;
    TCols &cols = env.Cols;
    // No column can grow by more than its own allowance, so the largest one is the last step worth
    // trying.
    int a = 0;
    for (int i = 0; i < cols.Count(); ++i) {
        const TCol &col = *cols.GetItem(i);
        if (col.Shown)
            a = std::max(a, col.AddWidth);
    }
    if (a < 1)
        return;
    // The pages that exist after SplitIntoPages are the ceiling, so that has to run first: growing
    // may use up free room but must not cost another page.
    const int ceiling = std::max(env.Pages.Count(), 1);
    const auto grown = [&](int step) {
        std::vector<int> widths = currentWidths(cols);
        for (int i = 0; i < cols.Count(); ++i) {
            const TCol &col = *cols.GetItem(i);
            if (!col.Shown || col.AddWidth <= 0)
                continue;
            // Each column grows by the step or its own allowance, whichever is smaller: allowances
            // of 30 and 100 at step 50 give 30 and 50. The base is the column's Width, which stays
            // unchanged until a step has been chosen.
            std::int64_t w = std::int64_t(col.Width) + std::min(col.AddWidth, step);
            if (col.MaxWidth > 0)
                w = std::min<std::int64_t>(w, col.MaxWidth);
            widths[std::size_t(i)] = clampedWidth(w);
        }
        return widths;
    };
    // The largest step before the first that needs another page. Wider columns never need
    // fewer pages, so the steps that fit form a prefix: halving finds its end in a few trials
    // even for an allowance of millions, where trying every step would not end.
    int accepted = 0;
    // One past the largest step counts as failing without a trial, so the largest itself can still
    // be reached. With a = 10 and 7 the last step that fits, the trials are 5, 8, 6 and 7.
    int failed = a + 1;
    TSplitResult best;
    while (failed - accepted > 1) {
        const int s = accepted + (failed - accepted) / 2;
        TSplitResult trial;
        if (splitColumns(env, grown(s), ceiling, trial)) {
            accepted = s;
            // Kept with the accepted step: wider columns may fall on other pages than in the first
            // split, so widths and page numbers must come from the same trial.
            best = std::move(trial);
        } else {
            failed = s;
        }
    }
    if (accepted == 0)
        return;
    const std::vector<int> widths = grown(accepted);
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &col = *cols.GetItem(i);
        if (!col.Shown)
            continue;
        col.Width = widths[std::size_t(i)];
        if (!col.OnEveryPage && best.PageOf[std::size_t(i)] >= 0)
            col.PageIndex = best.PageOf[std::size_t(i)];
    }
    // Added up again from the widths just set; a through column counts towards every page.
    for (int p = 0; p < env.Pages.Count(); ++p) {
        std::int64_t w = 0;
        for (int i = 0; i < cols.Count(); ++i) {
            const TCol &col = *cols.GetItem(i);
            if (col.Shown && (col.OnEveryPage || col.PageIndex == p))
                w += fullWidth(col);
        }
        partPage(env, p).Width = clampedWidth(w);
    }
}

void MaskSubWidths(
    const std::vector<int> &maskWidths, int first, int count, int total, int &remainder, int &even)
{
    // Fixed before the loop, which lowers count. Afterwards count is the number of free
    // sub-columns and total the width left for them.
    const int end = first + count;
    for (int p = std::max(first, 0); p < end && p < int(maskWidths.size()); ++p) {
        if (maskWidths[std::size_t(p)] >= 0) {
            --count;
            total -= maskWidths[std::size_t(p)];
        }
    }
    if (count == 1) {
        remainder = total;
        even = 0;
    } else if (count <= 0) {
        // No sub-column is free, so appendSubColumns, which takes the given widths, uses neither
        // value.
        even = 10;
        remainder = 10;
    } else {
        // A total of 100 over 3 gives an even share of 33 and a remainder of 34. When the given
        // widths have used up everything, the first free sub-column still gets 10, so the column
        // does not vanish.
        even = total / count;
        remainder = total - (count - 1) * even;
        if (remainder <= 0 && even <= 0)
            remainder = 10;
    }
}

void SyncGroupRows(TPageEnv &env, int page)
{
    TGrpRows &rows = partPage(env, page).GroupRows;
    while (rows.Count() > env.Groups.Count())
        rows.Items.pop_back();
    while (rows.Count() < env.Groups.Count())
        rows.AddItem();
    // The old rows go before the grid they were built on is cleared, and before the texts whose
    // addresses their cells were given.
    for (auto &row : rows.Items) {
        row->HeadRow.reset();
        row->NumRow.reset();
        row->TotalRow.reset();
        row->Texts.clear();
    }
}

void BuildPageRows(TPageEnv &env, int page)
{
    TPartPage &pp = partPage(env, page);
    TPageRun &run = env.RunOut;
    const TPageLayoutPart &layout = env.Layout;
    pp.MaskCols.Clear();
    // Made anew at every layout: the report type and NOCOL may have changed since the last.
    const auto freshRow = [&] {
        auto row = std::make_unique<TVirRow>(run.ReportType, run.Styles, &pp.MaskCols, AnsiString(),
            AnsiString(), layout.ColumnLayout, run.RtfColors, run.RtfFonts);
        row->RowProp = layout.BodyRowProp;
        row->RowProp.Number = -1;
        return row;
    };
    pp.BodyRow = freshRow();

    int firstUsed = -1, lastUsed = -1;
    // Both builders fill MaskCols, add the body cells and report the used grid range; only the
    // multi-row one lets columns stand below each other.
    if (layout.CellDescs || layout.MultiRowCross)
        buildMultiRowGrid(env, page, firstUsed, lastUsed);
    else
        buildSingleRowGrid(env, page, firstUsed, lastUsed);
    if (layout.MaskLevels || layout.MaskColsVisible) {
        // Level and visibility ranges may reach past the last column. Grid columns without a width
        // (-1) are added up to the end of those ranges, so the settings there are not lost.
        const int n = std::max(layout.MaskLevels ? layout.MaskLevels->LastTo() + 1 : 0,
            layout.MaskColsVisible ? layout.MaskColsVisible->LastTo() + 1 : 0);
        while (pp.MaskCols.Count() < n) {
            const int position = pp.MaskCols.Count() + 1;
            const int level = layout.MaskLevels ? layout.MaskLevels->ValueAt(position, 0) : 0;
            const bool visible
                = layout.MaskColsVisible ? layout.MaskColsVisible->ValueAt(position, 1) != 0 : true;
            pp.MaskCols.AddCol(-1, visible, level);
        }
    }
    // Only these two spreadsheet formats take the explicit column list. It is merged once the grid
    // is complete and before the body row is prepared on it.
    if (run.ReportType == rtHExcel || run.ReportType == rtFlatODS)
        pp.MaskCols.MergeFrom(run.ExplicitMaskCols, true);
    pp.BodyRow->Prepare();
    if (run.ReportType == rtText)
        pp.BodyRow->SetBottomPattern(layout.UnderlinePattern);

    pp.TextRow = freshRow();
    if (firstUsed >= 0) {
        // A single cell across the whole used range. It refers to the page's TextRowText, so the
        // text can change from one use to the next without a new row.
        TVirCell *cell = pp.TextRow->AddCell(firstUsed, lastUsed, 0, 0, -1, 0, chtToEnd, nullptr,
            nullptr, false, TTextRef {&pp.TextRowText, nullptr}, 0, 0, {}, {}, {}, {}, -1, -1, {},
            {}, -1, {}, {});
        cell->OwnProp = layout.TextStyle;
        cell->OwnPropPointer = &cell->OwnProp;
    }
    pp.TextRow->Prepare();
}

namespace {

bool shownNow(const TCol &column)
{
    // Used both to count the cases and to walk through them, so the two agree on which cases take
    // a place.
    return column.Shown;
}

// The table's shown cases placed in its block from the start row on, block column i and block
// row j from (1, 1): cases of upper block rows take one sub-row, those of the last reach down to
// the end (or through the row count); in the last block column the last visible column takes up
// what the block leaves of the given column count (unit span 0 or more). bodyIndex >= 0: only
// that body column of each case.
void placeCrossCases(THors &table, int startRow, int rowCount, int colCount, int totalRows,
    int unitSpan, int bodyIndex)
{
    const int blockCols = std::max(table.BlockCols, 1);
    const int blockRows = std::max(table.BlockRows, 1);
    // No more cases than the block has places. A block of 3 columns and 2 rows with 5 cases fills
    // (1,1), (2,1), (3,1), (1,2), (2,2); with cdDownRight it goes down each column first.
    const int count = std::min(table.UsedHeadCount, blockCols * blockRows);
    int i = 1, j = 1;
    for (int placed = 0, at = -1; placed < count; ++placed) {
        at = NextInHead(table, at, shownNow);
        if (at < 0)
            break;
        const int from = startRow + j - 1;
        int to = from;
        TCellHeightType kind = chtOneLevel;
        // The last block row takes the sub-rows that are left: from start 0 with 4 rows of 6 in
        // all and 2 block rows, the second begins at 1 and ends at 3. If nothing follows below, it
        // runs to the end, written as 1000000.
        if (j == blockRows) {
            if (startRow + rowCount < totalRows) {
                to = startRow + rowCount - 1;
                kind = to == from ? chtOneLevel : chtFix;
            } else {
                to = 1000000;
                kind = chtToEnd;
            }
        }
        TCol *lastVisible = nullptr;
        const THor &entry = *table.GetItem(at);
        for (std::size_t b = 0; b < entry.BodyCols.size(); ++b) {
            if (bodyIndex >= 0 && int(b) != bodyIndex)
                continue;
            TCol &column = *entry.BodyCols[b];
            column.HeadRowFrom = from;
            column.HeadRowTo = to;
            column.HeadKind = kind;
            // Set back to the base first, since an earlier layout may have widened the column as
            // the last of its block.
            column.MaskSpan = column.BaseMaskSpan;
            if (column.Shown)
                lastVisible = &column;
        }
        // With 8 grid columns for a block that needs 6, the last visible column becomes 2 wider. A
        // negative unitSpan turns this off, and a result below 1 is ignored.
        if (i == blockCols && unitSpan >= 0 && lastVisible) {
            const int span = lastVisible->BaseMaskSpan + (colCount - unitSpan);
            if (span >= 1)
                lastVisible->MaskSpan = span;
        }
        if (table.Direction == cdDownRight) {
            if (++j > blockRows) {
                j = 1;
                ++i;
            }
        } else if (++i > blockCols) {
            i = 1;
            ++j;
        }
    }
}

THors *crossAt(const TPageEnv &env, int index)
{
    const std::vector<THors *> &crosses = env.Layout.Crosses;
    // An index out of range and a table without entries both give null, so callers can use the
    // first entry without another test.
    return index >= 0 && index < int(crosses.size()) && !crosses[std::size_t(index)]->Items.empty()
        ? crosses[std::size_t(index)]
        : nullptr;
}

} // namespace

void CalcHeadRowRanges(TPageEnv &env)
{
    TCols &cols = env.Cols;
    TCellDescs *descs = env.Layout.CellDescs;
    // Each table's used cases and its block for them, stored for the cell descriptors and the
    // formula functions.
    for (THors *table : env.Layout.Crosses) {
        if (table->Items.empty())
            continue;
        table->UsedHeadCount = CountInHead(*table, shownNow);
        CalcCrossRowsCols(*table, table->UsedHeadCount, table->BlockCols, table->BlockRows);
    }
    if (!descs) {
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &col = *cols.GetItem(i);
            if (col.CrossRole == htHorBody)
                continue;
            // Without cell descriptors an ordinary column covers all sub-rows, beside the cross
            // blocks, which start at sub-row 0. The total of 0 passed below makes each block's
            // last row run to the end.
            col.HeadRowFrom = 0;
            col.HeadRowTo = 1000000;
            col.HeadKind = chtToEnd;
        }
        for (THors *table : env.Layout.Crosses)
            if (!table->Items.empty())
                placeCrossCases(*table, 0, table->BlockRows, table->BlockCols, 0, -1, -1);
        return;
    }
    if (!env.Layout.Crosses.empty()) {
        // Both callbacks refer to this env, so they hold only as long as it lives; they are set
        // again at every call. For a missing or empty table they answer 1.
        descs->CrossRows = [&env](int index) {
            const THors *table = crossAt(env, index);
            return table ? table->BlockRows : 1;
        };
        descs->CrossCols = [&env](int index) {
            const THors *table = crossAt(env, index);
            return table ? std::max(CrossBlockMaskSpan(*table, -1), 1) : 1;
        };
        // The grid columns of the rectangles first: the block's width is spread over them. The
        // rows stay those of the column list (ranges "to the end" would count a million).
        const int rows = descs->MaskRowCount;
        descs->CalcMaskCols();
        descs->MaskRowCount = rows;
        descs->CalcWidths();
        descs->CalcColCounts();
    } else {
        // Without cross tables nothing expands, so the positions in the sheet are those of the
        // descriptors.
        for (TCellDesc &desc : descs->Items) {
            desc.SheetRowOffset = desc.MaskRow;
            desc.SheetRowHeight = desc.MaskRows;
            desc.ColCount = desc.MaskCols;
        }
        descs->SheetRowCount = descs->MaskRowCount;
    }
    const int total = descs->SheetRowCount;
    for (TCellDesc &desc : descs->Items) {
        const int row = desc.SheetRowOffset;
        const int rows = desc.SheetRowHeight;
        if (THors *table = desc.CrossIndex >= 0 ? crossAt(env, desc.CrossIndex) : nullptr) {
            const THor &first = *table->Items.front();
            // -1 stands for a descriptor that holds the whole table; otherwise only one body
            // column of each case is placed in its rectangle.
            const int body = desc.Column ? desc.CrossColIndex : -1;
            int unit = ShownWidth(first);
            if (body >= 0) {
                const bool known = body < int(first.BodyCols.size());
                unit = known && first.BodyCols[std::size_t(body)]->ShownInit
                    ? first.BodyCols[std::size_t(body)]->BaseMaskSpan
                    : 0;
            }
            // The block needs its columns times the unit, and the last visible column takes the
            // rest: 2 block columns of 3 in a rectangle 8 wide leave 2 over.
            placeCrossCases(*table, row, rows, desc.ColCount, total, table->BlockCols * unit, body);
            continue;
        }
        TCol *col = desc.Column;
        if (!col)
            continue;
        col->MaskSpan = desc.ColCount;
        col->HeadRowFrom = row;
        // A rectangle with rows below it keeps its exact height: row 0 with 2 rows of 3 in all
        // covers 0 to 1 as chtFix. One that touches the bottom runs to the end.
        if (row + rows < total) {
            col->HeadRowTo = row + rows - 1;
            col->HeadKind = rows == 1 ? chtOneLevel : chtFix;
        } else {
            col->HeadRowTo = 1000000;
            col->HeadKind = chtToEnd;
        }
    }
}

namespace {

// A multi-row layout: the body's cells take head sub-rows (cell descriptors, cross blocks).
bool multiRowLayout(const TPageEnv &env)
{
    return env.Layout.CellDescs || env.Layout.MultiRowCross;
}

// The body sub-rows the columns shown on the page begin in (1 for a one-row layout).
int bodySubRows(TPageEnv &env, int page)
{
    // The highest starting sub-row plus one: a column beginning in sub-row 2 makes 3. The layout
    // test in the loop condition keeps a one-row layout at 1.
    int count = 1;
    for (int i = 0; multiRowLayout(env) && i < env.Cols.Count(); ++i)
        if (env.Cols.GetItem(i)->IsShownOnPage(page))
            count = std::max(count, env.Cols.GetItem(i)->HeadRowFrom + 1);
    return count;
}

// The column's cell in a row that follows the body's sub-rows: it begins in `band`.
bool inBand(const TPageEnv &env, const TCol &col, int band)
{
    // In a one-row layout all columns belong to band 0, whatever their HeadRowFrom holds.
    return multiRowLayout(env) ? col.HeadRowFrom == band : band == 0;
}

// The sub-rows of a numbers or totals cell: those of the body cell in a multi-row layout.
void addBandCell(const TPageEnv &env, TVirRow &row, TCol &col, int first, int last)
{
    if (multiRowLayout(env))
        addColumnCell(
            row, col, first, last, col.HeadRowFrom, col.HeadRowTo, TCellHeightType(col.HeadKind));
    else
        addColumnCell(row, col, first, last, 0, 0, chtToEnd);
}

} // namespace

void BuildHeadRowCells(TPageEnv &env, int page, int level, TVirRow &row, TGrpRow &grp)
{
    const TGroupBy &g = *env.Groups.GetItem(level);
    TCols &cols = env.Cols;
    std::vector<TUnionColData *> unions;
    if (env.Unions) {
        for (TUnionColData &u : env.Unions->Items) {
            if (u.Valid && u.FromCol && u.ToCol)
                unions.push_back(&u);
        }
    }
    const auto indexOf = [&](const TCol *col) {
        for (int i = 0; i < cols.Count(); ++i) {
            if (cols.GetItem(i) == col)
                return i;
        }
        return -1;
    };
    const auto covers = [&](const TUnionColData &u, int i) {
        // A union covers the list positions from its first to its last column, both included; one
        // whose first column is no longer in the list covers nothing.
        const int from = indexOf(u.FromCol);
        const int to = indexOf(u.ToCol);
        return from >= 0 && from <= i && i <= to;
    };
    // A reversed range covers no column: it is reported before anything is placed.
    for (const TUnionColData *u : unions) {
        if (indexOf(u->ToCol) < indexOf(u->FromCol))
            VornError(env.Run, recBadColSpan, {u->FromRef, u->ToRef});
    }
    // The deepest stack of unions over one column decides the height of a band. Unions of 1 and 2
    // sub-rows over the same column give depth 3 and, with the caption's own sub-row, a band of 4.
    int depth = 0;
    for (int i = 0; i < cols.Count(); ++i) {
        if (!cols.GetItem(i)->IsShownOnPage(page))
            continue;
        int sum = 0;
        for (const TUnionColData *u : unions)
            sum += covers(*u, i) ? u->SubRows : 0;
        depth = std::max(depth, sum);
    }
    // A multi-row layout repeats the head's sub-rows once per body sub-row: a column's unions
    // and caption stand in the band of the sub-rows its body cell takes.
    // Cells go in band by band: a text row stacks a cell below those added before it.
    const bool bands = multiRowLayout(env);
    const int bandHeight = depth + 1;
    const int bandCount = bodySubRows(env, page);
    for (int band = 0; band < bandCount; ++band) {
        for (int r = 0; r <= depth; ++r) {
            for (int i = 0; i < cols.Count(); ++i) {
                TCol &col = *cols.GetItem(i);
                if (!col.IsShownOnPage(page))
                    continue;
                if (!inBand(env, col, band))
                    continue;
                const int base = band * bandHeight;
                // a runs down the unions that cover this column, in list order, and holds the
                // sub-row where the next one begins. With unions of 1 and 2 sub-rows they are
                // placed at r = 0 and r = 1, nothing happens at r = 2, and the column's own
                // caption follows at r = 3.
                int a = 0;
                bool occupied = false;
                for (TUnionColData *u : unions) {
                    if (!covers(*u, i))
                        continue;
                    if (a != r) {
                        a += u->SubRows;
                        continue;
                    }
                    // This union occupies sub-row r from its first column on.
                    const int from = indexOf(u->FromCol);
                    const int to = indexOf(u->ToCol);
                    int start = -1, end = -1;
                    if (to < from) {
                        VornError(env.Run, recBadColSpan, {u->FromRef, u->ToRef});
                        start = end = 0;
                    } else {
                        // The union is cut to this page: it runs from its first to its last column
                        // shown here, so a union over several pages gets a cell on each.
                        // PagePosition counts from 1, cells from 0.
                        for (int j = from; j <= to && start < 0; ++j) {
                            if (cols.GetItem(j)->IsShownOnPage(page))
                                start = cols.GetItem(j)->PagePosition(page, true) - 1;
                        }
                        for (int j = to; j >= from && end < 0; --j) {
                            if (cols.GetItem(j)->IsShownOnPage(page))
                                end = cols.GetItem(j)->PagePosition(page, false) - 1;
                        }
                    }
                    auto caption = std::make_unique<AnsiString>();
                    if (u->CaptionFormat) {
                        // A cross entry's union keeps the head values it was prepared with.
                        if (u->Kind != ucCrossHead && u->CrossIndex == -1)
                            u->CaptionFormat->PrepareForColumn(false, level);
                        u->CaptionFormat->ApplyPrepared(*caption, env.Pages.PageWidth,
                            partPage(env, 0).Width, partPage(env, 0).Width);
                    }
                    TCol &first = *u->FromCol;
                    TCol &last = *u->ToCol;
                    TVirCell *cell = row.AddCell(start, end, base + r, base + r + u->SubRows - 1,
                        -1, 0, chtFix, nullptr, nullptr, false, TTextRef {caption.get(), nullptr},
                        first.MaxLeftBorder, last.MaxRightBorder, first.SepLeft, last.SepRight, {},
                        u->Sep, -1, -1, {}, {}, -1, {}, {});
                    if (cell) {
                        cell->OwnProp = u->Style ? *u->Style : EmptyCellProp;
                        cell->OwnPropPointer = &cell->OwnProp;
                    }
                    // The cell was given the address of this text, so the group row takes
                    // ownership and keeps it as long as the row is in use.
                    grp.Texts.push_back(std::move(caption));
                    // Skips the other columns of the union, or each of them would add the same
                    // cell again.
                    i = std::max(i, to);
                    occupied = true;
                    break;
                }
                if (occupied || a != r)
                    continue;
                const int start = col.PagePosition(page, true) - 1;
                const int end = col.PagePosition(page, false) - 1;
                if (!bands || col.HeadKind == chtToEnd) {
                    addColumnCell(row, col, start, end, base + r, base + r, chtToEnd);
                    continue;
                }
                // Down to the end of the band of its last body sub-row.
                const int last = col.HeadRowTo * bandHeight + depth;
                addColumnCell(
                    row, col, start, end, base + r, last, last == base + r ? chtOneLevel : chtFix);
            }
        }
    }
    row.Prepare();
    if (env.RunOut.ReportType == rtText) {
        row.PrintTopLine = !g.HeadSepTop.empty();
        row.PrintBottomLine = !g.HeadSepBottom.empty();
    }
}

void BuildNumRowCells(TPageEnv &env, int page, int level, TVirRow &row, TGrpRow &grp)
{
    const TGroupBy &g = *env.Groups.GetItem(level);
    const bool bands = multiRowLayout(env);
    for (int band = 0; band < bodySubRows(env, page); ++band) {
        int visible = 0;
        for (int i = 0; i < env.Cols.Count(); ++i) {
            TCol &col = *env.Cols.GetItem(i);
            if (!col.Shown)
                continue;
            // Counted before the page test, so the numbers run on over the pages: if a second page
            // shows the fourth and fifth visible columns, it prints 4 and 5. The count restarts in
            // each band for the same reason.
            ++visible;
            if (!col.IsShownOnPage(page) || !inBand(env, col, band))
                continue;
            auto text = std::make_unique<AnsiString>(std::to_string(visible));
            TVirCell *cell = row.AddCell(col.PagePosition(page, true) - 1,
                col.PagePosition(page, false) - 1, bands ? col.HeadRowFrom : 0,
                bands ? col.HeadRowTo : 0, -1, 0, bands ? TCellHeightType(col.HeadKind) : chtToEnd,
                &col, nullptr, false, TTextRef {text.get(), nullptr}, col.MaxLeftBorder,
                col.MaxRightBorder, col.SepLeft, col.SepRight, {}, {}, -1, -1, {}, {}, -1, {}, {});
            if (cell) {
                // The level's own number style goes over the column's head style. With the head
                // shown, an unset top border becomes 0, since the head's bottom line already
                // stands there.
                MergeTitleStyle(env.RunOut.RtfFonts, env.RunOut.ReportType, cell->OwnProp,
                    g.NumColsCellProp ? *g.NumColsCellProp : EmptyCellProp,
                    levelHeadProp(col, level), g.ShowHead);
                cell->OwnPropPointer = &cell->OwnProp;
            }
            grp.Texts.push_back(std::move(text));
        }
    }
    row.Prepare();
    row.PrintTopLine = !g.NumColsSepTop.empty();
    row.PrintBottomLine = !g.NumColsSepBottom.empty();
}

void BuildTotalRowCells(TPageEnv &env, int page, int level, TVirRow &row, TGrpRow &grp)
{
    const TGroupBy &g = *env.Groups.GetItem(level);
    TCols &cols = env.Cols;
    row.RowProp.OutlineLevel = std::int8_t(levelOutline(g, glTTotal));
    // LEGEND FROM and TO are column numbers from 1; 0 is not given.
    const bool given = g.HasLegend && g.LegendFrom >= 1 && g.LegendTo >= 1
        && g.LegendFrom <= cols.Count() && g.LegendTo <= cols.Count();
    const int fromIndex = given ? g.LegendFrom - 1 : -1;
    const int toIndex = given ? g.LegendTo - 1 : -1;
    int s = -2, e = -2;
    if (given) {
        s = cols.GetItem(fromIndex)->PagePosition(page, true) - 1;
        e = cols.GetItem(toIndex)->PagePosition(page, false) - 1;
        // One end of the legend lies on another page: that end moves inwards to the nearest column
        // shown here. When neither end is on this page, it gets no legend.
        if (e < 0 && s >= 0) {
            for (int j = toIndex - 1; j >= fromIndex && e < 0; --j) {
                if (cols.GetItem(j)->IsShownOnPage(page))
                    e = cols.GetItem(j)->PagePosition(page, false) - 1;
            }
        } else if (s < 0 && e >= 0) {
            for (int j = fromIndex + 1; j <= toIndex && s < 0; ++j) {
                if (cols.GetItem(j)->IsShownOnPage(page))
                    s = cols.GetItem(j)->PagePosition(page, true) - 1;
            }
        }
    }
    bool pending = s >= 0 && e >= 0;
    const auto addLegend = [&] {
        TCol &from = *cols.GetItem(fromIndex);
        TCol &to = *cols.GetItem(toIndex);
        TVirCell *cell = row.AddCell(s, e, 0, 0, -1, 0, chtToEnd, nullptr, nullptr, false,
            TTextRef {&grp.LegendText, nullptr}, from.MaxLeftBorder, to.MaxRightBorder,
            from.SepLeft, to.SepRight, {}, {}, -1, -1, {}, {}, -1, {}, {});
        if (cell) {
            cell->OwnProp = legendStyle(env, g, level, from, to);
            cell->OwnPropPointer = &cell->OwnProp;
        }
        pending = false;
    };
    // The legend stands in the first sub-row; the other cells in those of their body cells.
    for (int band = 0; band < bodySubRows(env, page); ++band) {
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &col = *cols.GetItem(i);
            if (!col.IsShownOnPage(page) || !inBand(env, col, band))
                continue;
            const int p = col.PagePosition(page, true) - 1;
            // Columns under the legend get no total cell of their own in the first sub-row.
            if (band == 0 && given && p >= s && p <= e)
                continue;
            // Added just before the column that follows it, so the cells go in from left to right:
            // a legend over positions 0 to 2 enters when position 3 is reached. One that reaches
            // the last column is added after the loop.
            if (band == 0 && pending && p == e + 1)
                addLegend();
            addBandCell(env, row, col, p, col.PagePosition(page, false) - 1);
        }
        if (band == 0 && pending)
            addLegend();
    }
    row.Prepare();
    if (env.RunOut.ReportType == rtText) {
        row.PrintTopLine = !g.TailSepTop.empty();
        row.PrintBottomLine = !g.TailSepBottom.empty();
    }
}

void BuildGroupRows(TPageEnv &env, int page)
{
    TPartPage &pp = partPage(env, page);
    TPageRun &run = env.RunOut;
    for (int l = 0; l < env.Groups.Count() && l < pp.GroupRows.Count(); ++l) {
        const TGroupBy &g = *env.Groups.GetItem(l);
        TGrpRow &grp = *pp.GroupRows.GetItem(l);
        // These rows share the page's grid with the body row, so BuildPageRows must have filled it
        // before.
        const auto make = [&](const AnsiString &top, const AnsiString &bottom) {
            return std::make_unique<TVirRow>(run.ReportType, run.Styles, &pp.MaskCols, top, bottom,
                env.Layout.ColumnLayout, run.RtfColors, run.RtfFonts);
        };
        // The head row is also needed by a level that repeats its head in the tail, and the total
        // row by one that shows its totals in the head.
        if (g.ShowHead || g.TailShowsHead) {
            grp.HeadRow = make(g.HeadSepTop, g.HeadSepBottom);
            BuildHeadRowCells(env, page, l, *grp.HeadRow, grp);
        }
        if (g.ShowNumCols) {
            grp.NumRow = make(g.NumColsSepTop, g.NumColsSepBottom);
            BuildNumRowCells(env, page, l, *grp.NumRow, grp);
        }
        if (g.ShowTail || g.ShowTotalInHead) {
            grp.TotalRow = make(g.TailSepTop, g.TailSepBottom);
            BuildTotalRowCells(env, page, l, *grp.TotalRow, grp);
        }
    }
}

void ResolveFreezeAndTitleCols(TPageEnv &env)
{
    TPageRun &run = env.RunOut;
    if (run.ReportType != rtHExcel && run.ReportType != rtFlatODS)
        return;
    const TPageLayoutPart &layout = env.Layout;
    int freeze = -1;
    // A column number takes precedence over a column reference. Positions are those on the first
    // page, and -1 means nothing to freeze.
    if (layout.FreezeColsNumber > 0) {
        freeze = env.Cols.PagePosition(layout.FreezeColsNumber, 0, false);
    } else if (!layout.FreezeColsRef.empty()) {
        if (const TCol *col = env.Cols.FindByRef(layout.FreezeColsRef))
            freeze = col->PagePosition(0, false);
    }
    if (freeze >= 0) {
        // FreezeCols keeps the first value found in the run, while NextFreezeCols follows the
        // latest one; the title columns below work the same way.
        if (run.FreezeCols < 0)
            run.FreezeCols = freeze;
        run.NextFreezeCols = freeze;
    }
    AnsiString titles = layout.ThroughColsText;
    if (titles.empty() && !layout.ThroughColsFirst.empty()) {
        const TCol *first = env.Cols.FindByRef(layout.ThroughColsFirst);
        const TCol *last = env.Cols.FindByRef(
            layout.ThroughColsLast.empty() ? layout.ThroughColsFirst : layout.ThroughColsLast);
        // from is made 0-based and to stays 1-based, so the range needs to be at least from + 1:
        // from 0 and to 2 name columns 1 and 2. If either column is missing on the first page, no
        // range is formed.
        const int from = first ? first->PagePosition(0, true) - 1 : -1;
        const int to = last ? last->PagePosition(0, false) : -1;
        if (!(to < from + 1 || from < 0))
            titles = "$" + ColumnLetters(from + 1) + ":$" + ColumnLetters(to);
    }
    run.NextTitleColumns = titles;
    if (run.TitleColumns.empty())
        run.TitleColumns = titles;
}

void FindGroupTextCols(TPageEnv &env, int level)
{
    TGroupBy &g = *env.Groups.GetItem(level);
    g.FirstTextCol = g.LastTextCol = -1;
    const bool hasText = std::any_of(g.TextSlots.begin(), g.TextSlots.end(),
        [](const TGroupTextSlot &slot) { return slot.Format || !slot.Text.empty(); });
    if (!hasText)
        return;
    TCols &cols = env.Cols;
    // Turns the n-th shown column, counted from 1, into its index in the whole list; -1 when fewer
    // are shown.
    const auto nthVisible = [&](int n) {
        int seen = 0;
        for (int i = 0; i < cols.Count(); ++i) {
            if (cols.GetItem(i)->Shown && ++seen == n)
                return i;
        }
        return -1;
    };
    g.FirstTextCol = nthVisible(std::max(g.TextColFrom, 1));
    if (g.TextColTo > 0) {
        g.LastTextCol = nthVisible(g.TextColTo);
    } else {
        // Before the first visible column with a total; the last visible one when none has a
        // total; the text's first column when the first visible one has a total.
        int lastBefore = -1, lastVisible = -1;
        bool totalSeen = false;
        for (int i = 0; i < cols.Count(); ++i) {
            const TCol &col = *cols.GetItem(i);
            if (!col.Shown)
                continue;
            // Stays set from the first column with a total on. If only the third of four visible
            // columns has a total, the text ends at the second.
            totalSeen = totalSeen || col.TotalType != ttNone;
            if (!totalSeen)
                lastBefore = i;
            lastVisible = i;
        }
        g.LastTextCol = !totalSeen ? lastVisible : lastBefore >= 0 ? lastBefore : g.FirstTextCol;
    }
    if (g.LastTextCol >= 0 && g.LastTextCol < g.FirstTextCol)
        g.LastTextCol = g.FirstTextCol;
}

void LayOut(TPageEnv &env)
{
    // COLSPAN references and the column-list keys are resolved by their own units before the
    // layout.
    for (int l = 0; l < env.Groups.Count(); ++l)
        FindGroupTextCols(env, l);
    bool snaps = false;
    for (int i = 0; i < env.Cols.Count(); ++i)
        snaps = snaps || env.Cols.GetItem(i)->ChangeMaskSpan;
    // Comes before the split, because it changes the widths that the split adds up.
    if (snaps)
        SnapToMaskGrid(env);
    SplitIntoPages(env);
    ApplyAddWidths(env);
    const std::size_t pages = std::size_t(env.Pages.Count());
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        // Sized for the final number of pages and cleared, since the rows that held the old
        // positions and cells are about to be replaced.
        col.PageStart.assign(pages, 0);
        if (env.Layout.HasRowSpans && col.RowSpan.Mode != rstNone && col.RowSpan.Mode != rstNoSet)
            col.PageCells.assign(pages, nullptr);
    }
    for (int p = 0; p < env.Pages.Count(); ++p) {
        // The order within a page is fixed: the old group rows are dropped, then the body row
        // refills the grid and the starts of the columns, and only then can the group rows be
        // placed on it.
        SyncGroupRows(env, p);
        BuildPageRows(env, p);
        BuildGroupRows(env, p);
    }
    // Needs the column positions on the first page, which are known only after its rows are built.
    ResolveFreezeAndTitleCols(env);
    env.Layout.FirstLayout = false;
}

void BindThroughAndEmpty(TPageEnv &env)
{
    const THVornPages &pages = env.Pages;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        col.OnEveryPage = std::any_of(
            pages.ThroughNames.begin(), pages.ThroughNames.end(), [&](const AnsiString &name) {
                return FieldItemMatches(0, 0, col.Alias, col.FieldName, name);
            });
        col.EmptyValues.clear();
        for (int e = int(pages.EmptyFields.size()) - 1; e >= 0; --e) {
            // An exclusion ("-A.X") names the column too, but takes it out.
            bool included = false;
            if (FindInFieldList(
                    0, 0, col.Alias, col.FieldName, pages.EmptyFields[std::size_t(e)], included)
                    <= 0
                || !included)
                continue;
            // Field lists and value lists belong together by index; a field list without a value
            // list gets an empty text.
            AnsiString values = e < int(pages.EmptyValues.size())
                ? pages.EmptyValues[std::size_t(e)]
                : AnsiString();
            AnsiString item;
            bool more = true;
            while (more) {
                more = CutItemEsc(item, values, ',');
                // A value the column's type cannot hold can never match: it is left out.
                Variant value;
                try {
                    TypedTextToVariant(value, item, col.DataType, TrimMode::Trim);
                } catch (const std::exception &) {
                    continue;
                }
                col.EmptyValues.push_back(value);
            }
        }
    }
}

void MergeTitleStyle(TTextSizes *fonts, int reportType, TCellProp &target, const TCellProp &style,
    const TCellProp &parent, bool topZero)
{
    // The own style is merged over the parent's. Centring is then forced whatever either of them
    // says, while the border widths of 0 or 10 fill in only where neither gave one.
    MergeCellProps(fonts, reportType, target, parent, style);
    target.HAlign = haCenter;
    if (target.Borders.Widths.Top < 0)
        target.Borders.Widths.Top = topZero ? 0 : 10;
    if (target.Borders.Widths.Bottom < 0)
        target.Borders.Widths.Bottom = 10;
}

void MarkPageCols(TCols &cols, int page)
{
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &col = *cols.GetItem(i);
        // The flag holds for one page at a time, and each call overwrites it for all columns.
        col.ShownOnPage = col.IsShownOnPage(page);
    }
}

bool MatchColValues(TCol &column)
{
    // A column without listed values sets no condition and counts as matching. ValueRef is read
    // only for columns that have such values, and must be set for them.
    if (column.EmptyValues.empty())
        return true;
    const Variant &value = *column.ValueRef;
    return std::any_of(
        column.EmptyValues.begin(), column.EmptyValues.end(), [&](const Variant &empty) {
            // Null matches only null, so a null and an empty text stay different. Other values are
            // compared by their text form.
            if (empty.isNull() || value.isNull())
                return empty.isNull() && value.isNull();
            return VariantToText(empty) == VariantToText(value);
        });
}

} // namespace kiv
