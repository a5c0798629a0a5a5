#pragma once

#include "controls/grids/kivdbrecgrid.h"
#include "controls/grids/kivflatdbgrid.h"

#include <QSet>
#include <QString>

#include <vector>

namespace kiv {

// One property of a list as the multi-level titles read it.
struct TTitleProperty
{
    QString name;
    QString label;
    // Visible in the grid's set-up view.
    bool shown = true;
};

// What the titles are built from.
struct TTitleSource
{
    std::vector<TTitleProperty> properties;
    // Columns.Visible of the grid.
    QString visible;
    // The upper-case names of the vectors that have a field.
    QSet<QString> boundNames;
    // The list has a sum row (each column followed by its companion title).
    bool sumRow = false;
    int fontSize = 0;
};

// One title to append at the end of its level (Count -1: what the level below leaves uncovered).
struct TTitlePlacement
{
    int level = 0;
    QString caption;
    int alignment = 0;
    int count = 0;
    int fontStyle = 0;
    int fontSize = 0;

    bool operator==(const TTitlePlacement &) const = default;
};

struct TTitleBuild
{
    // In the order they are added.
    std::vector<TTitlePlacement> titles;
    // The title row and one row per level.
    int fixedRecCount = 1;
};

// The multi-level titles of a list: a property whose name begins with "-" closes a title over
// the columns (or titles) before it; a line break in a label adds an empty bold centred title.
TTitleBuild BuildListTitles(const TTitleSource &source);

// The list grid as forms place it, with column titles in several levels from the list.
class TKIVDBGrid : public TKIVFlatDBGrid
{
    KIV_CLASS(TKIVDBGrid, TKIVFlatDBGrid)

public:
    static void describe(ClassBuilder<TKIVDBGrid> &c);

    void BuildVectors() override;
    // Answered as the data-aware core answers them.
    bool CanEditVector(int position) override;
    bool VectorHasButton(int position) override;
    bool VectorHasComboButton(int position) override;

protected:
    explicit TKIVDBGrid(TComponent *owner);

private:
    void buildTitles();
};

// The record grid as a published component.
class TKIVDBRecGrid : public TKIVDBRecordGrid
{
    KIV_CLASS(TKIVDBRecGrid, TKIVDBRecordGrid)

public:
    static void describe(ClassBuilder<TKIVDBRecGrid> &c);

protected:
    using TKIVDBRecordGrid::TKIVDBRecordGrid;
};

// The data-grid options that the class library's grid options give.
TKIVDBGridOptions DBOptionsOfGridOptions(TGridOptions options);

// The object card: a record grid set up with the class library's grid options and a switch for
// the delete confirmation.
class TKIVObjGrid : public TKIVDBRecGrid
{
    KIV_CLASS(TKIVObjGrid, TKIVDBRecGrid)

public:
    static void describe(ClassBuilder<TKIVObjGrid> &c);

    bool ConfirmDelete() const { return Options().contains(dgConfirmDelete); }
    // Either way the indicator goes.
    void SetConfirmDelete(bool on);
    TKIVDBGridOptions DBOptions() const { return Options(); }
    void SetDBOptions(TKIVDBGridOptions options) { SetOptions(options); }
    TGridOptions GridOptions() const { return BaseOptions(); }
    // Through the data-grid options, then the first column's width again (which decides the
    // titles); nothing when unchanged.
    void SetGridOptions(TGridOptions options);

protected:
    using TKIVDBRecGrid::TKIVDBRecGrid;
};

} // namespace kiv
