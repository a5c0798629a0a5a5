/*
 * Builds the multi-level titles of the data-aware grids and publishes their properties. After the
 * vectors are rebuilt, TKIVDBGrid gathers the list's properties, the names bound to vectors and
 * the visible list into a TTitleSource. TitleBuilder turns that into a flat list of placements
 * without touching the grid, and buildTitles then writes them into the extended titles and resizes
 * the fixed rows. TKIVObjGrid at the end translates the plain grid options into the data-aware
 * ones.
 */
#include "controls/grids/kivdbgrids.h"

#include "controls/text/ttexttitle.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "foundation/kivlib.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/graphics/tfont.h"

#include <QHash>

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The style letters of a title name as font styles: B bold, I italic, S strike-out, U underline.
TFontStyles fontStylesOf(int bits)
{
    // The bits add up: 5 gives bold and strike-out. Bits above 8 are ignored.
    TFontStyles styles;
    styles.set(fsBold, (bits & 1) != 0);
    styles.set(fsItalic, (bits & 2) != 0);
    styles.set(fsStrikeOut, (bits & 4) != 0);
    styles.set(fsUnderline, (bits & 8) != 0);
    return styles;
}

// The working state of one build.
class TitleBuilder
{
public:
    // The semicolons around the upper-cased list let a search for ";NAME;" match whole names only.
    // A list containing "*;" is turned round: with "*;CODE" CODE is the exception and other names
    // count as listed.
    explicit TitleBuilder(const TTitleSource &source)
        : m_source(source)
        , m_visible(u";"_s + source.visible.toUpper() + u";"_s)
        , m_starList(source.visible.contains(u"*;"_s))
    { }

    // Walks the properties once, in order; a title follows the columns it covers, and titles in a
    // row stack upwards. With shown, bound columns A and B, markers M1 and M2, then bound column
    // C, and no line breaks in the labels, M1 gets level 0 with count 2 and M2 level 1 with count
    // -1. C then gets an empty title of count 1 on both levels, and fixedRecCount is 3.
    TTitleBuild run()
    {
        const auto &properties = m_source.properties;
        for (int i = 0; i < int(properties.size()); ++i) {
            const QString name = properties[size_t(i)].name.toUpper();
            if (!name.isEmpty() && name.startsWith(u'-'))
                marker(i, name);
            else
                column(i, name);
        }
        TTitleBuild build;
        // One row per title level plus the ordinary title row; without titles this is 1.
        build.fixedRecCount = m_levelCount + 1;
        if (m_lastProperty >= 0) {
            // Each upper level closes over what its titles leave uncovered.
            for (int level = m_lastLevel + 1; level < m_levelCount; ++level)
                append(level, {}, taLeftJustify, -1, 0);
        }
        // Bound columns behind the last placed title get an empty title of their own on each
        // level. Without any title m_levelCount is 0 and nothing is added.
        for (int i = m_lastProperty + 1; i < int(properties.size()); ++i) {
            const QString name = properties[size_t(i)].name.toUpper();
            if (name.isEmpty() || name.startsWith(u'-') || !m_source.boundNames.contains(name))
                continue;
            for (int level = 0; level < m_levelCount; ++level)
                append(level, {}, taLeftJustify, 1, 0);
        }
        build.titles = std::move(m_titles);
        return build;
    }

private:
    void marker(int index, const QString &name)
    {
        if (m_source.sumRow && index > 0) {
            // The companion of a column that shows no vector.
            const QString previous = m_source.properties[size_t(index - 1)].name.toUpper();
            if (!previous.startsWith(u'-') && !m_source.boundNames.contains(previous))
                return;
        }
        const QString &label = m_source.properties[size_t(index)].label;
        addTitle(index, name, label);
        // Each carriage return in the label asks for one more empty title, which lands a level
        // higher because addTitle raises m_level.
        for (qsizetype n = label.count(QChar(13)); n > 0; --n)
            addTitle(index, u"-10CB"_s, {});
    }

