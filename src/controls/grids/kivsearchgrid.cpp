/*
 * Holds a search grid whose rows are the searchable properties of a data set's list and whose
 * columns are sets of conditions, with the texts stored per row in the vectors. Typing writes into
 * the vectors; ApplyFilter then has CollectConditions turn them into a filter text, a readable
 * text and a state mask, stores these as a search and hands the filter text to the data set.
 * Stored searches come back the other way: SetDataSet, SetDisplayText and SelectSearchBySQL find
 * one, and LoadSearch writes its cells into the rows. The rows must exist before a search is
 * loaded, and building them anew drops the texts they held. m_invalidCondition links the steps:
 * after a rejected value nothing is stored or applied.
 */
#include "controls/grids/kivsearchgrid.h"

#include "controls/grids/kivdbgrid.h"
#include "data/connections/appservermode.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tkivsearchobject.h"
#include "data/registry/tkivsearchobjectcell.h"
#include "data/registry/tkivsearchobjects.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/core/variant.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/kernel/tclipboard.h"
#include "platform/forms/kernel/twincontrol.h"
#include "platform/ui/keyboard.h"

#include <algorithm>
#include <exception>

namespace kiv {

using namespace Qt::StringLiterals;

// ---- TKIVSearchVector --------------------------------------------------------------------------

void TKIVSearchVector::SetValueAt(int column, const QString &text)
{
    // The title column gives a negative index, as sheet column 0 less one fixed column is -1, and
    // holds no condition.
    if (column < 0)
        return;
    // Lists grow just as far as they are written, so vectors of one grid can differ in length.
    // Writing column 3 into a list of one text appends three empty ones and then sets the last.
    while (m_values.size() <= column)
        m_values.append(QString());
    m_values[column] = text;
}

QString TKIVSearchVector::DescName() const
{
    return m_desc ? m_desc->GetName() : QString();
}

QString TKIVSearchVector::GetEditText()
{
    // The current record of this flipped grid is a condition column, so the result is the text
    // under the cursor's column, or "" when the vector is in no search grid.
    auto *grid = dynamic_cast<TKIVSearchGrid *>(GetGrid());
    return grid ? ValueAt(grid->GetCurrentRecord()) : QString();
}

bool TKIVSearchVector::IsFieldEditable()
{
    return GetEditText().isEmpty();
}

Variant TKIVSearchVector::GetValue()
{
    return Variant(GetEditText());
}

TTextTitle *TKIVSearchVector::CreateTitle()
{
    TTextGrid *grid = GetGrid();
    return TKIVSearchVectorTitle::Create(
        grid ? static_cast<TCollection *>(grid->Titles()) : nullptr,
        static_cast<TTextFormat *>(this));
}

// ---- TKIVSearchGridVectors ---------------------------------------------------------------------

TKIVSearchGrid *TKIVSearchGridVectors::SearchGrid() const
{
    return dynamic_cast<TKIVSearchGrid *>(Grid());
}

void TKIVSearchGridVectors::CreateDefaultVectors()
{
    // Clear comes before the new vectors are added, and the condition texts live in the vectors,
    // so each call starts with empty conditions. Without a data set that offers a property list
    // the grid is left without vectors.
    TKIVSearchGrid *grid = SearchGrid();
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    IListDesc *list = nullptr;
    if (!dataSet || !QueryObjectInterface(dataSet, list) || !list || !list->GetProps()) {
        Clear();
        return;
    }
    // Must be paired with the ApplyLayout after the loop; the early return above is taken before
    // the layout is begun.
    grid->BeginLayout();
    Clear();
    TPropDescList *props = list->GetProps();
    for (int i = 0; i < props->Count(); ++i) {
        TPropDesc *desc = props->PropAt(i);
        // A property needs both its search mark and a field of the same name in the data set; one
        // without a field gets no row.
        if (!desc || !desc->GetSearch() || !dataSet->FindField(desc->GetName()))
            continue;
        auto *vector = static_cast<TKIVSearchVector *>(Add());
        vector->SetDesc(desc);
        vector->Title()->SetCaption(desc->GetCaption());
    }
    grid->ApplyLayout();
}

// ---- TKIVSearchGrid ----------------------------------------------------------------------------

void TKIVSearchGrid::describe(ClassBuilder<TKIVSearchGrid> &c)
{
    c.prop(u"AllCheckBox"_s, &TKIVSearchGrid::AllCheckBox, &TKIVSearchGrid::SetAllCheckBox);
    c.prop(u"ComboBox"_s, &TKIVSearchGrid::ComboBox, &TKIVSearchGrid::SetComboBox);
    c.prop(u"DataColumnWidth"_s, &TKIVSearchGrid::DataColumnWidth,
        &TKIVSearchGrid::SetDataColumnWidth);
    c.prop(u"DataSet"_s, &TKIVSearchGrid::DataSet, &TKIVSearchGrid::SetDataSet);
    c.prop(u"DisplayText"_s, &TKIVSearchGrid::DisplayText, &TKIVSearchGrid::SetDisplayText);
    c.prop(u"InSeparator"_s, &TKIVSearchGrid::InSeparator, &TKIVSearchGrid::SetInSeparator);
    c.prop(u"States"_s, &TKIVSearchGrid::States, &TKIVSearchGrid::SetStates);
    c.prop(u"TitleColumnWidth"_s, &TKIVSearchGrid::TitleColumnWidth,
        &TKIVSearchGrid::SetTitleColumnWidth);
    c.prop(u"OnEllipsisClick"_s, &TKIVSearchGrid::OnEllipsisClick);
    c.prop(u"OnEnterKeyDown"_s, &TKIVSearchGrid::OnEnterKeyDown);
    c.prop(u"OnFilterUpdate"_s, &TKIVSearchGrid::OnFilterUpdate);
    c.prop(u"OnSelectCellValue"_s, &TKIVSearchGrid::OnSelectCellValue);
}

TKIVSearchGrid::TKIVSearchGrid(TComponent *owner)
    : TKIVCustomGrid(owner)
{
    // Flipped, the vectors run down as rows and the records across as columns. The one fixed
    // record is the title column, so sheet column 1 is condition index 0; code here adds or
    // subtracts FixedRecCount() to change between the two.
    SetFlipped(true);
    SetFixedVecCount(0);
    SetFixedRecCount(1);
}

void TKIVSearchGrid::Init()
{
    TKIVCustomGrid::Init();
    SetDefaultColWidth(100);
    SetColWidths(0, 100);
    // One title column and one condition column, the smallest size that dropEmptyColumnsAfter
    // leaves.
    SetColCount(2);
    SetScrollBars(ssBoth);
}

TTextVectors *TKIVSearchGrid::CreateVectors()
{
    return TKIVSearchGridVectors::Create(
        static_cast<TTextGrid *>(this), TKIVSearchVector::classInfo());
}

TKIVSearchGridVectors *TKIVSearchGrid::Columns() const
{
    return dynamic_cast<TKIVSearchGridVectors *>(Vectors());
}

TKIVSearchVector *TKIVSearchGrid::SearchVector(int index) const
{
    TKIVSearchGridVectors *vectors = Columns();
    return vectors ? vectors->Vector(index) : nullptr;
}

void TKIVSearchGrid::Notification(TComponent *component, TOperation operation)
{
    // The grid keeps plain pointers to components it does not own. The setters ask for
    // FreeNotification so that this method can clear each pointer when its component goes.
    TKIVCustomGrid::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_allCheckBox)
        m_allCheckBox = nullptr;
    if (component == m_comboBox)
        m_comboBox = nullptr;
    if (component == m_states)
        m_states = nullptr;
    if (m_sourceGrid && component == static_cast<TComponent *>(m_sourceGrid))
        m_sourceGrid = nullptr;
    if (component == m_dataSet) {
        // Cleared before the rebuild, since CreateDefaultVectors reads DataSet() and must find
        // none to empty the grid. The loaded search came from this data set's stored searches, so
        // it is forgotten too.
        m_dataSet = nullptr;
        m_loadedSearch = nullptr;
        rebuildVectors();
    }
}

