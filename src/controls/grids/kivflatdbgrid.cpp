/*
 * Shows a data set as a list grid that sorts by title clicks, searches while typing and keeps its
 * record bar and painted lines in step with the current record. BuildVectors has the base grid
 * make the columns, then collects one sort name per vector; clicks and sort arrows both look names
 * up by that position. A press is remembered in MouseDown and ends in DoTitleClick, which gets the
 * new order from SortTextAfterClick and applies it to the data set or to its ORDER parameter. Bar
 * actions become record moves, and DataSetScrolled repaints what a move changed.
 */
#include "controls/grids/kivflatdbgrid.h"

#include "controls/grids/kivdbrecgrid.h"
#include "controls/text/ttexttitle.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/tickcount.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/ui/keyboard.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The last accepted keystroke of the incremental search, shared by every list grid: typing on
// in another grid within the pause continues nothing, but it keeps the pause from restarting.
quint64 g_lastSearchKey = 0;

// The data set's own interface is asked before its list descriptor. With 0, applyFixedData keeps
// the count it already has.
int listAttributeOf(TDataSet *dataSet)
{
    if (IrListDesc *list = nullptr; dataSet && QueryObjectInterface(dataSet, list))
        return list->GetListAttribute();
    if (TListDesc *list = ListDescOf(dataSet))
        return list->ListAttribute();
    return 0;
}

bool isStringType(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftFixedChar
        || type == ftFixedWideChar;
}

// The key fields of a data set that can be sorted by the grid; empty when it cannot.
IPrimaryKeyControl *keyControlOf(TDataSet *dataSet)
{
    IPrimaryKeyControl *keys = nullptr;
    if (!dataSet || !QueryObjectInterface(dataSet, keys) || keys->GetKeyFieldNames().isEmpty())
        return nullptr;
    return keys;
}

// Where the bar draws its thumb for the value.
QRect thumbRectAt(const QScrollBar *bar, int value)
{
    // The style is asked about a value the bar need not have. initFrom fills in only the general
    // widget state, so the slider fields are copied by hand.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.sliderPosition = value;
    option.sliderValue = value;
    return bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// The bar would look the same with these values: the thumb stays on its pixels.
bool barLooksTheSame(const QScrollBar *bar, int max, int page, int position)
{
    // A missing bar or a held slider answers false, so the caller goes on to set the values. The
    // cheap comparisons come before the two style queries.
    return bar && !bar->isSliderDown() && bar->minimum() == 0 && bar->maximum() == max
        && bar->pageStep() == page && thumbRectAt(bar, bar->value()) == thumbRectAt(bar, position);
}

} // namespace

// "Name desc, City" gives NAME descending and CITY ascending. Upper case makes the search for DESC
// independent of how it was typed, and empty parts between commas are dropped.
std::vector<TSortTerm> SortTermsOf(const QString &text)
{
    std::vector<TSortTerm> terms;
    for (const QString &part : text.split(u',')) {
        const QString term = part.trimmed().toUpper();
        if (term.isEmpty())
            continue;
        const qsizetype blank = term.indexOf(u' ');
        if (blank < 0)
            terms.push_back({term, false});
        else
            terms.push_back({term.left(blank), term.contains(u" DESC"_s)});
    }
    return terms;
}

// The result has one entry per sort name, -1 for no arrow: for Name and City, "CITY DESC" gives -1
// and the descending glyph. A term marks only the first column of that name, and a term without a
// column is ignored.
std::vector<int> SortGlyphsOf(const QStringList &sortNames, const QString &text)
{
    std::vector<int> glyphs(size_t(sortNames.size()), -1);
    for (const TSortTerm &term : SortTermsOf(text)) {
        for (qsizetype i = 0; i < sortNames.size(); ++i) {
            if (sortNames[i].compare(term.name, Qt::CaseInsensitive) == 0) {
                glyphs[size_t(i)]
                    = term.descending ? TTextGrid::kGlyphSortedZA : TTextGrid::kGlyphSortedAZ;
                break;
            }
        }
    }
    return glyphs;
}