    void column(int index, const QString &name)
    {
        const TTitleProperty &property = m_source.properties[size_t(index)];
        m_columnMet = true;
        const bool named = m_visible.contains(u";"_s + name + u";"_s);
        // In a "*;" list the names are the exceptions, so the test is reversed.
        const bool listed = m_starList ? !named : named;
        // A hidden column leaves the level, the pending count and the skip state alone; only
        // m_columnMet records that it was passed.
        if (!property.shown && m_source.visible != u"*"_s && !listed)
            return;
        if (property.shown || listed)
            m_shownSinceTitle = true;
        // A bound column starts again at level 0 and adds to the count of the next title. Its
        // m_skip of -1 also holds against unbound columns that follow it, so one bound column is
        // enough to keep the group's titles.
        if (m_source.boundNames.contains(name)) {
            m_level = 0;
            ++m_pending;
            m_afterTitle = false;
            m_skip = -1;
        } else {
            if (m_source.sumRow)
                return;
            m_level = 0;
            if (m_afterTitle)
                m_skip = 0;
            m_afterTitle = false;
            // With only unbound columns since the last title, as many titles are dropped as the
            // last placed group had levels. If that group filled levels 0 and 1, m_lastLevel is 1
            // and the next two titles are skipped.
            if (m_skip != -1)
                m_skip = m_lastLevel + 1;
        }
        for (qsizetype n = property.label.count(QChar(13)); n > 0; --n) {
            addTitle(index, u"-10CB"_s, {});
            // addTitle has just lowered this flag. Raising it again keeps the next title even if a
            // hidden column comes before it.
            m_shownSinceTitle = true;
        }
    }

    void addTitle(int index, const QString &name, const QString &caption)
    {
        // Only the first title after a column is tested: it is dropped when no column shown or
        // listed has come since the previous title. The starting values of the two flags drop a
        // title that stands before any column as well.
        if (m_columnMet) {
            m_columnMet = false;
            if (!m_shownSinceTitle)
                return;
        }
        m_shownSinceTitle = false;
        m_afterTitle = true;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // Set only once the title is past both tests, since run() fills up the columns behind this
        // index.
        m_lastProperty = index;
        // The three suffix parsers share this position, which starts at the end of the name, so
        // their order matters: size, style, alignment.
        int position = int(name.size());
        const int size = ParseFontSizeSuffix(name, position, m_source.fontSize);
        const int style = ParseFontStyleSuffix(name, position);
        const int alignment = ParseAlignSuffix(name, position);
        // A caption beginning with "-" is shown empty. Only level 0 counts vectors; upper levels
        // pass -1.
        append(m_level, caption.startsWith(u'-') ? QString() : caption, alignment,
            m_level == 0 ? m_pending : -1, style, size);
        m_pending = 0;
        ++m_level;
        m_levelCount = std::max(m_levelCount, m_level);
        m_lastLevel = m_level - 1;
        m_skip = 0;
    }

    void append(
        int level, const QString &caption, int alignment, int count, int style, int size = -1)
    {
        // A level opens only directly above the highest one (as the titles take them).
        if (level > m_levels)
            return;
        m_levels = std::max(m_levels, level + 1);
        // A negative size, the default used for the filler titles, becomes the source's font size.
        m_titles.push_back(
            {level, caption, alignment, count, style, size < 0 ? m_source.fontSize : size});
    }

    // Held by reference, so the source must outlive the builder; BuildListTitles uses the builder
    // within a single call.
    const TTitleSource &m_source;
    const QString m_visible;
    const bool m_starList;
    std::vector<TTitlePlacement> m_titles;
    // Levels opened so far by append; a title more than one level above the highest is refused.
    int m_levels = 0;
    int m_level = 0;
    int m_levelCount = 0;
    // Bound vectors met since the last placed title; they become the count of the next one on
    // level 0.
    int m_pending = 0;
    // Number of coming titles to drop, or -1 once a bound column has been met since the last
    // title.
    int m_skip = 0;
    int m_lastLevel = -1;
    int m_lastProperty = -1;
    bool m_afterTitle = true;
    bool m_shownSinceTitle = false;
    bool m_columnMet = true;
};