void TKIVSearchGrid::SetAllCheckBox(TCustomCheckBox *box)
{
    m_allCheckBox = box;
    if (box)
        box->FreeNotification(this);
}

void TKIVSearchGrid::SetStates(TWinControl *states)
{
    m_states = states;
    if (states)
        states->FreeNotification(this);
}

void TKIVSearchGrid::SetComboBox(TComboBox *box)
{
    m_comboBox = box;
    if (box)
        box->FreeNotification(this);
    // Fills the new box from the stored searches at once; with no box or no stored searches the
    // call does nothing.
    FillComboBox();
}

void TKIVSearchGrid::SetDataColumnWidth(int width)
{
    m_dataColumnWidth = width;
    // The default width is meant for the condition columns, so the title column gets its own width
    // back after it. The rebuild that follows empties the conditions.
    SetDefaultColWidth(width);
    SetColWidths(0, m_titleColumnWidth);
    rebuildVectors();
}

void TKIVSearchGrid::SetTitleColumnWidth(int width)
{
    m_titleColumnWidth = width;
    SetColWidths(0, width);
    rebuildVectors();
}

void TKIVSearchGrid::rebuildVectors()
{
    if (TKIVSearchGridVectors *vectors = Columns())
        vectors->CreateDefaultVectors();
    BuildVectors();
}