// Works out the order text without touching the grid or the data. Plain clicks on NAME go from "
// NAME " to " NAME DESC" to an empty text, which still has apply set and so removes the order.
// Ctrl keeps the other terms and puts the clicked one last.
TSortChange SortTextAfterClick(const TSortClick &click)
{
    QString name = click.name.toUpper();
    if (name.isEmpty())
        return {};
    bool toParam = click.toParam;
    QString direction;
    if (click.ascending) {
        direction = u"DESC"_s;
    } else if (!click.ctrl
        && click.currentSort.compare(u" "_s + name + u" DESC"_s, Qt::CaseInsensitive) == 0) {
        // The third plain click: unsorted.
        name.clear();
    }
    QString prefix;
    if (click.ctrl) {
        prefix = click.currentSort;
        // With no order of its own, a data set may still be ordered by its parameter; Ctrl then
        // extends that text, and the result has to go back there.
        if (prefix.isEmpty() && click.hasParam && !click.paramValue.trimmed().isEmpty()) {
            prefix = click.paramValue;
            toParam = true;
        }
        prefix = prefix.toUpper();
        if (!prefix.isEmpty()) {
            // The blanks on both sides keep NAME from matching inside a longer name such as
            // SURNAME.
            const QString term = u" "_s + name + u" "_s;
            if (const qsizetype at = prefix.indexOf(term); at >= 0) {
                // From " NAME , CITY " the term CITY is cut at 7, leaving " NAME ,", and the comma
                // before it goes too. A first term has no comma before it, so the one after it is
                // removed instead. A DESC left behind has to go before the commas are looked at.
                prefix.remove(at, name.size() + 2);
                if (prefix.mid(at, 4) == u"DESC"_s)
                    prefix.remove(at, 4);
                if (at > 0)
                    prefix.remove(at - 1, 1);
                else if (prefix.mid(at, 1) == u","_s)
                    prefix.remove(at, 1);
            }
            if (!prefix.isEmpty())
                prefix += u',';
        }
    }
    TSortChange change;
    change.apply = true;
    change.toParam = toParam;
    // The blank on each side of the name is what the search for the term above and the test for
    // the third click rely on.
    if (!name.isEmpty())
        change.text = prefix + u" "_s + name + u" "_s + direction;
    return change;
}

// TKIVFlatDBGrid

void TKIVFlatDBGrid::describe(ClassBuilder<TKIVFlatDBGrid> &c)
{
    c.prop(u"FixedDataVecs"_s, &TKIVFlatDBGrid::FixedDataVecs, &TKIVFlatDBGrid::SetFixedDataVecs)
        .defaultValue(0);
}

TKIVFlatDBGrid::TKIVFlatDBGrid(TComponent *owner)
    : TKIVCustomDBGrid(owner)
{
    SetScrollBars(ssBoth);
}

TTextVectors *TKIVFlatDBGrid::CreateVectors()
{
    return TKIVDBGridVectors::Create(
        static_cast<TTextGrid *>(this), TKIVDBPassthroughVector::classInfo());
}

void TKIVFlatDBGrid::SetFixedDataVecs(int count)
{
    // On a closed data set the count is only stored; applyFixedData puts it to use once the set is
    // open.
    m_fixedDataVecs = std::max(0, count);
    if (!DataLink()->Active())
        return;
    freeze(m_fixedDataVecs);
    m_fixedApplied = true;
    // The indicator stays fixed beside the frozen columns; without it only they are.
    SetFixedVecCount(m_fixedDataVecs + (Options().contains(dgIndicator) ? 1 : 0));
}

QString TKIVFlatDBGrid::SortFieldName(int position) const
{
    // An empty name means the column cannot be sorted, and so does a position outside the list.
    return position >= 0 && position < m_sortNames.size() ? m_sortNames[position] : QString();
}

void TKIVFlatDBGrid::freeze(int count)
{
    // The count the grid keeps frozen while scrolling sideways, and the frozen ones now.
    SetFixedDataVectors(count);
    SetFrozenVectors(count);
}

