/*
 * Holds the spanning titles above a grid's title row as a stack of levels and translates between
 * title indexes and vector positions by adding up spans. AddTitle fills the stack from level 0
 * upwards and from left to right, because a title's count and span are worked out from the level
 * below. MoveTitles works downwards through the levels until the vectors themselves move. Row
 * heights take two steps: AdjustRowHeights works them out into the levels, and ApplyRowHeights
 * writes them to the grid.
 */
#include "controls/grids/kivextendedtitles.h"

#include "controls/controlsmessages.h"
#include "controls/grids/kivsimplegrid.h"
#include "controls/grids/ttextgrid.h"
#include "platform/core/exceptions.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

bool isNoCaption(const QString &caption)
{
    return caption.isEmpty() || caption.startsWith(u'-');
}

} // namespace

TExtendedTitle::TExtendedTitle(const QString &caption, int alignment, int count)
    : Alignment(alignment)
    , Caption(caption)
    , Count(count)
{ }

TExtendedTitles::TExtendedTitles(TGridVectors *vectors)
    : m_vectors(vectors)
{ }

TExtendedTitles::~TExtendedTitles() = default;

TTextGrid *TExtendedTitles::grid() const
{
    return m_vectors ? m_vectors->Grid() : nullptr;
}

void TExtendedTitles::Clear()
{
    // Titles and heights are parallel lists with one entry per level, so they have to be emptied
    // together.
    m_levels.clear();
    m_heights.clear();
    m_moved = false;
}

int TExtendedTitles::MaxIndex(int level) const
{
    if (level < 0 || level > MaxLevel())
        return -1;
    return int(m_levels[size_t(level)].size()) - 1;
}

TExtendedTitle *TExtendedTitles::GetTitle(int level, int index) const
{
    if (index < 0 || index > MaxIndex(level))
        return nullptr;
    return m_levels[size_t(level)][size_t(index)].get();
}

// Level rows count upwards from the title row: with 3 fixed rows the title row is 2, level 0 is
// row 1 and level 1 is row 0. More levels than fixed rows give a negative row, which callers must
// check for.
int TExtendedTitles::LevelRow(int level) const
{
    const TTextGrid *owner = grid();
    return owner ? owner->FixedRecCount() - level - 2 : -1;
}

int TExtendedTitles::LevelHeight(int level) const
{
    if (level < 0 || level >= int(m_heights.size()))
        return 0;
    return m_heights[size_t(level)];
}

void TExtendedTitles::SetLevelHeight(int level, int height)
{
    if (level < 0 || level >= int(m_heights.size()))
        return;
    m_heights[size_t(level)] = std::max(height, 0);
}

// With spans 2 and 3, index 0 gives 1 and index 1 gives 4. Index -1 gives -1, so FieldIndex(level,
// index - 1) + 1 is the first position of any title, the leftmost included.
int TExtendedTitles::FieldIndex(int level, int index) const
{
    if (level > MaxLevel())
        throw Exception(
            QString::fromUtf16(controlsmsg::kFieldIndexOutOfBounds).arg(level).arg(index));
    if (level < 0)
        return -1;
    const int last = std::min(index, MaxIndex(level));
    int sum = 0;
    for (int i = 0; i <= last; ++i)
        sum += m_levels[size_t(level)][size_t(i)]->Span;
    return sum - 1;
}

// Adds up spans until they pass the position: with spans 2 and 3, position 1 gives title 0 and
// position 2 gives title 1. Position 7 lies past the end and gives the last title, so callers that
// care compare with FieldIndex first.
int TExtendedTitles::TitleIndex(int level, int position) const
{
    if (level > MaxLevel())
        throw Exception(QString::fromUtf16(controlsmsg::kTitleIndexOutOfBounds).arg(position));
    if (position < 0 || level < 0)
        return -1;
    int end = 0;
    const Level &titles = m_levels[size_t(level)];
    for (size_t i = 0; i < titles.size(); ++i) {
        end += titles[i]->Span;
        if (position < end)
            return int(i);
    }
    return MaxIndex(level);
}

