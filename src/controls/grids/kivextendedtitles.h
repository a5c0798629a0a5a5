#pragma once

#include "controls/text/ttextformat.h"
#include "platform/classes/tobject.h"
#include "platform/forms/graphics/graphicstypes.h"

#include <QString>

#include <vector>

namespace kiv {

class TGridVectors;
class TTextGrid;

// One title of the multi-level titles: it spans vectors on level 0, titles of the level below
// on the levels above.
class TExtendedTitle : public TObject
{
    KIV_CLASS(TExtendedTitle, TObject)

public:
    // Never negative; 0 keeps the title font's size.
    int FontSize = 0;
    int Alignment = taLeftJustify;
    // A caption beginning with "-" counts as none.
    QString Caption;
    // Vectors covered.
    int Span = 0;
    // 1-based place of a vector inside the span, set while drawing.
    int Offset = 0;
    // Titles of the level below covered; -1: computed when added.
    int Count = 0;
    TFontStyles FontStyle;

protected:
    TExtendedTitle(const QString &caption, int alignment, int count);
};

// The titles above the ordinary title row of an unflipped grid. Level 0 is the row just above
// the title row, level 1 the one above it, and so on; each level is a list of titles from left
// to right.
class TExtendedTitles : public TObject
{
    KIV_CLASS(TExtendedTitles, TObject)

public:
    TGridVectors *Vectors() const { return m_vectors; }
    bool Moved() const { return m_moved; }
    void SetMoved(bool moved) { m_moved = moved; }

    void Clear();
    int MaxLevel() const { return int(m_levels.size()) - 1; }
    // -1 for a level that does not exist.
    int MaxIndex(int level) const;
    TExtendedTitle *GetTitle(int level, int index) const;
    // The grid row of the level; -1 without grid.
    int LevelRow(int level) const;
    int LevelHeight(int level) const;
    void SetLevelHeight(int level, int height);
    // The last vector position covered by the titles 0..index of the level.
    int FieldIndex(int level, int index) const;
    // The title covering the position: -1 for a negative one, MaxIndex when none covers it.
    int TitleIndex(int level, int position) const;
    TExtendedTitle *TitleAt(int level, int position) const;
    // The caption at a title row (record index -2 for level 0, -3 for level 1 ...).
    QString CaptionAt(int row, int position, TExtendedTitle *&title) const;
    // Appends a title to a level (or a new level directly above the highest) and takes it over;
    // anywhere else the title is freed and false answered.
    bool AddTitle(int level, int index, TExtendedTitle *title);
    // Level -1 moves the vectors themselves.
    void MoveTitles(int level, int from, int to);
    // How many levels directly above the title's level it takes over (their places are empty).
    int EmptyLevelsAbove(int level, int index) const;
    // How many empty levels lie directly above the vector position's ordinary title.
    int MergedLevelCount(int position) const;
    void AdjustRowHeights();
    void ApplyRowHeights();

protected:
    explicit TExtendedTitles(TGridVectors *vectors);
    ~TExtendedTitles() override;

private:
    using Level = std::vector<OwnedPtr<TExtendedTitle>>;

    TTextGrid *grid() const;
    // The first child (in the level below, vector positions below level 0) of a title and how
    // many there are.
    int firstChild(int level, int index) const;
    int childCount(int level, int index) const;
    bool emptyAt(int level, int position) const;

    std::vector<int> m_heights;
    std::vector<Level> m_levels;
    bool m_moved = false;
    TGridVectors *m_vectors;
};

} // namespace kiv