// Runs at the start of each build. An attribute other than 0 from the list replaces the count set
// through the property.
void TKIVFlatDBGrid::applyFixedData()
{
    TDataSet *dataSet = DataLink()->DataSet();
    if (const int attribute = listAttributeOf(dataSet); attribute != 0)
        m_fixedDataVecs = std::max(0, attribute);
    const int indicator = Options().contains(dgIndicator) ? 1 : 0;
    if (DataLink()->Active()) {
        // Once per open data set: the user may unfreeze them afterwards.
        if (FixedVecCount() != m_fixedDataVecs + indicator && !m_fixedApplied) {
            // Marked before the grid is changed, so a build set off by these calls does not apply
            // the count again.
            m_fixedApplied = true;
            freeze(m_fixedDataVecs);
            SetFixedVecCount(m_fixedDataVecs + indicator);
        }
    } else {
        // Closing clears the mark, so the next open data set gets its fixed columns anew; until
        // then only the indicator stays fixed.
        m_fixedApplied = false;
        if (FixedVecCount() > indicator || FrozenVectors() > 0) {
            freeze(0);
            SetFixedVecCount(indicator);
        }
    }
}

int TKIVFlatDBGrid::TextHeightOf(TFont *font)
{
    TCanvas *canvas = Canvas();
    TFont saved;
    // The canvas is shared with painting, so its font is copied and put back after measuring.
    saved.Assign(canvas->Font());
    canvas->SetFont(font);
    const int height = canvas->TextHeight(u"Fj"_s);
    canvas->SetFont(&saved);
    return height;
}

// Only a sequenced data set has record numbers to count on; the record bar is exact with them and
// coarse without.
bool TKIVFlatDBGrid::HasRecordNumbers()
{
    TDataSet *dataSet = DataLink()->DataSet();
    return dataSet && dataSet->IsSequenced();
}

void TKIVFlatDBGrid::measureHeights()
{
    const int lines = Options().contains(dgRowLines) ? GridLineWidth() : 0;
    // For a text height of 13 and a grid line of 1, one line takes 13 + 5 + 1 = 19, and a grid
    // with two row lines gets rows of 38.
    const int line = TextHeightOf(Font()) + 5 + lines;
    SetDefaultRowHeight(line * std::max(1, RowLines()));
    if (!Options().contains(dgTitles) || FixedRecCount() < 1)
        return;
    // The title row follows the tallest title font, so one column with a large font raises the row
    // for all of them.
    int tallest = 0;
    TTextVectors *vectors = Vectors();
    for (int i = 0; vectors && i < vectors->Count(); ++i) {
        TTextTitle *title = vectors->Items(i)->Title();
        if (TFont *font = title ? title->Font() : nullptr)
            tallest = std::max(tallest, TextHeightOf(font));
    }
    // Without columns there is no title font to measure; the fixed format's font, or else the
    // grid's, stands in.
    if (!vectors || vectors->Count() == 0)
        tallest = TextHeightOf(FixedFormat() ? FixedFormat()->Font() : Font());
    SetRowHeights(RecToLine(-1), std::max(1, TitleLines()) * (tallest + 5));
}

// Gives the field whose values order the column: a plain field itself, for a lookup the field that
// holds its value. The field must not be null.
QString TKIVFlatDBGrid::sortNameOf(TField *field, TDataSet *dataSet) const
{
    if (!field->Lookup())
        return field->FieldName();
    IrPropControl *control = PropControlIntfOf(field);
    QString name = field->FieldName();
    if (control && !control->GetParentFieldName().isEmpty()) {
        name = control->GetParentFieldName();
    } else {
        // The field that names this lookup as its parent holds the value to sort by.
        const QString own = field->FieldName().toUpper();
        for (int i = 0; i < dataSet->Fields()->Count(); ++i) {
            TField *other = dataSet->Fields()->Fields(i);
            IrPropControl *otherControl = PropControlIntfOf(other);
            if (otherControl && otherControl->GetParentFieldName().toUpper() == own) {
                name = other->FieldName();
                break;
            }
        }
    }
    // A lookup that found no other field can be sorted only when its control allows searching; it
    // then answers its own name, which DoTitleClick recognises and sends to the ORDER parameter.
    if (name.compare(field->FieldName(), Qt::CaseInsensitive) == 0
        && !(control && control->GetSearch()))
        return {};
    return name;
}