// The properties every published grid shows in a form's inspector and texts.
template<class T> void publishCommon(ClassBuilder<T> &c)
{
    c.prop(u"DataSource"_s, &TKIVCustomDBGrid::GetDataSource, &TKIVCustomDBGrid::SetDataSource);
    c.prop(u"DefaultDrawing"_s, &TSimpleGrid::DefaultDrawing, &TSimpleGrid::SetDefaultDrawing)
        .defaultValue(true);
    c.prop(u"OnCellClick"_s, &TSimpleGrid::OnCellClick);
    c.prop(u"OnColEnter"_s, &TKIVCustomDBGrid::OnColEnter);
    c.prop(u"OnColExit"_s, &TKIVCustomDBGrid::OnColExit);
    c.prop(u"OnDrawColumnCell"_s, &TSimpleGrid::OnDrawColumnCell);
    c.prop(u"OnEditButtonClick"_s, &TSimpleGrid::OnEditButtonClick);
    c.prop(u"OnEllipsisClick"_s, &TSimpleGrid::OnEllipsisClick);
    c.prop(u"OnTitleClick"_s, &TSimpleGrid::OnTitleClick);
    c.prop(u"Options"_s, &TKIVCustomGrid::Options, &TKIVCustomGrid::SetOptions)
        .defaultValue(std::int64_t(TKIVCustomGrid::kDefaultOptions));
    c.prop(u"ReadOnly"_s, &TTextGrid::ReadOnly, &TTextGrid::SetReadOnly).defaultValue(false);
}

} // namespace

TTitleBuild BuildListTitles(const TTitleSource &source)
{
    return TitleBuilder(source).run();
}

// TKIVDBGrid

void TKIVDBGrid::describe(ClassBuilder<TKIVDBGrid> &c)
{
    publishCommon(c);
    c.prop(u"DefaultDrawingTitle"_s, &TSimpleGrid::DefaultDrawingTitle,
         &TSimpleGrid::SetDefaultDrawingTitle)
        .defaultValue(true);
    c.prop(u"OnDrawTitleCell"_s, &TSimpleGrid::OnDrawTitleCell);
    c.prop(u"TabOnReturn"_s, &TKIVCustomGrid::TabOnReturn, &TKIVCustomGrid::SetTabOnReturn)
        .defaultValue(false);
}

TKIVDBGrid::TKIVDBGrid(TComponent *owner)
    : TKIVFlatDBGrid(owner)
{ }

bool TKIVDBGrid::CanEditVector(int position)
{
    return TKIVFlatDBGrid::CanEditVector(position);
}

bool TKIVDBGrid::VectorHasButton(int position)
{
    return TKIVFlatDBGrid::VectorHasButton(position);
}

bool TKIVDBGrid::VectorHasComboButton(int position)
{
    return TKIVFlatDBGrid::VectorHasComboButton(position);
}

void TKIVDBGrid::BuildVectors()
{
    // The vectors must exist first, because the titles are built from Columns(). While the
    // component is loading no titles are built.
    TKIVFlatDBGrid::BuildVectors();
    if (ComponentState().contains(csLoading))
        return;
    buildTitles();
}