void TKIVSearchGrid::BuildVectors()
{
    TKIVSearchGridVectors *vectors = Columns();
    // At least one row is kept, even when no property can be searched.
    SetVectorCount(std::max(1, vectors ? vectors->Count() : 0));
}

bool TKIVSearchGrid::IsDataActive()
{
    return m_dataSet && m_dataSet->Active();
}

int TKIVSearchGrid::GetCurrentRecord()
{
    // SetActiveRecord does nothing in this class, so m_activeRecord keeps its initial -2, which
    // means that the base grid's cursor decides.
    return m_activeRecord == -2 ? CurrentRecIndex() : m_activeRecord;
}

int TKIVSearchGrid::conditionColumnCount() const
{
    return std::max(0, ColCount() - FixedRecCount());
}

TKIVSearchObjects *TKIVSearchGrid::searchObjects() const
{
    ISearchObjects *objects = nullptr;
    // A data set without the interface simply has no stored searches; callers test for null and
    // skip their step.
    if (!m_dataSet || !QueryObjectInterface(m_dataSet, objects) || !objects)
        return nullptr;
    return objects->GetSearchObjects();
}

TField *TKIVSearchGrid::fieldOf(const TKIVSearchVector *vector) const
{
    return m_dataSet && vector ? m_dataSet->FindField(vector->DescName()) : nullptr;
}

// ---- Cells -------------------------------------------------------------------------------------

QString TKIVSearchGrid::ConditionText(int column, int vector) const
{
    const TKIVSearchVector *v = SearchVector(vector);
    return v ? v->ValueAt(column) : QString();
}

void TKIVSearchGrid::SetCell(int index, int vector, const QString &text)
{
    TKIVSearchVector *v = SearchVector(vector);
    if (!v || index < 0)
        return;
    // The index counts condition columns from 0, so the sheet needs index + 2 columns to show it.
    // With two columns, writing index 2 sets the count to 4: the title and conditions 0 to 2. An
    // index left of the last column changes no count.
    v->SetValueAt(index, text);
    if (index >= conditionColumnCount() - 1)
        SetColCount(index + 2);
    // The cells are drawn on the viewport, which the control's own Invalidate leaves alone.
    InvalidateGrid();
}

void TKIVSearchGrid::SetCurrentCell(const QString &text)
{
    // On the title column this gives -1, which SetCell ignores.
    SetCell(CurRecLine() - 1, CurVecLine(), text);
}

void TKIVSearchGrid::GetCellText(TGridVector *vector, QString &text)
{
    auto *v = dynamic_cast<TKIVSearchVector *>(vector);
    // A paint pass asks for the text of the record it draws, which need not be the current one;
    // DrawDataCell leaves that record in m_drawRecord for the time of the call.
    const int record = m_drawRecord >= 0 ? m_drawRecord : GetCurrentRecord();
    text = v ? v->ValueAt(record) : QString();
}

void TKIVSearchGrid::DrawDataCell(TGridVector *vector, int col, int row, int recIndex, int position,
    const TRect &rect, TTextFormat *stateFormat, TGridDrawState state)
{
    // Sets the record back to -1 on leaving, also when the base class throws; otherwise later
    // calls of GetCellText would go on reading the painted column instead of the current one.
    struct Restore
    {
        int &record;
        ~Restore() { record = -1; }
    } restore {m_drawRecord};
    m_drawRecord = recIndex;
    TKIVCustomGrid::DrawDataCell(vector, col, row, recIndex, position, rect, stateFormat, state);
}

QString TKIVSearchGrid::GetEditText(int col, int row)
{
    const QString text = ConditionText(col - FixedRecCount(), row);
    StoreEditText(text);
    return text;
}

// Every keystroke reaches the vector: the condition is built from what is typed so far.
void TKIVSearchGrid::SetEditText(int col, int row, const QString &value)
{
    TKIVCustomGrid::SetEditText(col, row, value);
    // Written straight into the vector instead of through SetCell, so typing leaves the column
    // count as it is.
    if (TKIVSearchVector *v = SearchVector(row))
        v->SetValueAt(col - FixedRecCount(), value);
}

bool TKIVSearchGrid::CurrentColumnEmpty() const
{
    // Looks at one condition column through all the vectors; a grid without vectors counts as
    // empty.
    const int column = CurrentRecIndex();
    TKIVSearchGridVectors *vectors = Columns();
    for (int i = 0; vectors && i < vectors->Count(); ++i)
        if (!ConditionText(column, i).isEmpty())
            return false;
    return true;
}