void TKIVFlatDBGrid::collectSortNames()
{
    const int count = Vectors() ? Vectors()->Count() : 0;
    // Sized anew before the checks, so the list always matches the vectors; when the data cannot
    // be sorted, the names stay empty and clicks do nothing.
    m_sortNames = QStringList(count, QString());
    TDataSet *dataSet = DataLink()->DataSet();
    if (!IsDataActive() || !dataSet || dataSet->State() != dsBrowse || !keyControlOf(dataSet))
        return;
    for (int i = 0; i < count; ++i) {
        TKIVDBVector *vector = Columns()->GetVector(i);
        TField *field = vector ? vector->GetField() : nullptr;
        if (field)
            m_sortNames[i] = sortNameOf(field, dataSet);
    }
}

void TKIVFlatDBGrid::BuildVectors()
{
    // Comes before the loading check, so the fixed columns follow the data set's state even when
    // the build itself is skipped.
    applyFixedData();
    if (ComponentState().contains(csLoading))
        return;
    TKIVCustomDBGrid::BuildVectors();
    // Made before the collection exists and while it goes.
    if (!Vectors())
        return;
    // Heights and sort names read the vectors, so both have to follow the base build.
    measureHeights();
    collectSortNames();
    // A list read again (a refresh, a new search) keeps its order: the new titles show it.
    if (TDataSet *dataSet = DataLink()->DataSet(); IsDataActive() && dataSet) {
        ISortedDataSet *sorted = nullptr;
        const QString text = QueryObjectInterface(dataSet, sorted)
            ? sortTextOf(sorted, GetDataSetParam(dataSet, u"ORDER"_s))
            : QString();
        if (!text.trimmed().isEmpty())
            setSortGlyphs(text);
    }
    // DoTitleClick compares with this time and ignores clicks that come too soon after a build.
    m_buildTime = GetTickCount64();
    UpdateRowCount();
    ApplyVectorWidths();
    SyncCurrentRecord();
    syncRecordBar();
    if (Focused() && OnEnter)
        OnEnter(this);
    Invalidate();
}

void TKIVFlatDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // DoTitleClick receives no key state, so it is kept here. Both values are stored before the
    // base call, so anything that call sets off already sees them.
    m_pressShift = shift;
    m_pressCell = MouseCoord(x, y);
    TKIVCustomDBGrid::MouseDown(button, shift, x, y);
}

void TKIVFlatDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TKIVCustomDBGrid::MouseUp(button, shift, x, y);
    // The base grid clicks no title of a fixed column: the frozen ones sort too.
    const TGridCoord cell = MouseCoord(x, y);
    const int firstFrozen = FixedVecCount() - FrozenVectors();
    if (button != mbLeft || Flipped() || cell.X != m_pressCell.X || cell.Y != m_pressCell.Y
        || cell.Y < 0 || cell.Y >= FixedRecCount() || cell.X < firstFrozen
        || cell.X >= FixedVecCount())
        return;
    if (TGridVector *vector = GridVectors()->Items(LineToVec(cell.X)))
        DoTitleClick(vector);
}

void TKIVFlatDBGrid::HeaderClick(bool isColumn, int index)
{
    // The simple grid counts vectors from the first fixed column on, which misses the frozen
    // data columns: the vector is the one the line shows.
    if (!isColumn || Flipped() || FrozenVectors() == 0) {
        TKIVCustomDBGrid::HeaderClick(isColumn, index);
        return;
    }
    // Calls TTextGrid directly, past the simple grid, whose own vector count would pick the wrong
    // column.
    TTextGrid::HeaderClick(isColumn, index);
    if (TGridVector *vector = GridVectors()->Items(LineToVec(index)))
        DoTitleClick(vector);
}