TExtendedTitle *TExtendedTitles::TitleAt(int level, int position) const
{
    const int index = TitleIndex(level, position);
    TExtendedTitle *title = GetTitle(level, index);
    // The offset is written into the shared title and holds only until the next call: with spans 2
    // and 3, position 3 is offset 3 - 1 = 2 in title 1.
    if (title)
        title->Offset = position - FieldIndex(level, index - 1);
    return title;
}

QString TExtendedTitles::CaptionAt(int row, int position, TExtendedTitle *&title) const
{
    title = nullptr;
    const int level = -row - 2;
    if (level < 0 || level > MaxLevel() || position < 0
        || position > FieldIndex(level, MaxIndex(level)))
        return {};
    title = TitleAt(level, position);
    if (!title)
        return {};
    // This empties the stored caption for good; isNoCaption treats both forms alike, so the
    // merging of levels does not change.
    if (title->Caption.startsWith(u'-'))
        title->Caption.clear();
    return title->Caption;
}

bool TExtendedTitles::AddTitle(int level, int index, TExtendedTitle *title)
{
    // Ownership is taken before the checks, so each refusal below frees the title.
    OwnedPtr<TExtendedTitle> owned(title);
    if (!title || level < 0 || level > MaxLevel() + 1)
        return false;
    if (level == MaxLevel() + 1) {
        if (index != 0)
            return false;
        // A new level needs its height entry at the same time, or SetLevelHeight would ignore it.
        m_levels.emplace_back();
        m_heights.push_back(0);
    } else if (index != MaxIndex(level) + 1) {
        return false;
    }
    Level &titles = m_levels[size_t(level)];
    // What the earlier titles of the level cover below.
    int coveredBelow = 0;
    for (const auto &earlier : titles)
        coveredBelow += std::max(earlier->Count, 0);
    // The level owns the title from here on; the raw pointer stays valid for the lines below.
    titles.push_back(std::move(owned));
    // A count of -1 takes what is left of the level below: with 5 titles there and 2 already
    // covered, it becomes 3. On level 0 it becomes 1 vector.
    if (title->Count == -1)
        title->Count = level == 0 ? 1 : std::max(MaxIndex(level - 1) + 1 - coveredBelow, 0);
    if (title->Span == 0) {
        if (level == 0) {
            title->Span = title->Count;
        } else {
            int span = 0;
            for (int i = coveredBelow; i < coveredBelow + title->Count; ++i)
                if (const TExtendedTitle *child = GetTitle(level - 1, i))
                    span += child->Span;
            title->Span = span;
        }
    }
    return true;
}

// Level 0 titles advance by their span in vectors, higher ones by their count of titles. The index
// may be at most one past the last title, since each earlier title is dereferenced.
int TExtendedTitles::firstChild(int level, int index) const
{
    int first = 0;
    for (int i = 0; i < index; ++i) {
        const TExtendedTitle *title = GetTitle(level, i);
        first += level == 0 ? title->Span : std::max(title->Count, 0);
    }
    return first;
}

int TExtendedTitles::childCount(int level, int index) const
{
    const TExtendedTitle *title = GetTitle(level, index);
    if (!title)
        return 0;
    return level == 0 ? title->Span : std::max(title->Count, 0);
}