void TKIVSearchGrid::dropEmptyColumnsAfter(int line)
{
    TKIVSearchGridVectors *vectors = Columns();
    const int count = vectors ? vectors->Count() : 0;
    for (int col = ColCount() - 1; col > line && col > FixedRecCount(); --col) {
        const int index = col - FixedRecCount();
        bool empty = true;
        for (int i = 0; i < count && empty; ++i)
            empty = ConditionText(index, i).isEmpty();
        if (!empty)
            continue;
        // The lists can be shorter than the sheet, so a vector that has no entry at this index is
        // left alone.
        for (int i = 0; i < count; ++i)
            if (TKIVSearchVector *v = SearchVector(i); v && index < v->Values().size())
                v->Values().removeAt(index);
        SetColCount(ColCount() - 1);
    }
}

bool TKIVSearchGrid::SelectCell(int col, int row)
{
    // Columns go before the move, and only those right of the target, so the target keeps its
    // number. Leaving an empty column to the left thus removes it.
    dropEmptyColumnsAfter(col);
    return TKIVCustomGrid::SelectCell(col, row);
}

void TKIVSearchGrid::afterClear(int line)
{
    // The editor is closed first, as its column may be among those dropped.
    HideEditor();
    dropEmptyColumnsAfter(line);
    // The cursor may have stood on a dropped column; it moves to the last one left.
    if (CurRecLine() >= ColCount())
        SetCurRecLine(ColCount() - 1);
    InvalidateGrid();
}

void TKIVSearchGrid::ClearConditions()
{
    TKIVSearchGridVectors *vectors = Columns();
    for (int i = 0; vectors && i < vectors->Count(); ++i)
        if (TKIVSearchVector *v = SearchVector(i))
            v->Values().clear();
    // All texts are gone by now, so everything right of the first condition column is dropped.
    afterClear(1);
}

void TKIVSearchGrid::ClearCurrentColumn()
{
    const int column = CurrentRecIndex();
    TKIVSearchGridVectors *vectors = Columns();
    for (int i = 0; vectors && i < vectors->Count(); ++i)
        if (TKIVSearchVector *v = SearchVector(i); v && column < v->Values().size())
            v->Values()[column].clear();
    // The column is a condition index, one less than its sheet column. Passed as the line, it
    // makes the cleared column itself a candidate: index 2 stands in sheet column 3, and columns
    // right of 2 are dropped when empty. Index 0 has to stay, so a repaint is enough.
    if (column > 0)
        afterClear(column);
    else
        InvalidateGrid();
}

void TKIVSearchGrid::ClearCurrentVector()
{
    // Clears the row in all condition columns. Columns that become empty by this remain until the
    // next SelectCell or clearing drops them.
    if (TKIVSearchVector *v = SearchVector(CurrentVecPos()))
        v->Values().clear();
    InvalidateGrid();
}

void TKIVSearchGrid::OpenEditor()
{
    m_editorRequested = true;
    SetEditorMode(true);
}

// ---- Conditions --------------------------------------------------------------------------------

TSearchConditionInput TKIVSearchGrid::conditionInput() const
{
    // A copy of all that the condition depends on, so CollectSearchConditions works without the
    // grid or its controls.
    TSearchConditionInput input;
    input.inSeparator = m_inSeparator;
    input.serverKind = DatabaseKind().Kind;
    input.appServerMode = AppServerActive();
    TKIVSearchGridVectors *vectors = Columns();
    for (int i = 0; vectors && i < vectors->Count(); ++i) {
        const TKIVSearchVector *v = SearchVector(i);
        TPropDesc *desc = v ? v->Desc() : nullptr;
        // CreateDefaultVectors gives each vector a descriptor, which keeps the order here equal to
        // the grid's rows. CollectConditions relies on that when it moves the cursor to the
        // rejected vector.
        if (!desc)
            continue;
        const TField *field = fieldOf(v);
        // A vector whose field is not found is treated as text.
        input.vectors.push_back({desc->GetName(), desc->GetCaption(), int(desc->Role()),
            desc->DisplayFormat(),
            field ? SearchFieldKindOf(field->DataType()) : TSearchFieldKind::String, v->Values()});
    }
    if (m_states) {
        input.hasStates = true;
        // Without an "all" check box the states count as not all checked, whatever the single
        // boxes say.
        input.allStatesChecked = m_allCheckBox && m_allCheckBox->Checked();
        // Children of the container that are no check boxes are passed over. The tag sent along is
        // the box's identity; LoadSearch uses the same tag as its position in the state mask.
        for (int i = 0; i < m_states->ControlCount(); ++i)
            if (auto *box = dynamic_cast<TCustomCheckBox *>(m_states->Controls(i)))
                input.states.push_back({box->Caption(), int(box->Tag()), box->Checked()});
    }
    return input;
}