// Turns a click into a new order while keeping the current record. The data set must be open, in
// browse state, and offer keys, a sort order and parameters; otherwise only the base handling
// takes place.
void TKIVFlatDBGrid::DoTitleClick(TGridVector *vector)
{
    TKIVCustomDBGrid::DoTitleClick(vector);
    const bool ctrl = m_pressShift.contains(ssCtrl);
    // Used up by this click, so a later one that comes without a mouse press does not inherit
    // Ctrl.
    m_pressShift = {};
    if (!vector || GetTickCount64() - m_buildTime < kTitleClickPause)
        return;
    TDataSet *dataSet = DataLink()->DataSet();
    if (!IsDataActive() || !dataSet || dataSet->State() != dsBrowse)
        return;
    IPrimaryKeyControl *keys = keyControlOf(dataSet);
    ISortedDataSet *sorted = nullptr;
    IrParamDataSet *params = nullptr;
    if (!keys || !QueryObjectInterface(dataSet, sorted) || !QueryObjectInterface(dataSet, params))
        return;
    // May be null when the list has no such parameter; the uses below are guarded, or are reached
    // only with toParam, which needs it.
    IrDataItem *order = GetDataSetParam(dataSet, u"ORDER"_s);
    const int position = vector->Index();
    TSortClick click;
    click.name = SortFieldName(position).toUpper();
    TKIVDBVector *dbVector = Columns()->GetVector(position);
    if (TField *field = dbVector ? dbVector->GetField() : nullptr; field && field->Lookup()
        && click.name.compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
        // A lookup sorted by itself: only the list function can order by what it shows.
        if (!order)
            click.name.clear();
        else
            click.toParam = true;
    }
    // The arrow in the title is the memory of the last click: ascending now means descending next.
    click.ascending = vector->Title() && vector->Title()->IndIndex() == kGlyphSortedAZ;
    click.ctrl = ctrl;
    click.currentSort = sorted->GetSortFieldNames();
    click.hasParam = order != nullptr;
    click.paramValue = order ? order->GetValue().toString() : QString();
    const TSortChange change = SortTextAfterClick(click);
    if (!change.apply)
        return;
    // An error is held back until the guard is gone and the arrows are right again, and is thrown
    // only at the end.
    std::exception_ptr failure;
    {
        const QString keyFields = keys->GetKeyFieldNames();
        // The key is read before the order changes, because it is what finds the current record
        // again.
        const Variant key = keys->GetKeyValue();
        const IInterfacePtr guard = DisableControlsGuard(dataSet, true);
        if (!change.toParam) {
            sorted->SetSortFieldNames(change.text);
        } else {
            const QString previousSort = sorted->GetSortFieldNames();
            const Variant previousOrder = order->GetValue();
            try {
                // The data set's own order is emptied, as sortTextOf prefers it and would
                // otherwise hide the parameter.
                sorted->SetSortFieldNames(QString());
                order->SetValue(Variant(change.text));
                keys->Apply();
                // The selection is noted as key texts before closing and restored from them after
                // opening.
                const QStringList selected = SelectedKeyTexts(keys);
                dataSet->Close();
                dataSet->Open();
                SelectByKeyTexts(keys, selected);
            } catch (...) {
                // The list stays open in the order it had: a refused order must not empty it.
                failure = std::current_exception();
                order->SetValue(previousOrder);
                try {
                    if (!dataSet->Active())
                        dataSet->Open();
                    sorted->SetSortFieldNames(previousSort);
                } catch (...) {
                    // The first error is the one to report.
                }
            }
        }
        // Also runs after a refused order, provided the list could be opened again.
        if (!key.isNull() && !key.isEmpty() && dataSet->Active())
            dataSet->Locate(keyFields, key, {});
    }
    // The text is read back from the data set, so after a failure the arrows show the order that
    // is really in force.
    showSortGlyphs(sorted, order);
    if (failure)
        std::rethrow_exception(failure);
}

void TKIVFlatDBGrid::showSortGlyphs(ISortedDataSet *sorted, IrDataItem *order)
{
    // A build while the set was closed for the new order left no names.
    collectSortNames();
    setSortGlyphs(sortTextOf(sorted, order));
    LayoutChanged();
}

// The data set's own order wins; the parameter counts only when that is empty. The order argument
// may be null.
QString TKIVFlatDBGrid::sortTextOf(ISortedDataSet *sorted, IrDataItem *order)
{
    QString text = sorted->GetSortFieldNames();
    if (text.isEmpty() && order && !order->GetValue().toString().trimmed().isEmpty())
        text = order->GetValue().toString();
    return text;
}

void TKIVFlatDBGrid::setSortGlyphs(const QString &text)
{
    const std::vector<int> glyphs = SortGlyphsOf(m_sortNames, text);
    for (int i = 0; i < Vectors()->Count(); ++i) {
        TTextTitle *title = Vectors()->Items(i)->Title();
        if (!title)
            continue;
        // Columns outside the order get -1, which clears an arrow left from before. The vectors
        // must exist when this is called.
        const int glyph = i < int(glyphs.size()) ? glyphs[size_t(i)] : -1;
        title->SetIndIndex(glyph);
        if (glyph >= 0)
            title->SetIndOffset(0);
    }
}