void TExtendedTitles::MoveTitles(int level, int from, int to)
{
    m_moved = true;
    if (level < 0) {
        if (!m_vectors)
            return;
        if (TCollectionItem *vector = m_vectors->Items(from);
            vector && to >= 0 && to < m_vectors->Count())
            vector->SetIndex(to);
        return;
    }
    if (from == to || !GetTitle(level, from) || !GetTitle(level, to))
        return;
    // The children go as a block to where the target's children are: before them when moving
    // left, after them when moving right; each child takes its own children along.
    const int first = firstChild(level, from);
    const int count = childCount(level, from);
    // With child counts 2 and 3, moving title 1 to 0 moves children 2, 3, 4 to 0, 1, 2. Each one
    // lands before those still waiting, so their indexes hold.
    if (to < from) {
        const int target = firstChild(level, to);
        for (int i = 0; i < count; ++i)
            MoveTitles(level - 1, first + i, target + i);
    } else {
        // Here each removal shifts the next child into the same place: moving title 0 to 1 with
        // counts 2 and 3 moves child 0 to 4 twice, which keeps the order of the two.
        const int targetEnd = firstChild(level, to) + childCount(level, to) - 1;
        for (int i = 0; i < count; ++i)
            MoveTitles(level - 1, first, targetEnd);
    }
    m_moved = true;
    Level &titles = m_levels[size_t(level)];
    // The title goes last, because firstChild and childCount above read the old order. The target
    // is its final index in both directions.
    auto moving = std::move(titles[size_t(from)]);
    titles.erase(titles.begin() + from);
    titles.insert(titles.begin() + to, std::move(moving));
}

// Positions outside the levels or right of the last title count as empty too.
bool TExtendedTitles::emptyAt(int level, int position) const
{
    if (level < 0 || level > MaxLevel() || position < 0
        || position > FieldIndex(level, MaxIndex(level)))
        return true;
    const TExtendedTitle *title = GetTitle(level, TitleIndex(level, position));
    return !title || isNoCaption(title->Caption);
}

int TExtendedTitles::EmptyLevelsAbove(int level, int index) const
{
    if (!GetTitle(level, index))
        return 0;
    // The title's first vector stands for the whole title when looking upwards.
    const int position = FieldIndex(level, index - 1) + 1;
    int count = 0;
    for (int above = level + 1; above <= MaxLevel() && emptyAt(above, position); ++above)
        ++count;
    return count;
}

// Counting stops at the first level with a caption, so an empty level above that one is not merged
// into the ordinary title.
int TExtendedTitles::MergedLevelCount(int position) const
{
    int count = 0;
    for (int level = 0; level <= MaxLevel() && emptyAt(level, position); ++level)
        ++count;
    return count;
}

void TExtendedTitles::AdjustRowHeights()
{
    TTextGrid *owner = grid();
    if (!owner)
        return;
    TCanvas *canvas = owner->Canvas();
    TFont saved;
    // The canvas font is changed for measuring, so a copy is kept and put back at the end.
    saved.Assign(canvas->Font());
    for (int level = MaxLevel(); level >= 0; --level) {
        const int row = LevelRow(level);
        if (row < 0 || row >= owner->RowCount())
            continue;
        int height = LevelHeight(level) > 0 ? LevelHeight(level) : owner->RowHeights(row);
        for (int index = 0; index <= MaxIndex(level); ++index) {
            const TExtendedTitle *title = GetTitle(level, index);
            if (isNoCaption(title->Caption))
                continue;
            // Set anew for each title, so that a special size does not carry over to the next one.
            canvas->SetFont(owner->Font());
            if (title->FontSize > 0)
                canvas->Font()->SetSize(title->FontSize);
            const int needed = canvas->TextHeight(u"Wg"_s) + 3;
            // The empty rows above that the title takes over count towards its room.
            int above = 0;
            for (int k = 1; k <= EmptyLevelsAbove(level, index); ++k) {
                const int aboveRow = LevelRow(level + k);
                if (aboveRow >= 0)
                    above += owner->RowHeights(aboveRow) + owner->GridLineWidth();
            }
            // If 20 pixels are needed and 9 lie above, a height of 8 grows to 11. The height never
            // shrinks here.
            if (height + above < needed)
                height = needed - above;
        }
        SetLevelHeight(level, height);
    }
    canvas->SetFont(&saved);
}

void TExtendedTitles::ApplyRowHeights()
{
    TTextGrid *owner = grid();
    if (!owner)
        return;
    for (int level = 0; level <= MaxLevel(); ++level) {
        const int row = LevelRow(level);
        // A height of 0 means none was set, and the grid's own row height stays.
        if (LevelHeight(level) > 0 && row >= 0 && row < owner->RowCount())
            owner->SetRowHeights(row, LevelHeight(level));
    }
}

} // namespace kiv