QString TKIVSearchGrid::CollectConditions()
{
    // Reset on each run, so one corrected value is enough to make the grid usable again.
    m_invalidCondition = false;
    const TSearchConditionResult built = CollectSearchConditions(conditionInput());
    m_displayText = built.displayText;
    m_stateMask = built.stateMask;
    // The cursor goes to the rejected cell, and m_filterText keeps the last accepted condition.
    // Callers must test InvalidCondition, as the returned text does not tell them of the
    // rejection.
    if (built.rejected) {
        m_invalidCondition = true;
        SetCurVecLine(built.rejected->vector);
        SetCurRecLine(built.rejected->column + FixedRecCount());
        return built.filterText;
    }
    m_filterText = built.filterText;
    // The ordinary way out: there are conditions, or no fixed search is loaded to fall back to.
    if (built.hasConditions || !m_loadedSearch || !m_loadedSearch->Fixed())
        return m_filterText;
    // Every condition cleared after a fixed search: the list falls back to it. The markers of
    // the condition groups alone are no condition.
    if (TKIVSearchObjects *objects = searchObjects()) {
        // MakeSearchObject reads the member texts, so the cleared state must be stored before the
        // fixed search's texts replace them below. The current mark is taken from its holder
        // before the fixed search gets it.
        objects->AddSearch(MakeSearchObject());
        if (TKIVSearchObject *current = objects->CurrentSearch())
            current->SetCurrent(false);
    }
    m_loadedSearch->SetCurrent(true);
    m_displayText = m_loadedSearch->DisplayText();
    selectInComboBox(m_displayText);
    // Recorded as the fixed search's condition, so that storing it finds the fixed one again.
    m_filterText = m_loadedSearch->FilterText();
    return m_filterText;
}

void TKIVSearchGrid::selectInComboBox(const QString &text)
{
    if (!m_comboBox)
        return;
    // A text that is not among the items leaves the selection as it was.
    const int index = m_comboBox->Items()->IndexOf(text);
    if (index >= 0)
        m_comboBox->SetItemIndex(index);
}

void TKIVSearchGrid::ApplyFilter()
{
    QString text = CollectConditions();
    if (m_invalidCondition)
        return;
    if (m_comboBox) {
        TStrings *items = m_comboBox->Items();
        if (m_displayText.isEmpty()) {
            m_comboBox->SetItemIndex(-1);
        } else {
            // An empty entry is kept at the top and new texts go in right below it. With "A" in
            // the box and "B" applied, the items become "", "B", "A" and index 1 is selected.
            if (items->Count() == 0 || !items->Strings(0).isEmpty())
                items->Insert(0, QString());
            int index = items->IndexOf(m_displayText);
            if (index < 0) {
                index = 1;
                items->Insert(index, m_displayText);
            }
            m_comboBox->SetItemIndex(index);
        }
    }
    // Stored before the data set is asked, so the search remains in the list even if the server
    // then refuses it.
    if (TKIVSearchObjects *objects = searchObjects())
        objects->AddSearch(MakeSearchObject());
    ISearchDataSet *search = nullptr;
    if (!m_dataSet || !QueryObjectInterface(m_dataSet, search))
        search = nullptr;
    // Read before the new text is set, because the refusal callback below needs the old one.
    const QString shownSearch = search ? search->GetSearchText() : QString();
    if (search)
        search->SetSearchText(m_displayText);
    // The handler gets the text by reference and may change it. The changed text goes to the data
    // set, while m_filterText and the stored search keep the one that was built.
    if (OnFilterUpdate)
        OnFilterUpdate(this, text);
    // The list goes on with the rows it showed, so its caption keeps the search that chose them.
    applyToDataSet(text, [search, &shownSearch] {
        if (search)
            search->SetSearchText(shownSearch);
    });
}

namespace {

// Null means that the data set has no FILTER parameter; applyToDataSet then uses the data set's
// own filter.
IrDataItem *filterParamOf(TDataSet *dataSet)
{
    IrParamDataSet *paramSet = nullptr;
    if (!dataSet || !QueryObjectInterface(dataSet, paramSet) || !paramSet)
        return nullptr;
    IrDataParams *params = paramSet->GetParams();
    return params ? params->FindItem(u"FILTER"_s) : nullptr;
}

// A closed data set (a refused condition closed it) is opened again.
void rerun(TDataSet *dataSet)
{
    if (dataSet->Active())
        RefreshDataSet(dataSet);
    else
        dataSet->Open();
}

// The record the user stands on, by the list's unique key: a new search keeps it while it is
// among the rows chosen, as F9 does, else the first row is current.
class KeptRecord
{
public:
    // Must be built before the filter changes, while the old rows are there. When the set is
    // closed or empty or has no key, the field names stay empty and restore() does nothing.
    explicit KeptRecord(TDataSet *dataSet)
        : m_dataSet(dataSet)
    {
        IPrimaryKeyControl *keys = nullptr;
        if (!dataSet->Active() || dataSet->IsEmpty() || !QueryObjectInterface(dataSet, keys)
            || !keys)
            return;
        m_keyFields = keys->GetKeyFieldNames();
        if (!m_keyFields.isEmpty())
            m_keyValue = keys->GetKeyValue();
    }
    void restore() const
    {
        if (m_keyFields.isEmpty() || !m_dataSet->Active() || m_dataSet->IsEmpty())
            return;
        // The record may not be among the new rows; the first row then becomes current.
        if (!m_dataSet->Locate(m_keyFields, m_keyValue, {}))
            m_dataSet->First();
    }

private:
    TDataSet *m_dataSet;
    QString m_keyFields;
    Variant m_keyValue;
};

} // namespace