// Searches the current column as the user types; only string columns that hold real data take
// part, not lookups or calculated ones.
void TKIVFlatDBGrid::KeyLocate(Word key)
{
    TKIVDBVector *vector = CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    if (!field || field->FieldKind() != fkData || !isStringType(field->DataType()))
        return;
    if (key == VK_BACK || key == VK_ESCAPE) {
        // Both keys drop the whole text rather than its last character.
        m_searchText.clear();
        return;
    }
    if (key < 32)
        return;
    const quint64 now = GetTickCount64();
    // After a pause longer than kSearchPause the key begins a new search instead of extending the
    // old one.
    if (now - g_lastSearchKey > kSearchPause)
        m_searchText.clear();
    g_lastSearchKey = now;
    if (m_searchText.size() >= kSearchMaxLength)
        return;
    const QString candidate = m_searchText + QChar(key);
    TDataSet *dataSet = field->DataSet();
    const IInterfacePtr guard = DisableControlsGuard(dataSet, true);
    // The longer text is kept only when a record matches: after "a", an "x" that finds nothing
    // leaves "a", and the next key is tried behind that.
    if (dataSet->Locate(field->FieldName(), Variant(candidate),
            TLocateOptions {loCaseInsensitive, loPartialKey}))
        m_searchText = candidate;
}

bool TKIVFlatDBGrid::UsesExtendedTitles()
{
    TListDesc *list = ListDescOf(DataLink()->DataSet());
    return list && list->HasSumTitle();
}

// Carries widths from the vectors to the grid columns; ColWidthsChanged is the opposite way. A
// vector whose line is past the last column is skipped, and equal widths are not set again.
void TKIVFlatDBGrid::ApplyVectorWidths()
{
    if (!HandleAllocated() || !Vectors() || Flipped())
        return;
    for (int i = 0; i < Vectors()->Count(); ++i) {
        const int line = VecToLine(i);
        TTextVector *vector = Vectors()->Items(i);
        if (line < ColCount() && ColWidths(line) != vector->Width())
            SetColWidths(line, vector->Width());
    }
    if (Options().contains(dgIndicator) && ColCount() > 0)
        SetColWidths(0, kIndicatorWidth);
}

void TKIVFlatDBGrid::VectorWidthChanged(TTextVector *vector)
{
    TKIVCustomDBGrid::VectorWidthChanged(vector);
}

void TKIVFlatDBGrid::ColWidthsChanged()
{
    TKIVCustomDBGrid::ColWidthsChanged();
    // TryBeginLayout refuses while a layout is already running, so changes made below do not come
    // back in here.
    if ((!IsDataActive() && !HasCustomVectors()) || !Vectors() || !TryBeginLayout())
        return;
    // Ends the layout on every way out, an exception included; otherwise later layouts would be
    // refused.
    struct Close
    {
        TKIVFlatDBGrid *grid;
        ~Close() { grid->EndLayout(); }
    } close {this};
    for (int i = 0; i < Vectors()->Count(); ++i) {
        const int line = VecToLine(i);
        if (line < ColCount())
            Vectors()->Items(i)->SetWidth(ColWidths(line));
    }
    TListDesc *list = ListDescOf(DataLink()->DataSet());
    // The sized column's width is this grid's: the set-up holds the columns as they show.
    if (!GridSetup())
        MakeUserGridSetup(list);
    // The levels take over the rows' present heights, which AdjustRowHeights then uses as its
    // starting point.
    if (TExtendedTitles *titles = ExtendedTitles()) {
        for (int level = 0; level <= titles->MaxLevel(); ++level) {
            const int row = titles->LevelRow(level);
            if (row >= 0 && row < RowCount())
                titles->SetLevelHeight(level, RowHeights(row));
        }
    }
}

void TKIVFlatDBGrid::repaintCurrentCells()
{
    repaintCellsOfRow(Row());
}