void TKIVDBGrid::buildTitles()
{
    TExtendedTitles *titles = ExtendedTitles();
    TKIVDBGridVectors *columns = Columns();
    if (!columns || columns->Count() == 0 || !titles || !GetDataSource())
        return;
    // Titles the user moved stay while they cover the vectors there are; after a column was
    // hidden or shown they would move a neighbour of the column dragged.
    if (titles->Moved()
        && (titles->MaxLevel() < 0
            || titles->FieldIndex(0, titles->MaxIndex(0)) + 1 == columns->Count()))
        return;
    TListDesc *list = ListDescOf(GetDataSource()->DataSet());
    if (!list || !list->Props())
        return;
    TTitleSource source;
    source.visible = columns->Visible();
    source.sumRow = UsesExtendedTitles();
    source.fontSize = Font()->Size();
    for (int i = 0; i < columns->Count(); ++i) {
        TKIVDBVector *vector = columns->GetVector(i);
        // Upper case, because TitleBuilder compares these with upper-cased property names. A
        // vector without a field adds nothing, so its property counts as unbound.
        if (vector && vector->GetField())
            source.boundNames.insert(vector->GetName().toUpper());
    }
    // A set-up shows only the properties it holds: their entries are looked up, never made (a
    // made entry joins its columns, shown, from the next rebuild on).
    TGridSetup *setup = GridSetup();
    QHash<const TViewedFieldDesc *, const TFieldView *> held;
    for (int i = 0; setup && setup->ViewFields() && i < setup->ViewFields()->Count(); ++i)
        if (const TFieldView *view = setup->ViewFields()->ViewAt(i); view && view->Prop())
            held.insert(view->Prop(), view);
    TPropDescList *props = list->Props();
    for (int i = 0; i < props->Count(); ++i) {
        TPropDesc *prop = props->PropAt(i);
        const TFieldView *view = setup ? held.value(prop) : prop->ViewFor(nullptr);
        // A missing view means opposite things: hidden when there is a set-up, shown when there is
        // none.
        const bool shown = setup ? view && view->Visible() : !view || view->Visible();
        source.properties.push_back({prop->GetName(), prop->DisplayLabel(), shown});
    }
    const TTitleBuild build = BuildListTitles(source);
    // The ordinary title row keeps the height measured for it when the levels push it down.
    const int titleHeight = FixedRecCount() > 0 ? RowHeights(RecToLine(-1)) : 0;
    // The old titles go only now, after every early return, so a grid without a usable list keeps
    // what it had.
    titles->Clear();
    for (const TTitlePlacement &placement : build.titles) {
        // Appends behind the titles already on that level, so the order of the placements gives
        // the order from left to right.
        const int index = titles->MaxIndex(placement.level) + 1;
        if (!titles->AddTitle(placement.level, index,
                TExtendedTitle::Create(placement.caption, placement.alignment, placement.count)))
            continue;
        TExtendedTitle *title = titles->GetTitle(placement.level, index);
        title->FontStyle = fontStylesOf(placement.fontStyle);
        // A negative size is stored as 0.
        title->FontSize = std::max(0, placement.fontSize);
    }
    SetFixedRecCount(std::max(1, build.fixedRecCount));
    // The line is asked for again, because the new fixed count may have moved the title row since
    // its height was read.
    if (titleHeight > 0 && Options().contains(dgTitles))
        SetRowHeights(RecToLine(-1), titleHeight);
    titles->AdjustRowHeights();
    // The level rows came out of the record lines.
    UpdateRowCount();
    SyncCurrentRecord();
}

// TKIVDBRecGrid

void TKIVDBRecGrid::describe(ClassBuilder<TKIVDBRecGrid> &c)
{
    publishCommon(c);
}

// TKIVObjGrid

TKIVDBGridOptions DBOptionsOfGridOptions(TGridOptions options)
{
    // Starts empty and takes only what is mapped below, so dgTitles, dgIndicator and
    // dgConfirmDelete are never in the result. Several options fall together: either goColSizing
    // or goColMoving gives dgColumnResize.
    TKIVDBGridOptions result;
    if (options.contains(goFixedVertLine) || options.contains(goVertLine))
        result.include(dgColLines);
    if (options.contains(goFixedHorzLine) || options.contains(goHorzLine))
        result.include(dgRowLines);
    if (options.contains(goColSizing) || options.contains(goColMoving))
        result.include(dgColumnResize);
    if (options.contains(goTabs))
        result.include(dgTabs);
    if (options.contains(goRowSelect))
        result.include(dgRowSelect);
    if (options.contains(goEditing))
        result.include(dgEditing);
    if (options.contains(goAlwaysShowEditor))
        result.include(dgAlwaysShowEditor);
    return result;
}

void TKIVObjGrid::describe(ClassBuilder<TKIVObjGrid> &c)
{
    c.prop(u"ConfirmDelete"_s, &TKIVObjGrid::ConfirmDelete, &TKIVObjGrid::SetConfirmDelete);
    // The same state as Options: stored once, in the class library's words.
    c.prop(u"DBOptions"_s, &TKIVObjGrid::DBOptions, &TKIVObjGrid::SetDBOptions).stored(false);
    c.prop(u"Options"_s, &TKIVObjGrid::GridOptions, &TKIVObjGrid::SetGridOptions);
}

void TKIVObjGrid::SetConfirmDelete(bool on)
{
    TKIVDBGridOptions options = Options();
    options.set(dgConfirmDelete, on);
    // The indicator is removed whether the confirmation is switched on or off.
    options.exclude(dgIndicator);
    SetOptions(options);
}

void TKIVObjGrid::SetGridOptions(TGridOptions options)
{
    // Setting the same options again must stop here, as going on would replace the whole
    // data-aware set with the translated one.
    if (options == BaseOptions())
        return;
    SetOptions(DBOptionsOfGridOptions(options));
    // Assigns the first column's width to itself so that the setter runs again under the new
    // options.
    SetFirstColWidth(FirstColWidth());
}

} // namespace kiv