void TKIVSearchGrid::applyToDataSet(const QString &text, const std::function<void()> &refused)
{
    if (!m_dataSet)
        return;
    const KeptRecord kept(m_dataSet);
    // Bound controls stay off until the guard is destroyed at the end of the function, also on the
    // way out of an exception, so they do not follow the steps in between.
    const IInterfacePtr controlsOff = DisableControlsGuard(m_dataSet, true);
    if (IrDataItem *filter = filterParamOf(m_dataSet)) {
        // An unchanged condition does not run the query again; a null parameter compares as "".
        if (VarToStrDef(filter->GetValue(), QString()) == text)
            return;
        const Variant previous = filter->GetValue();
        // Only a text of blanks is the empty search: one state alone has no blank.
        SetParamValue(m_dataSet, u"FILTER"_s,
            text.trimmed().isEmpty() ? Variant::null() : Variant(text), ftString);
        ClearDataSetCaches(m_dataSet);
        try {
            rerun(m_dataSet);
        } catch (...) {
            // A condition the server refuses: the list goes on with the rows it showed, and
            // only the first failure is reported.
            const std::exception_ptr failure = std::current_exception();
            // The old parameter has to be back before the second run, and the callback restores
            // the search text before the list opens again. An error of that second run is
            // swallowed so that the first one reaches the caller.
            SetParamValue(m_dataSet, u"FILTER"_s, previous, ftString);
            refused();
            try {
                rerun(m_dataSet);
                kept.restore();
            } catch (...) { }
            std::rethrow_exception(failure);
        }
        kept.restore();
        // Comes after restore(), so that it meets the record which is now current.
        RememberDataSetKey(m_dataSet);
        return;
    }
    // The data set's own filter reads "*" as the wildcard; a "%" escaped in a LIKE pattern stays.
    QString client;
    client.reserve(text.size());
    // A backslash and the character after it are copied as a pair, so an escaped sign is not
    // translated. The pattern A\%% becomes A\%*: the first percent sign is kept, the second turns
    // into the wildcard. A backslash at the very end is copied alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            client += text[i];
            client += text[++i];
        } else {
            client += text[i] == u'%' ? QChar(u'*') : text[i];
        }
    }
    // The filter is touched only if its text or its on/off state differs; an empty text switches
    // filtering off.
    if (m_dataSet->Filter() != client || m_dataSet->Filtered() != !client.isEmpty()) {
        m_dataSet->SetFilter(client);
        m_dataSet->SetFiltered(!client.isEmpty());
        kept.restore();
    }
}

// ---- Stored searches ---------------------------------------------------------------------------

TKIVSearchObject *TKIVSearchGrid::MakeSearchObject()
{
    // The member texts would not belong to the cells now in the grid, so no search is made from
    // them.
    if (m_invalidCondition)
        return nullptr;
    TKIVSearchObject *search = TKIVSearchObject::Create(nullptr);
    search->SetFilterText(m_filterText);
    search->SetDisplayText(m_displayText);
    search->SetStateMask(m_stateMask);
    TKIVSearchGridVectors *vectors = Columns();
    const int count = vectors ? vectors->Count() : 0;
    int columns = 0;
    // The longest list decides, since the vectors' lists can differ in length.
    for (int i = 0; i < count; ++i)
        if (const TKIVSearchVector *v = SearchVector(i))
            columns = std::max(columns, int(v->Values().size()));
    for (int c = 0; c < columns; ++c) {
        for (int v = 0; v < count; ++v) {
            const QString text = ConditionText(c, v);
            // Only filled cells are stored. Each carries its column, row and field name, so
            // LoadSearch can find the row again after the rows have changed.
            if (text.isEmpty())
                continue;
            TKIVSearchObjectCell *cell = search->Cells()->Add();
            cell->SetCol(c);
            cell->SetRow(v);
            cell->SetText(text);
            cell->SetFieldName(SearchVector(v)->DescName());
        }
    }
    return search;
}