void TKIVFlatDBGrid::repaintCellsOfRow(int row)
{
    // Title rows and rows outside the grid are ignored, so callers may pass a computed row without
    // checking it.
    if (row < FixedRecCount() || row >= RowCount())
        return;
    if (Options().contains(dgRowSelect)) {
        InvalidateRow(row);
        return;
    }
    InvalidateCell(Col(), row);
    if (Options().contains(dgIndicator))
        InvalidateCell(0, row);
    // Cells with a button are repainted along with the current cell and the indicator when the row
    // gains or loses the current record.
    for (int i = 0; Vectors() && i < Vectors()->Count(); ++i)
        if (VectorHasButton(i))
            InvalidateCell(VecToLine(i), row);
}

void TKIVFlatDBGrid::scrollRecordLines(int distance)
{
    // The data rows move with their fixed cells (the indicator, the frozen columns): in a list
    // grid nothing in those columns spans rows, so, unlike the base grid's scroll, they are not
    // painted again; only the uncovered lines are.
    auto *area = static_cast<QAbstractScrollArea *>(Handle());
    QWidget *view = area ? area->viewport() : nullptr;
    if (!view)
        return;
    const int lines = Options().contains(dgRowLines) ? GridLineWidth() : 0;
    const int top = CellRect(0, FixedRecCount()).Top;
    // A positive distance moves the lines up: 2 records of 20 pixels with a grid line of 1 shift
    // them by -42. The rectangle begins below the title rows, so those stay put.
    view->scroll(0, -distance * (DefaultRowHeight() + lines),
        QRect(0, top, view->width(), view->height() - top));
}

void TKIVFlatDBGrid::syncRecordBar()
{
    TDataSet *dataSet = DataLink()->DataSet();
    if (!HandleAllocated() || !IsDataActive() || !dataSet || Flipped())
        return;
    int max = 4;
    // Without record numbers the bar knows three places only: 0 at the start, 4 at the end and 2
    // between. An empty set is at both ends and shows 0.
    int position = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
    if (HasRecordNumbers()) {
        // The maximum stays at least 1, so an empty list still gives the bar a range.
        max = std::max(1, dataSet->RecordCount());
        position = std::max(0, dataSet->RecNo());
    }
    // In a long list a move by a few records leaves the thumb where it is: repainting the bar
    // would then cost more than the lines the move repaints.
    if (barLooksTheSame(ScrollBarOf(sbVertical), max, 1, position))
        return;
    SetScrollBarValues(sbVertical, 0, max, 1, position);
}

void TKIVFlatDBGrid::DataSetScrolled(int distance)
{
    if (!HandleAllocated())
        return;
    // Taken before SyncCurrentRecord moves the row, as the old line has to be found again after
    // scrolling.
    const int previousRow = Row();
    // Painted once before and once after the row is synchronised, so both the cells losing the
    // cursor and those gaining it are refreshed.
    repaintCurrentCells();
    if (CurrentRecIndex() >= RecordCount())
        UpdateRowCount();
    syncRecordBar();
    SyncCurrentRecord();
    repaintCurrentCells();
    if (distance == 0) {
        if (CellCursorVisible())
            InvalidateCell(Col(), Row());
        return;
    }
    // The editor must be gone before the pixels move, and it is shown again at the end at the new
    // place.
    HideEditor();
    if (std::abs(distance) < VisibleRecCount()) {
        // With 20 visible records a distance of 3 shifts the lines, and what was on row 5 is now
        // on row 2. From 20 on no old line would remain, so everything is repainted.
        scrollRecordLines(distance);
        // The cells that showed the previous record as current moved with the pixels.
        repaintCellsOfRow(previousRow - distance);
        repaintCurrentCells();
    } else {
        Invalidate();
    }
    if (Options().contains(dgAlwaysShowEditor))
        ShowEditor();
}

void TKIVFlatDBGrid::ScrollBarAction(TScrollBarKind kind, int code, int position)
{
    if (kind != sbVertical || Flipped()) {
        TKIVCustomDBGrid::ScrollBarAction(kind, code, position);
        return;
    }
    TDataSet *dataSet = DataLink()->DataSet();
    if (!CanFocus() || !IsDataActive() || !dataSet)
        return;
    // The bar action is first turned into a record move and then carried out. Two counts go in,
    // the data link's and later the data set's own, and they must not be swapped.
    ApplyRecordMove(this,
        RecordBarMove(code, position, GetCurrentRecord(), DataLink()->RecordCount(),
            VisibleRecCount(), HasRecordNumbers(), dataSet->RecordCount()));
}

} // namespace kiv