void TKIVSearchGrid::LoadSearch(TKIVSearchObject *search)
{
    // Set even for null, which forgets the loaded search but leaves the cells alone.
    m_loadedSearch = search;
    if (!search)
        return;
    m_displayText = search->DisplayText();
    // SetCell writes single cells, so texts of the former search would remain between them without
    // this.
    ClearConditions();
    TKIVSearchGridVectors *vectors = Columns();
    const int count = vectors ? vectors->Count() : 0;
    TKIVSearchObjectCells *cells = search->Cells();
    for (int i = 0; i < cells->Count(); ++i) {
        TKIVSearchObjectCell *cell = cells->Cell(i);
        // The field name, compared without regard to case, goes before the stored row. A cell
        // saved in row 2 whose property now stands in row 0 is loaded into row 0, and its stored
        // row is corrected as well. A cell without a name relies on its row number.
        if (!cell->FieldName().isEmpty()) {
            int found = -1;
            for (int v = 0; v < count && found < 0; ++v) {
                if (SearchVector(v)->DescName().compare(cell->FieldName(), Qt::CaseInsensitive)
                    == 0)
                    found = v;
            }
            // A property the list no longer searches: its row now belongs to another one, whose
            // condition it must not become.
            if (found < 0)
                continue;
            cell->SetRow(found);
        }
        if (cell->Row() >= 0 && cell->Row() < count)
            SetCell(cell->Col(), cell->Row(), cell->Text());
    }
    if (!m_states)
        return;
    const QString &mask = search->StateMask();
    for (int i = 0; i < m_states->ControlCount(); ++i) {
        auto *box = dynamic_cast<TCustomCheckBox *>(m_states->Controls(i));
        if (!box)
            continue;
        const std::intptr_t tag = box->Tag();
        // The tag is the position in the mask: "101" checks the boxes tagged 0 and 2 and clears 1.
        // A tag outside the mask, such as 3 or -1, gives a checked box, so an empty mask checks
        // them all.
        box->SetChecked(tag < 0 || tag >= mask.size() || mask[tag] == u'1');
    }
}

void TKIVSearchGrid::SetDisplayText(const QString &text)
{
    // The text is taken over even if no stored search has it. The first match is loaded into the
    // cells but not applied to the data set.
    m_displayText = text;
    TKIVSearchObjects *objects = searchObjects();
    for (int i = 0; objects && i < objects->Count(); ++i) {
        if (objects->Search(i)->DisplayText() == text) {
            LoadSearch(objects->Search(i));
            return;
        }
    }
}

void TKIVSearchGrid::SelectSearchBySQL(const QString &text)
{
    TKIVSearchObjects *objects = searchObjects();
    if (!objects)
        return;
    // A condition no stored search knows stays on the data set as it is.
    if (TKIVSearchObject *found = objects->SelectBySQL(text)) {
        LoadSearch(found);
        // Builds the condition anew from the cells just loaded, instead of applying the stored
        // text.
        ApplyFilter();
    }
}

void TKIVSearchGrid::FillComboBox()
{
    TKIVSearchObjects *objects = searchObjects();
    if (!m_comboBox || !objects)
        return;
    TStrings *items = m_comboBox->Items();
    for (int i = 0; i < objects->Count(); ++i) {
        const QString &text = objects->Search(i)->DisplayText();
        // Entries are only added, without empty texts or repeats, so the method can be called
        // again on a filled box.
        if (!text.isEmpty() && items->IndexOf(text) < 0)
            items->Add(text);
    }
    // The search this data set shows: the current mark is the list's, and another window of the
    // same list may have set it.
    m_comboBox->SetItemIndex(m_loadedSearch ? items->IndexOf(m_loadedSearch->DisplayText()) : -1);
}

void TKIVSearchGrid::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    // The loaded search belongs to the former data set's list.
    m_loadedSearch = nullptr;
    if (dataSet)
        dataSet->FreeNotification(this);
    // Has to come before a search is loaded, as LoadSearch looks for its rows by field name.
    rebuildVectors();
    if (!dataSet)
        return;
    QString text;
    // The parameter is asked first; the data set's own filter counts only when the parameter gives
    // no text and filtering is on.
    if (IrDataItem *filter = filterParamOf(dataSet))
        text = VarToStrDef(filter->GetValue(), QString());
    if (text.isEmpty() && dataSet->Filtered())
        text = dataSet->Filter();
    // The empty entry that ApplyFilter expects at index 0.
    if (m_comboBox && m_comboBox->Items()->Count() == 0)
        m_comboBox->Items()->Add(QString());
    if (text.isEmpty()) {
        if (TKIVSearchObjects *objects = searchObjects()) {
            for (int i = 0; i < objects->Count(); ++i) {
                // An unfiltered set shows the first stored search without a condition. It is only
                // loaded, since the rows already agree with it.
                if (objects->Search(i)->FilterText().isEmpty()) {
                    LoadSearch(objects->Search(i));
                    break;
                }
            }
        }
    } else {
        SelectSearchBySQL(text);
    }
    // Comes last, because the selected entry follows m_loadedSearch, which the steps above set.
    FillComboBox();
}

void TKIVSearchGrid::SetupFromGrid(TKIVCustomDBGrid *grid)
{
    m_sourceGrid = grid;
    if (grid)
        grid->FreeNotification(this);
    // The value is offered only to an empty grid; conditions already entered, or a rejected one,
    // are left untouched. CollectConditions runs first, so m_invalidCondition is up to date when
    // it is tested.
    if (!CollectConditions().isEmpty() || m_invalidCondition || !grid || !m_dataSet)
        return;
    auto *source = dynamic_cast<TKIVDBVector *>(grid->CurrentVector());
    TField *field = source ? source->GetField() : nullptr;
    if (!field)
        return;
    QString name = field->FieldName();
    // A field that is not a data field may have a name of its own, while the rows go by property
    // name; its descriptor supplies that name if it has one.
    if (field->FieldKind() != fkData) {
        if (IrPropControl *control = PropControlIntfOf(field)) {
            IrPropDesc *desc = control->GetPropDesc();
            if (desc && !desc->GetName().isEmpty())
                name = desc->GetName();
        }
    }
    TKIVSearchGridVectors *vectors = Columns();
    for (int i = 0; vectors && i < vectors->Count(); ++i) {
        if (SearchVector(i)->DescName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A value from the data is compared, never read as a range, a list or the user's SQL.
        SetCell(0, i, ValueConditionText(field->AsString(), m_inSeparator));
        SetCurVecLine(i);
        InvalidateGrid();
        return;
    }
}

// ---- Keys and the cell button ------------------------------------------------------------------

void TKIVSearchGrid::selectCellValue()
{
    // Without a handler there is nobody to pick a value, and without a data set there is no field
    // to pass on.
    if (!OnSelectCellValue || !m_dataSet)
        return;
    OnSelectCellValue(
        this, CurrentRecIndex(), CurVecLine(), fieldOf(SearchVector(CurrentVecPos())));
}

void TKIVSearchGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    int col = -1;
    int row = -1;
    int position = -1;
    int record = -1;
    // Applies to a single left press on a button in the current condition column but in another
    // row. The move comes before the base class handles the press, which then meets the new row as
    // the current one.
    if (button == mbLeft && !shift.contains(ssDouble) && IsDataActive()
        && ButtonPartAt(x, y, col, row, position, record) && record >= 0
        && record == GetCurrentRecord() && position != CurrentVecPos())
        GotoVector(position);
    TKIVCustomGrid::MouseDown(button, shift, x, y);
}

void TKIVSearchGrid::DoEditButtonClick()
{
    TKIVCustomGrid::DoEditButtonClick();
    selectCellValue();
}

void TKIVSearchGrid::KeyDown(Word &key, TShiftState shift)
{
    const bool ctrl = shift.contains(ssCtrl);
    const bool withShift = shift.contains(ssShift);
    if ((key == VK_INSERT && withShift && !ctrl) || (key == u'V' && ctrl && !withShift)) {
        OpenEditor();
        key = 0;
        return;
    }
    // Copies the whole text of the current cell. Setting the key to 0 marks it as handled, so the
    // base class does not see it.
    if ((key == VK_INSERT && ctrl && !withShift) || (key == u'C' && ctrl && !withShift)) {
        Clipboard()->SetAsText(ConditionText(CurrentRecIndex(), CurrentVecPos()));
        key = 0;
        return;
    }
    switch (key) {
    case VK_RETURN:
        ApplyFilter();
        // The event fires only after an accepted condition. If the data set refuses it, the
        // exception leaves this method before the event.
        if (!m_invalidCondition && OnEnterKeyDown)
            OnEnterKeyDown(this, shift);
        break;
    case VK_ESCAPE:
        HideEditor();
        break;
    case VK_RIGHT:
        // One column more to move into; the base grid then moves exactly one.
        if (CurRecLine() == ColCount() - 1 && !CurrentColumnEmpty())
            SetColCount(ColCount() + 1);
        break;
    case VK_DELETE:
        // Both modifiers are tested first, or Ctrl alone would catch them: Ctrl+Shift clears
        // everything, Ctrl the column, Shift the row. Plain Delete goes on to the base grid.
        if (ctrl && withShift)
            ClearConditions();
        else if (ctrl)
            ClearCurrentColumn();
        else if (withShift)
            ClearCurrentVector();
        else
            break;
        key = 0;
        return;
    case VK_F2:
        OpenEditor();
        break;
    case VK_F7:
        // Does the same as the cell button. When nobody can answer, the key is passed to the base
        // grid.
        if (OnSelectCellValue && m_dataSet) {
            selectCellValue();
            key = 0;
            return;
        }
        break;
    default:
        break;
    }
    TKIVCustomGrid::KeyDown(key, shift);
}

} // namespace kiv
