/*
 * Binds the grid's columns to the fields of a data set and keeps the two in step. The data link
 * reports changes to the Link methods; a layout change leads to BuildVectors, which maps the
 * fields to show and makes or reuses a vector for each, while smaller changes repaint cells. A
 * vector finds its field by name on first use and keeps bare pointers, which Notification clears
 * when a field is destroyed. Typing goes from SetEditText through CanEditCurrent into the data
 * set's edit state. Set-ups, field lists and access rights decide what is shown and what may be
 * changed.
 */
#include "controls/grids/kivdbgrid.h"

#include "controls/accesscontrols.h"
#include "controls/grids/kivdbgridfields.h"
#include "controls/grids/kivdbgridrules.h"
#include "controls/grids/kivgridsetup.h"
#include "controls/text/ttextstyles.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlinkedpropdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/descriptors/tviewedlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/tkivaccessobject.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivmsg.h"
#include "foundation/kivparam.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/db/tnumericfield.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcontrol.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

const QString kEmptyCell = u"(пусто)"_s;

// Whether the set-up holds an entry for the field's property (a field without one counts as
// held). Asked for one it lacks, the property would make it, shown, among the set-up's columns.
bool setupHolds(TListDescView *setup, TField *field)
{
    const TPropDesc *prop = PropDescOf(field);
    if (!prop)
        return true;
    TViewFields *columns = setup->ViewFields();
    for (int i = 0; columns && i < columns->Count(); ++i)
        if (TFieldView *column = columns->ViewAt(i); column && column->Prop() == prop)
            return true;
    return false;
}

bool isNumeric(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// The setting as the program was started; "Y" (on, one step) without program parameters.
const QString &fastScrollText()
{
    // Worked out on the first call and kept for the life of the process, so a root environment or
    // a parameter that arrives later is not seen.
    static const QString text = [] {
        TRootEnv *env = RootEnv();
        IrParams *params = env ? env->service<IrParams>() : nullptr;
        return params ? FastScrollSetting(*params) : u"Y"_s;
    }();
    return text;
}

// A field's text, or the empty-cell text when there is no field or it cannot be read.
QString readCell(TField *field, QString (TField::*text)() const)
{
    if (!field)
        return kEmptyCell;
    // The library's own exceptions alone turn into the empty-cell text; another kind of exception
    // passes on to the caller.
    try {
        return (field->*text)();
    } catch (const Exception &) {
        return kEmptyCell;
    }
}

bool isDateTime(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime;
}

// The list's edit format ";;": nothing typed into the column would be saved. The field itself
// stays writable, for the program's own values (defaults, counters, the server's answer).
bool readOnlyByProperty(TField *field)
{
    TPropDesc *prop = PropDescOf(field);
    return prop && prop->ReadOnly();
}

} // namespace

// TKIVDBVector

TKIVDBVector::TKIVDBVector(TCollection *collection)
    : TKIVVector(collection)
{ }

TKIVCustomDBGrid *TKIVDBVector::DBGrid() const
{
    // Null for a vector that stands in no grid or in a grid of another kind; the callers below
    // test for it.
    return dynamic_cast<TKIVCustomDBGrid *>(GetGrid());
}

// The field whose value the cell shows, which may differ from the bound m_field. Binding happens
// here, on demand: first m_field by name, then m_displayField, which is either the selector field
// or m_field itself as the sign that there is no selector. Null while the grid has no active data
// or the data set lacks the name.
TField *TKIVDBVector::GetField()
{
    if (!m_field) {
        TKIVCustomDBGrid *grid = DBGrid();
        if (!grid || !grid->IsDataActive() || FieldName().isEmpty())
            return nullptr;
        if (TField *field = FindDataSetField(grid->DataLink()->DataSet(), FieldName()))
            SetField(field);
        if (!m_field)
            return nullptr;
    }
    if (!m_displayField) {
        // A property whose own field is "*" and a name shows, in each record, the field that
        // record's selector field names.
        auto *prop = dynamic_cast<TLinkedPropDesc *>(PropDescOf(m_field));
        // A self field of "*KIND" makes KIND the selector. If KIND holds "PRICE" in one record and
        // "QTY" in the next, the same column shows PRICE in the first and QTY in the second.
        const QString self = prop ? prop->SelfFieldName() : QString();
        if (self.startsWith(u'*'))
            SetDisplayField(FindDataSetField(m_field->DataSet(), self.mid(1, 99)));
    }
    // Reached with no selector, or with one that no longer belongs to a data set. Storing m_field
    // here saves the next call the search.
    if (!m_displayField || !m_displayField->DataSet()) {
        SetDisplayField(m_field);
        return m_field;
    }
    if (m_displayField == m_field)
        return m_field;
    TField *shown = nullptr;
    try {
        // The selector is read anew on each call, since its value changes with the record. If it
        // cannot be read or names no field, the bound field is shown.
        shown = FindDataSetField(m_field->DataSet(), m_displayField->AsString());
    } catch (const Exception &) {
        shown = nullptr;
    }
    return shown ? shown : m_field;
}

void TKIVDBVector::SetDisplayField(TField *field)
{
    m_displayField = field;
    // The grid asks to be told of the field's destruction, so that its Notification can clear this
    // pointer before it dangles.
    if (field)
        if (TKIVCustomDBGrid *grid = DBGrid())
            field->FreeNotification(grid);
}

void TKIVDBVector::SetField(TField *field)
{
    if (m_field == field)
        return;
    m_field = field;
    // The selector belonged to the old field; null makes GetField look for one again.
    m_displayField = nullptr;
    if (field) {
        if (TKIVCustomDBGrid *grid = DBGrid())
            field->FreeNotification(grid);
        // A name that differs merely in letter case is kept as it was stored.
        if (FieldName().compare(field->FieldName(), Qt::CaseInsensitive) != 0)
            SetName(field->FieldName());
    }
}

TFieldType TKIVDBVector::GetDataType()
{
    TField *field = GetField();
    return field ? field->DataType() : ftUnknown;
}

bool TKIVDBVector::IsFieldEditable()
{
    TField *field = GetField();
    return field && !fieldReadOnly(field);
}

Variant TKIVDBVector::GetValue()
{
    TField *field = GetField();
    return field ? field->Value() : Variant();
}

int TKIVDBVector::GetMaxLength()
{
    TField *field = GetField();
    if (field
        && (field->DataType() == ftString || field->DataType() == ftWideString
            || field->DataType() == ftFixedChar))
        return field->Size();
    // Fields that are not text report 0.
    return 0;
}

QString TKIVDBVector::GetDisplayText()
{
    return readCell(GetField(), &TField::Text);
}

QString TKIVDBVector::GetEditText()
{
    return readCell(GetField(), &TField::DisplayText);
}

QChar TKIVDBVector::GetPasswordChar()
{
    return FieldName().compare(u"PASSWORD"_s, Qt::CaseInsensitive) == 0 ? u'*' : QChar();
}

void TKIVDBVector::SetEditText(const QString &text)
{
    TField *field = GetField();
    if (!field)
        return;
    // For a date or time with an edit mask, a text without digits is just the empty mask and
    // clears the field. Other text must normalise to a real date or time; if it does not, the user
    // is told and the field keeps its value. Without a mask the text goes straight to the field
    // below.
    if (isDateTime(field->DataType()) && !field->EditMask().isEmpty()) {
        if (!TextHasDigit(text)) {
            field->Clear();
            return;
        }
        if (const auto normal = NormalizeGridDateTime(text))
            field->SetText(*normal);
        else
            ShowAttention(u"Такой даты не существует"_s);
        return;
    }
    if (field->DataType() == ftBoolean) {
        // The first character alone decides; an empty text is handed on as no character at all.
        SetFieldBoolChar(field, text.isEmpty() ? std::nullopt : std::optional<QChar>(text.at(0)));
        return;
    }
    field->SetText(text);
}

// The checks run from the field itself, through the grid's ReadOnlyFields list and the grid's
// CanEdit (which takes in the access rights), to the property. Any one of them is enough to make
// the field read-only.
bool TKIVDBVector::fieldReadOnly(TField *field) const
{
    if (field->ReadOnly())
        return true;
    TKIVCustomDBGrid *grid = DBGrid();
    if (grid && FieldListReadOnly(grid->Columns()->ReadOnly(), field->FieldName()))
        return true;
    if (grid && !grid->CanEdit())
        return true;
    // A looked-up column is as writable as its key, whatever its own format: its pick list
    // chooses the key.
    if (field->Lookup()) {
        TDataSet *dataSet = field->DataSet();
        // With the keys "DEPT; PERSON" the last one, PERSON, decides. Splitting an empty text
        // still gives one empty element, so last() has something to return, and a key that is not
        // found makes the column read-only.
        const QStringList keys = field->KeyFields().split(u';');
        TField *key = dataSet ? dataSet->FindField(keys.last().trimmed()) : nullptr;
        return !key || key->ReadOnly() || readOnlyByProperty(key);
    }
    return readOnlyByProperty(field);
}

bool TKIVDBVector::GetReadOnly() const
{
    if (TKIVVector::GetReadOnly())
        return true;
    // The cast is needed because GetField may bind the field on this first use, although the
    // question itself changes nothing for the caller.
    TField *field = const_cast<TKIVDBVector *>(this)->GetField();
    return field && fieldReadOnly(field);
}

QString TKIVDBVector::GetDefaultCaption() const
{
    TField *field = const_cast<TKIVDBVector *>(this)->GetField();
    TKIVCustomDBGrid *grid = DBGrid();
    if (!field || !grid)
        return FieldName();
    // With many-level titles, a field that has a property gets its total from sumCaption in place
    // of its name.
    if (!grid->UsesExtendedTitles() || !PropDescOf(field))
        return grid->GetFieldCaption(field);
    return sumCaption(field, grid);
}

// The total of a column is read from a companion field whose name has an underscore added: for
// AMOUNT it is AMOUNT_. Without a companion, a visible field gets an empty caption and a hidden
// one its usual caption; a null total also gives an empty caption.
QString TKIVDBVector::sumCaption(TField *field, TKIVCustomDBGrid *grid) const
{
    TDataSet *dataSet = field->DataSet();
    TField *total = dataSet ? FindDataSetField(dataSet, FieldName() + u'_') : nullptr;
    if (!total)
        return grid->GetFieldVisible(field) ? QString() : grid->GetFieldCaption(field);
    if (total->IsNull())
        return {};
    const bool bothNumeric = isNumeric(total->DataType()) && isNumeric(field->DataType());
    const bool bothDates = isDateTime(total->DataType()) && isDateTime(field->DataType());
    const bool integral = total->DataType() == ftSmallint || total->DataType() == ftInteger
        || total->DataType() == ftWord || total->DataType() == ftLargeint;
    // In the column's own format: the total's field has none of its own.
    try {
        // Integral totals pass by the column's format and end as plain text at the bottom. Other
        // numbers and dates use the column's display format if it has one, and otherwise the
        // total's own display text.
        if (bothNumeric && !integral) {
            const auto *column = dynamic_cast<const TNumericField *>(field);
            if (column && !column->DisplayFormat().isEmpty())
                return FormatFloat(column->DisplayFormat(), total->AsFloat());
        } else if (bothDates) {
            const auto *column = dynamic_cast<const TDateTimeField *>(field);
            if (column && !column->DisplayFormat().isEmpty())
                return FormatDateTime(column->DisplayFormat(), total->AsDateTime());
        }
    } catch (const Exception &) {
        return kEmptyCell;
    }
    if ((bothNumeric && !integral) || bothDates)
        return readCell(total, &TField::DisplayText);
    return total->AsString();
}

// The property may name a text style for each kind of cell state. The name is asked for once per
// kind and kept, with an empty one meaning that there is none, but the style is looked up by that
// name on each call. A kind out of range, an empty name or an unknown style gives the base format.
TTextFormat *TKIVDBVector::GetStateFormat(int kind)
{
    TTextFormat *base = TKIVVector::GetStateFormat(kind);
    if (kind < 0 || kind >= kStateKinds)
        return base;
    std::optional<QString> &name = m_styleNames[size_t(kind)];
    if (!name) {
        name = QString();
        TKIVCustomDBGrid *grid = DBGrid();
        TField *field = GetField();
        if (field && grid) {
            IrCellDesc *cell = nullptr;
            // In a flipped grid the property is asked through its flipped description, and a field
            // without one gets no style, even if it answers the ordinary interface.
            if (grid->Flipped()) {
                IrFlippedCellDesc *flipped = nullptr;
                if (QueryObjectInterface(field, flipped))
                    cell = flipped;
            } else {
                QueryObjectInterface(field, cell);
            }
            if (cell)
                name = cell->GetStyleName(TCellDisplayType(kind));
        }
    }
    if (name->isEmpty())
        return base;
    TTextStyles *styles = TextStyles();
    TTextStyle *style = styles ? styles->FindStyle(*name) : nullptr;
    return style ? style->Format() : base;
}

TAlignment TKIVDBVector::GetDefaultAlignment() const
{
    TField *field = const_cast<TKIVDBVector *>(this)->GetField();
    return field ? field->Alignment() : TKIVVector::GetDefaultAlignment();
}

// The property's own description can turn image display on but not off: when it does not, the
// grid's ImageListFields list still may.
bool TKIVDBVector::GetDefaultImageDisplay() const
{
    TField *field = const_cast<TKIVDBVector *>(this)->GetField();
    if (!field)
        return false;
    if (IrPropControl *control = PropControlIntfOf(field)) {
        void *found = nullptr;
        if (IrFieldDesc *desc = control->GetFieldDesc(); desc
            && IntfSupports(desc, IrDisplayedFieldDesc::iid(), &found) && found
            && static_cast<IrDisplayedFieldDesc *>(found)->GetImageDisplay())
            return true;
    }
    TKIVCustomDBGrid *grid = DBGrid();
    return grid && InList(field->FieldName(), grid->Columns()->ImageListFields());
}

// The default width in pixels, the wider of two measures. Before the grid has a handle a character
// counts as 8 pixels, so a display width of 10 with a four-letter caption gives 80. With titles
// shown, the caption measured in the title font plus 6 is the least width.
int TKIVDBVector::GetDefaultWidth() const
{
    TKIVCustomDBGrid *grid = DBGrid();
    if (!grid)
        return 64;
    TField *field = const_cast<TKIVDBVector *>(this)->GetField();
    if (!field)
        return grid->DefaultColWidth();
    // A stored set-up may give the column a width of its own.
    TGridSetup *setup = grid->GridSetup();
    // The property is asked for its width when the shown set-up already holds it; otherwise the
    // field's own display width serves.
    IrPropControl *control = setup && setupHolds(setup, field) ? PropControlIntfOf(field) : nullptr;
    const int chars = control ? control->GetDisplayWidth(grid->GridSetup()) : field->DisplayWidth();
    if (chars == 0)
        return 64;
    const QFontMetrics metrics(grid->Font()->toQFont());
    const int unit = grid->HandleAllocated() ? metrics.horizontalAdvance(u'0') + 1 : 8;
    const QString caption = GetDefaultCaption();
    int width = int(std::max<qsizetype>(chars, caption.size())) * unit;
    if (grid->Options().contains(dgTitles)) {
        TFont *titleFont = grid->GetFormatFont(TTextGrid::kFixedFormat);
        const QFontMetrics title(titleFont ? titleFont->toQFont() : grid->Font()->toQFont());
        width = std::max(width, title.horizontalAdvance(caption) + 6);
    }
    return width;
}

void TKIVDBVector::AssignLayout(TTextVector *source)
{
    // The name is copied, not the field pointer: the other vector may belong to another data set,
    // and GetField finds the field here by name.
    TKIVVector::AssignLayout(source);
    if (auto *other = dynamic_cast<TKIVDBVector *>(source))
        SetName(other->FieldName());
}

bool TKIVDBVector::CanEdit()
{
    if (!TKIVVector::CanEdit())
        return false;
    TField *field = GetField();
    // A blob can be edited as text if the field has an OnSetText handler to take the text.
    return field && field->CanModify() && (!field->IsBlob() || field->OnSetText);
}

int TKIVDBVector::GetCellFlags()
{
    TField *field = GetField();
    // The lowest bit marks a looked-up field; the bits of the base class are kept.
    return TKIVVector::GetCellFlags() | (field && field->Lookup() ? 1 : 0);
}

QString TKIVDBVector::GetEditMask()
{
    TField *field = GetField();
    return field ? field->EditMask() : QString();
}

bool TKIVDBVector::IsValidChar(QChar key)
{
    TField *field = GetField();
    return field && field->IsValidChar(key);
}

// TKIVDBPassthroughVector

TTextTitle *TKIVDBPassthroughVector::CreateTitle()
{
    TTextGrid *grid = GetGrid();
    return TKIVDBPassthroughColumnTitle::Create(
        grid ? static_cast<TCollection *>(grid->Titles()) : nullptr,
        static_cast<TTextFormat *>(this));
}

// The field that takes over a property set on this vector, or null when the grid has no active
// data. In the first case the setters below write to the field itself, so whatever else shows the
// field sees the change; in the second the vector keeps the value.
TField *TKIVDBPassthroughVector::PassthroughField()
{
    TKIVCustomDBGrid *grid = DBGrid();
    return grid && grid->IsDataActive() ? GetField() : nullptr;
}

void TKIVDBPassthroughVector::SetAlignment(TAlignment alignment)
{
    if (TField *field = PassthroughField())
        field->SetAlignment(alignment);
    else
        TKIVDBVector::SetAlignment(alignment);
}

void TKIVDBPassthroughVector::SetReadOnly(bool on)
{
    if (TField *field = PassthroughField())
        field->SetReadOnly(on);
    else
        TKIVDBVector::SetReadOnly(on);
}

void TKIVDBPassthroughVector::SetField(TField *field)
{
    TKIVDBVector::SetField(field);
    // With its name left in place, an unbound vector would find the same field again on the next
    // GetField.
    if (!field && !GetName().isEmpty())
        SetName(QString());
}

void TKIVDBPassthroughColumnTitle::SetCaption(const QString &caption)
{
    auto *vector = dynamic_cast<TKIVDBPassthroughVector *>(Vector());
    if (TField *field = vector ? vector->PassthroughField() : nullptr)
        field->SetDisplayLabel(caption);
    else
        TPassthroughVectorTitle::SetCaption(caption);
}

// Moving a column by index moves its field as well, so that the next rebuild keeps the new order.
// While BuildVectors runs the move is left out: it places the vectors by this same call, and
// moving fields there would start another rebuild.
void TKIVDBPassthroughVector::SetIndex(int index)
{
    TKIVCustomDBGrid *grid = DBGrid();
    TField *field = m_field;
    if (grid && field && index != Index() && !grid->InBuildVectors() && grid->IsDataActive()) {
        // Moving the field rebuilds the vectors, which may free this one.
        const WeakRef<TKIVDBPassthroughVector> self(this);
        moveField(grid, field, index);
        if (!self)
            return;
    }
    TKIVDBVector::SetIndex(index);
}

// Carries a column's move to where the order is kept. Without grid set-ups, or for a field whose
// list has no views, that is the field's index in the data set; otherwise it is the column's place
// in the shown set-up, with a user set-up made first if the grid shows none.
void TKIVDBPassthroughVector::moveField(TKIVCustomDBGrid *grid, TField *field, int index)
{
    TField *target = grid->DataLink()->MappedField(index);
    TKIVDescList *registry = DescListsIfAny();
    auto *prop = dynamic_cast<TViewedFieldDesc *>(PropDescOf(field));
    TViewedListDesc *list = prop ? prop->ViewedListDesc() : nullptr;
    if (!registry || !registry->HasGridSetups() || !list || !list->Views()) {
        // The field takes the target field's index in the data set rather than the column
        // position, since fields that are not shown also count there.
        if (target && target != field)
            field->SetIndex(target->Index());
        return;
    }
    // A new set-up starts as the view the grid shows, so that only this column moves.
    if (!grid->GridSetup())
        grid->MakeUserGridSetup(list);
    // If no user set-up could be made, the list's first view takes the move.
    TListDescView *view = grid->GridSetup() ? grid->GridSetup() : list->Views()->ViewAt(0);
    // The set-up may hold columns the grid does not show: the target's own place counts.
    auto *targetProp = target ? dynamic_cast<TViewedFieldDesc *>(PropDescOf(target)) : nullptr;
    // Say the set-up holds A, B and C and the grid shows A and C. Dropping a column on position 1
    // meets C, whose place in the set-up is 2, and 2 is the index used.
    const int place = targetProp ? targetProp->ViewFor(view)->GetIndex() : index;
    if (TFieldView *fieldView = prop->ViewFor(view); fieldView && place >= 0)
        fieldView->SetIndex(place);
}

// TKIVDBGridVectors

TKIVDBGridVectors::TKIVDBGridVectors(TTextGrid *grid, const ClassInfo *itemClass)
    : TKIVGridVectors(grid, itemClass)
{ }

TKIVCustomDBGrid *TKIVDBGridVectors::DBGrid() const
{
    return dynamic_cast<TKIVCustomDBGrid *>(Grid());
}

// Lists that decide which columns exist or how they look empty the collection, so that the layout
// makes fresh vectors, and setting the same text again does nothing. The read-only list keeps the
// vectors with their widths and settings and just lays the grid out again.
void TKIVDBGridVectors::listChanged(QString &list, const QString &text, bool clear)
{
    if (clear && list == text)
        return;
    list = text;
    if (clear)
        Clear();
    if (TKIVCustomDBGrid *grid = DBGrid())
        grid->LayoutChanged();
}

void TKIVDBGridVectors::SetHidden(const QString &text)
{
    listChanged(m_hidden, text, true);
}

void TKIVDBGridVectors::SetVisible(const QString &text)
{
    listChanged(m_visible, text, true);
}

void TKIVDBGridVectors::SetImageListFields(const QString &text)
{
    listChanged(m_imageListFields, text, true);
}

void TKIVDBGridVectors::SetReadOnly(const QString &text)
{
    listChanged(m_readOnly, text, false);
}

// Null for an index out of range and for an item of another class, so callers can pass a position
// straight from a mouse hit.
TKIVDBVector *TKIVDBGridVectors::GetVector(int index) const
{
    return index >= 0 && index < Count() ? dynamic_cast<TKIVDBVector *>(Items(index)) : nullptr;
}

void TKIVDBGridVectors::CreateDefaultVectors()
{
    TKIVCustomDBGrid *grid = DBGrid();
    TDataSet *dataSet = grid ? grid->DataLink()->DataSet() : nullptr;
    if (!dataSet) {
        Clear();
        return;
    }
    // Layout is held while the vectors are added one by one, so the grid is laid out once at the
    // end. An exception must also end the hold, or the grid would stay without a layout.
    grid->BeginLayout();
    try {
        fillDefaults(grid, dataSet);
    } catch (...) {
        grid->EndLayout();
        throw;
    }
    grid->ApplyLayout();
}

void TKIVDBGridVectors::fillDefaults(TKIVCustomDBGrid *grid, TDataSet *dataSet)
{
    Clear();
    const auto addNamed = [this](const QString &name) {
        if (auto *vector = dynamic_cast<TKIVDBVector *>(Add()))
            vector->SetName(name);
    };
    // The set-up's properties become columns in their order, whether or not the data set has a
    // field for each; without a set-up the data set's fields are taken as they come.
    if (TGridSetup *setup = grid->GridSetup()) {
        TViewFields *fields = setup->ViewFields();
        for (int i = 0; fields && i < fields->Count(); ++i)
            if (TFieldView *view = fields->ViewAt(i); view && view->Prop())
                addNamed(view->Prop()->GetName());
        return;
    }
    for (TField *field : *dataSet->Fields())
        addNamed(field->FieldName());
}

// The set-up or the field gives the starting answer, and the grid's visible and hidden lists then
// have their say over it.
bool TKIVDBGridVectors::IsFieldShown(TField *field)
{
    TKIVCustomDBGrid *grid = DBGrid();
    const bool setup = grid ? grid->GetFieldVisible(field) : field->Visible();
    return FieldShownByLists(m_visible, m_hidden, field->FieldName(), setup);
}

// TKIVDBBookmarkList

TKIVDBBookmarkList::TKIVDBBookmarkList(TKIVCustomGrid *grid)
    : TKIVBookmarkList(grid)
{ }

TDataSet *TKIVDBBookmarkList::dataSet() const
{
    auto *grid = dynamic_cast<TKIVCustomDBGrid *>(Grid());
    return grid ? grid->DataLink()->DataSet() : nullptr;
}

bool TKIVDBBookmarkList::BookmarkValid(const QString &bookmark)
{
    TDataSet *set = dataSet();
    // The text goes back to bytes the way CurrentBookmark made it, one Latin-1 character for one
    // byte.
    return set && set->BookmarkValid(bookmark.toLatin1());
}

void TKIVDBBookmarkList::EnableControls()
{
    if (TDataSet *set = dataSet())
        set->EnableControls();
}

void TKIVDBBookmarkList::UpdateCursorPos()
{
    if (TDataSet *set = dataSet())
        set->UpdateCursorPos();
}

void TKIVDBBookmarkList::DisableControls()
{
    if (TDataSet *set = dataSet())
        set->DisableControls();
}

void TKIVDBBookmarkList::CheckBrowseMode()
{
    if (TDataSet *set = dataSet())
        set->CheckBrowseMode();
}

void TKIVDBBookmarkList::DeleteAtBookmark(const QString &bookmark)
{
    if (TDataSet *set = dataSet()) {
        // Delete works on the current record, so the cursor moves to the bookmark first and is not
        // brought back.
        set->GotoBookmark(bookmark.toLatin1());
        set->Delete();
    }
}

namespace {

// A bookmark's bytes back from its Latin-1 text; short ones (all of the data sets') on the stack.
class BookmarkBytes
{
public:
    // A short text is copied into m_buffer and wrapped without allocating, which matters when a
    // selection is searched with many comparisons. The wrapped array points into this object, so
    // bytes() is good just as long as the object lives.
    explicit BookmarkBytes(const QString &text)
    {
        if (text.size() <= qsizetype(sizeof(m_buffer))) {
            for (qsizetype i = 0; i < text.size(); ++i)
                m_buffer[i] = char(text[i].unicode());
            m_bytes = QByteArray::fromRawData(m_buffer, text.size());
        } else {
            m_bytes = text.toLatin1();
        }
    }
    // A copy's byte array would still point into the buffer of the object it was copied from.
    BookmarkBytes(const BookmarkBytes &) = delete;
    BookmarkBytes &operator=(const BookmarkBytes &) = delete;
    const QByteArray &bytes() const { return m_bytes; }

private:
    char m_buffer[16] = {};
    QByteArray m_bytes;
};

} // namespace

int TKIVDBBookmarkList::CompareBookmarks(const QString &a, const QString &b)
{
    TDataSet *set = dataSet();
    // The two temporaries live until the whole call has returned, so their bytes stay good during
    // the comparison. Without a data set the texts themselves are compared.
    const int order = set
        ? set->CompareBookmarks(BookmarkBytes(a).bytes(), BookmarkBytes(b).bytes())
        : QString::compare(a, b);
    // Exactly -1, 0 or +1: the Shift selection compares the answer with a distance.
    return (order > 0) - (order < 0);
}

QString TKIVDBBookmarkList::CurrentBookmark()
{
    TKIVBookmarkList::CurrentBookmark();
    TDataSet *set = dataSet();
    // Bookmarks are bytes; Latin-1 carries each byte as one character and back.
    return set ? QString::fromLatin1(set->GetBookmark()) : QString();
}

// TKIVCustomDBGrid

void TKIVCustomDBGrid::describe(ClassBuilder<TKIVCustomDBGrid> &c)
{
    // The interfaces declared here are what other code finds when it queries the grid.
    // IAccessControl is the one through which the access rights pass over a form's controls
    // reaches ApplyAccessRights.
    c.implements<IDataActions>();
    c.implements<IrMultiSelect>();
    c.implements<IAccessControl>();
    c.prop(u"Columns"_s, &TKIVCustomDBGrid::Columns, &TKIVCustomDBGrid::SetColumns).stored(false);
    c.prop(u"HiddenFields"_s, &TKIVCustomDBGrid::HiddenFields, &TKIVCustomDBGrid::SetHiddenFields);
    c.prop(
        u"HintFieldName"_s, &TKIVCustomDBGrid::HintFieldName, &TKIVCustomDBGrid::SetHintFieldName);
    c.prop(u"ImageListFields"_s, &TKIVCustomDBGrid::ImageListFields,
        &TKIVCustomDBGrid::SetImageListFields);
    c.prop(u"ReadOnlyFields"_s, &TKIVCustomDBGrid::ReadOnlyFields,
        &TKIVCustomDBGrid::SetReadOnlyFields);
    c.inheritedProp(u"ScrollBars"_s).stored(false);
    c.prop(
         u"SummaRedColor"_s, &TKIVCustomDBGrid::SummaRedColor, &TKIVCustomDBGrid::SetSummaRedColor)
        .defaultValue(true);
    c.prop(
        u"VisibleFields"_s, &TKIVCustomDBGrid::VisibleFields, &TKIVCustomDBGrid::SetVisibleFields);
    c.prop(u"AccessIdent"_s, &TKIVCustomDBGrid::AccessIdent, &TKIVCustomDBGrid::SetAccessIdent);
    c.prop(u"HintRequest"_s, &TKIVCustomDBGrid::HintRequest);
    c.prop(u"ScrollDisableInterval"_s, &TKIVCustomDBGrid::ScrollDisableInterval,
         &TKIVCustomDBGrid::SetScrollDisableInterval)
        .defaultValue(0);
    c.prop(u"NotKeyLocate"_s, &TKIVCustomDBGrid::NotKeyLocate, &TKIVCustomDBGrid::SetNotKeyLocate)
        .defaultValue(false);
}

TKIVCustomDBGrid::TKIVCustomDBGrid(TComponent *owner)
    : TKIVCustomGrid(owner)
    , m_selectedRows(TKIVDBBookmarkList::Create(static_cast<TKIVCustomGrid *>(this)))
{
    // One fixed record line for the titles and one fixed vector for the indicator; BuildVectors
    // adjusts the counts to the options later.
    SetFixedRecCount(1);
    SetFixedVecCount(1);
}

QString TKIVCustomDBGrid::HiddenFields() const
{
    // The column collection may not exist yet, or may be gone already, when a property is read, so
    // the list properties treat that as empty.
    return Columns() ? Columns()->Hidden() : QString();
}

void TKIVCustomDBGrid::SetHiddenFields(const QString &text)
{
    if (TKIVDBGridVectors *columns = Columns())
        columns->SetHidden(text);
}

QString TKIVCustomDBGrid::VisibleFields() const
{
    return Columns() ? Columns()->Visible() : QString();
}

void TKIVCustomDBGrid::SetVisibleFields(const QString &text)
{
    if (TKIVDBGridVectors *columns = Columns())
        columns->SetVisible(text);
}

QString TKIVCustomDBGrid::ReadOnlyFields() const
{
    return Columns() ? Columns()->ReadOnly() : QString();
}

void TKIVCustomDBGrid::SetReadOnlyFields(const QString &text)
{
    if (TKIVDBGridVectors *columns = Columns())
        columns->SetReadOnly(text);
}

QString TKIVCustomDBGrid::ImageListFields() const
{
    return Columns() ? Columns()->ImageListFields() : QString();
}

void TKIVCustomDBGrid::SetImageListFields(const QString &text)
{
    if (TKIVDBGridVectors *columns = Columns())
        columns->SetImageListFields(text);
}

void TKIVCustomDBGrid::SetGridSetup(TGridSetup *setup)
{
    if (setup == m_gridSetup.get())
        return;
    m_gridSetup = setup;
    LayoutChanged();
}

// Three set-ups are kept apart: the user's own, the one chosen from the stored ones, and the one
// shown. Setting an own set-up shows it at once. Taking it away goes back to the chosen one, but
// just when the own one was showing, so that a set-up shown for another reason stays.
void TKIVCustomDBGrid::SetOwnGridSetup(TGridSetup *setup)
{
    TGridSetup *was = m_ownGridSetup.get();
    m_ownGridSetup = setup;
    if (setup)
        SetGridSetup(setup);
    else if (was && GridSetup() == was)
        SetGridSetup(m_chosenGridSetup.get());
}

// Makes a new view of the list, fills it with the columns of the list's first view and shows it as
// the user's own. Null when there is no list, it has no views, or the new view is no grid set-up.
TGridSetup *TKIVCustomDBGrid::MakeUserGridSetup(TViewedListDesc *list)
{
    auto *setup
        = list && list->Views() ? dynamic_cast<TGridSetup *>(list->Views()->AddView()) : nullptr;
    if (!setup)
        return nullptr;
    setup->SetIsUser(true);
    setup->SetUserProp(gskNotChosen, QString());
    TViewFields *standard = list->Views()->ViewAt(0)->ViewFields();
    // The properties are gathered first because ViewFor creates entries; the second loop then does
    // not depend on a list that might change under it.
    std::vector<TViewedFieldDesc *> props;
    for (int i = 0; i < standard->Count(); ++i)
        if (TFieldView *column = standard->ViewAt(i); column && column->Prop())
            props.push_back(column->Prop());
    // Each property's entry for the new view joins its columns in this order: an entry made later
    // for a view past the built-in ones is hidden there.
    for (TViewedFieldDesc *each : props)
        each->ViewFor(setup);
    // Comes last, since showing the set-up lays the grid out and the columns must be in it by
    // then.
    SetOwnGridSetup(setup);
    return setup;
}

void TKIVCustomDBGrid::ApplyGridSetup()
{
    // The handler runs before the choice is made, so an own set-up it gives the grid already
    // counts below.
    if (OnGridSetupChoice)
        OnGridSetupChoice(this);
    TKIVDescList *registry = DescListsIfAny();
    if (registry && registry->HasGridSetups())
        m_chosenGridSetup = SelectGridSetup(GetDataSource(), this, 0, Flipped());
    else if (!m_ownGridSetup)
        return;
    // The user's own set-up goes before the stored ones; without it the choice shows.
    SetGridSetup(m_ownGridSetup ? m_ownGridSetup.get() : m_chosenGridSetup.get());
}

TKIVDBVector *TKIVCustomDBGrid::CurrentDBVector()
{
    return dynamic_cast<TKIVDBVector *>(CurrentVector());
}

void TKIVCustomDBGrid::DefineProperties(TFiler *filer)
{
    // Past the class library's grid, which would store its line sizes.
    TCustomControl::DefineProperties(filer);
}

void TKIVCustomDBGrid::Loaded()
{
    TKIVCustomGrid::Loaded();
    if (TKIVDBGridVectors *columns = Columns())
        SetVectorCount(columns->Count());
    LayoutChanged();
}

// IDataActions

// A denied edit code makes the whole list read-only: no cell is edited and no row added, so the
// keys that would start either are not taken.
bool TKIVCustomDBGrid::CanEdit()
{
    // The access rights come on top of the data source's own answer, and fieldReadOnly asks this
    // method for each field.
    return DataSourceCanEdit(m_dataLink.DataSource()) && allowedByRights(kEditCode);
}

bool TKIVCustomDBGrid::CanInsert()
{
    // Adding a row takes the edit right, as typing into it would; deletion has a code of its own.
    TDataSet *dataSet = m_dataLink.DataSet();
    return DataSourceCanInsert(m_dataLink.DataSource()) && dataSet && dataSet->CanModify()
        && !m_dataLink.ReadOnly() && Options().contains(dgEditing) && allowedByRights(kEditCode);
}

bool TKIVCustomDBGrid::CanDelete()
{
    TDataSet *dataSet = m_dataLink.DataSet();
    return DataSourceCanDelete(m_dataLink.DataSource()) && !m_dataLink.ReadOnly() && dataSet
        && !dataSet->IsEmpty() && dataSet->CanModify() && allowedByRights(kDeleteCode);
}

bool TKIVCustomDBGrid::allowedByRights(int code)
{
    IAccessObjects *access = accessObjects();
    // Where the application supplies no access registry, everything is allowed.
    return !access || access->IsAllowed(this, m_accessIdent, code);
}

// Access rights

IAccessObjects *TKIVCustomDBGrid::accessObjects() const
{
    IrApp *app = RootService<IrApp>();
    void *found = nullptr;
    if (!app || !IntfSupports(app, IRootApp::iid(), &found) || !found)
        return nullptr;
    return static_cast<IRootApp *>(found)->GetAccessObjects();
}

void TKIVCustomDBGrid::SetAccessIdent(const QString &ident)
{
    // The first identifier that is not empty stays; later ones are ignored, since rights have been
    // looked up under it. While the grid is being loaded it is just stored and the rights are not
    // applied yet.
    const bool first = m_accessIdent.isEmpty() && !ident.isEmpty();
    if (!m_accessIdent.isEmpty())
        return;
    m_accessIdent = ident;
    if (first && !ComponentState().contains(csLoading))
        ApplyAccessRights();
}

void TKIVCustomDBGrid::ApplyAccessRights()
{
    IAccessObjects *access = accessObjects();
    if (!access || m_inAccessRights)
        return;
    // Changing fields and the layout can lead back into this method; the flag turns such a nested
    // call into nothing, and the guard resets it on each way out, exceptions included.
    m_inAccessRights = true;
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard {m_inAccessRights};
    ApplyGridSetup();
    TDataSet *dataSet = m_dataLink.DataSet();
    if (!dataSet)
        return;
    // The caption of the surrounding container becomes the identifier and is kept, so a caption
    // changed later does not move the grid to other rights.
    if (m_accessIdent.isEmpty())
        m_accessIdent = ParentCaptionOf(this);
    TKIVAccessObject *record = access->FindRecord(this, m_accessIdent, kViewCode);
    // With no record for this grid it is shown, and the columns keep what they had.
    if (!record) {
        SetVisible(true);
        return;
    }
    TKIVDBGridVectors *columns = Columns();
    for (int i = 0; columns && i < columns->Count();) {
        const int before = columns->Count();
        if (TKIVDBVector *vector = columns->GetVector(i)) {
            // Caption and field name together make the key, as in "Amount@SUMMA", so two columns
            // with the same caption keep separate rights.
            const QString key = vector->GetDefaultCaption() + u'@' + vector->FieldName();
            if (TKIVAccessObject *edit = access->FindChild(record, key, kEditCode))
                vector->SetReadOnly(!edit->Allowed);
            TField *field = vector->GetField();
            if (TKIVAccessObject *view = access->FindChild(record, key, kViewCode); view && field)
                field->SetVisible(view->Allowed);
        }
        // A hidden field takes its vector away: the next one has moved to this index.
        if (columns->Count() == before)
            ++i;
    }
    LayoutChanged();
    SetVisible(record->Allowed);
}

// Turns a mouse point into a vector position and a record line. True for a data cell alone; over
// titles, the indicator or empty space it is false, and the two results may then be -1 or out of
// range.
bool TKIVCustomDBGrid::dataCellAt(int x, int y, int &position, int &record)
{
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    position = -1;
    record = -1;
    if (col >= 0 && row >= 0)
        CellToVecRec(col, row, position, record);
    return position >= 0 && position < VectorCount() && record >= 0 && record < RecordCount();
}

// Hints

void TKIVCustomDBGrid::clearHintCache()
{
    // The hint is kept by column position, and a rebuild can put another column at that position,
    // so BuildVectors and LinkActiveChanged empty it.
    m_hintVector = -1;
    m_hintRecord = -1;
    m_hintText.clear();
}

QString TKIVCustomDBGrid::GetHintAt(int x, int y)
{
    // A handler for hints replaces the built-in text altogether and is asked at each call, past
    // the cache.
    if (HintRequest) {
        QString text;
        HintRequest(x, y, text);
        return text;
    }
    int position = -1;
    int record = -1;
    if (!dataCellAt(x, y, position, record))
        return {};
    // The record is not compared: the hint comes from the property's description and is the same
    // down the whole column.
    if (position == m_hintVector)
        return m_hintText;
    m_hintVector = position;
    m_hintRecord = record;
    m_hintText.clear();
    TKIVDBVector *vector = Columns() ? Columns()->GetVector(position) : nullptr;
    TField *field = vector && GetDataSource() ? vector->GetField() : nullptr;
    IrPropControl *control = field ? PropControlIntfOf(field) : nullptr;
    IrFieldDesc *desc = control ? control->GetFieldDesc() : nullptr;
    void *found = nullptr;
    if (desc && IntfSupports(desc, IrDisplayedFieldDesc::iid(), &found) && found) {
        auto *displayed = static_cast<IrDisplayedFieldDesc *>(found);
        const QString hint = displayed->GetHint();
        // A hint that would merely repeat the caption is left out.
        if (hint != displayed->GetCaption())
            m_hintText = hint;
    }
    return m_hintText;
}

// Selection

bool TKIVCustomDBGrid::IsRecordSelected()
{
    if (!Options().contains(dgMultiSelect) || !m_dataLink.Active() || !m_selectedRows->LinkActive())
        return false;
    TDataSet *dataSet = m_dataLink.DataSet();
    int index = -1;
    // The line being painted is the active record, not the cursor's.
    return dataSet
        && m_selectedRows->FindBookmark(QString::fromLatin1(dataSet->ActiveBookmark()), index);
}

// Vectors' buttons

bool TKIVCustomDBGrid::CanEditVector(int position)
{
    // The vector's read-only state already covers the lists, the rights and the property; the
    // field, the link and the grid's options must agree as well.
    TKIVDBVector *vector = Columns() ? Columns()->GetVector(position) : nullptr;
    TField *field = vector ? vector->GetField() : nullptr;
    return field && !vector->GetReadOnly() && field->CanModify() && !m_dataLink.ReadOnly()
        && Options().contains(dgEditing);
}

namespace {

bool isFilePathField(TField *field)
{
    // Matches by the start of the name, so FILEPATH, FilePath2 and FILEPATH_OLD all count,
    // provided the field is text.
    return (field->DataType() == ftString || field->DataType() == ftWideString
               || field->DataType() == ftFixedChar)
        && field->FieldName().startsWith(u"FILEPATH"_s, Qt::CaseInsensitive);
}

} // namespace

bool TKIVCustomDBGrid::VectorHasButton(int position)
{
    TKIVDBVector *vector = Columns() ? Columns()->GetVector(position) : nullptr;
    TField *field = vector ? vector->GetField() : nullptr;
    // Differs from CanEditVector in one point: a file path field has its button even when the
    // field cannot be modified.
    return field && !vector->GetReadOnly() && (field->CanModify() || isFilePathField(field))
        && !m_dataLink.ReadOnly() && Options().contains(dgEditing);
}

bool TKIVCustomDBGrid::VectorHasComboButton(int position)
{
    TKIVDBVector *vector = Columns() ? Columns()->GetVector(position) : nullptr;
    TField *field = vector ? vector->GetField() : nullptr;
    if (!field)
        return true;
    // A drop-down only where one drops: a looked-up column's pick list (EditorDropDown). Every
    // other button is an ellipsis, whose click the form answers (the select form of a linked
    // key, the calculator, the calendar, a file path's dialog). Every property has a link
    // object (made on demand), so asking for the link told nothing.
    return !isFilePathField(field) && field->Lookup() && field->LookupDataSet();
}

TKIVCustomDBGrid::~TKIVCustomDBGrid()
{
    // The order matters. The scroll hold is released while the link still knows the data set,
    // because ReleaseScroll enables a linked data set alone. The selection goes before the link is
    // cut, and LinkActiveChanged, called as the link closes, tests for its absence.
    ReleaseScroll();
    m_selectedRows.reset();
    m_dataLink.SetDataSource(nullptr);
}

TTextVectors *TKIVCustomDBGrid::CreateVectors()
{
    // The item class given here is what Add() creates, which lets buildAutomaticVectors cast the
    // new items without a check.
    return TKIVDBGridVectors::Create(static_cast<TTextGrid *>(this), TKIVDBVector::classInfo());
}

TKIVDBGridVectors *TKIVCustomDBGrid::Columns() const
{
    return dynamic_cast<TKIVDBGridVectors *>(Vectors());
}

void TKIVCustomDBGrid::SetDataSource(TDataSource *source)
{
    if (source == m_dataLink.DataSource())
        return;
    // Done before the source changes, as afterwards the held data set would no longer be the
    // linked one and would keep its controls disabled. The bookmarks go too, since they mean
    // nothing in another data set.
    ReleaseScroll();
    if (m_selectedRows)
        m_selectedRows->ClearBookmarks();
    m_dataLink.SetDataSource(source);
    if (source)
        source->FreeNotification(this);
    // An open but empty data set is active too: its selection list must take bookmarks once
    // records come.
    LinkActiveChanged(m_dataLink.Active());
}

void TKIVCustomDBGrid::SetScrollDisableInterval(int value)
{
    m_scrollDisableInterval
        = FastScrollIntervalFor(fastScrollText(), value, m_scrollDisableInterval);
}

bool TKIVCustomDBGrid::GetFieldVisible(TField *field)
{
    // A set-up shows only what it holds.
    if (m_gridSetup && !setupHolds(m_gridSetup.get(), field))
        return false;
    if (IrPropControl *control = PropControlIntfOf(field))
        return control->GetVisible(m_gridSetup.get());
    return field->Visible();
}

QString TKIVCustomDBGrid::GetFieldCaption(TField *field)
{
    IrCellDesc *cell = nullptr;
    // The property's label wins when it has one; an empty label falls back to the field's own.
    if (QueryObjectInterface(field, cell))
        if (QString caption = cell->GetDisplayLabel(); !caption.isEmpty())
            return caption;
    return field->DisplayLabel();
}

bool TKIVCustomDBGrid::IsDataActive()
{
    return m_lines.IsDataActive();
}

int TKIVCustomDBGrid::GetCurrentRecord()
{
    return m_lines.CurrentRecord();
}

int TKIVCustomDBGrid::GetIndicatorKind()
{
    return m_lines.IndicatorKind();
}

void TKIVCustomDBGrid::SetActiveRecord(int index)
{
    // The index counts lines of the link's record window, not records of the data set; one outside
    // the window is ignored.
    if (m_dataLink.Active() && index >= 0 && index < m_dataLink.RecordCount())
        m_dataLink.SetActiveRecord(index);
}

// Answers 0 without active data, 2 while a record is edited, 3 while one is inserted and 1 in the
// other states.
int TKIVCustomDBGrid::GetEditState()
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet)
        return 0;
    if (dataSet->State() == dsEdit)
        return 2;
    if (dataSet->State() == dsInsert)
        return 3;
    return 1;
}

// The row's colour comes from the colour field when that is set and not null. A negative number in
// this cell then overrides it with red, if the grid wants that. With neither, the answer is 0.
TColor TKIVCustomDBGrid::GetCellTextColor(TGridVector *vector)
{
    TColor color = 0;
    TField *colorField = m_dataLink.TextColorField();
    if (!m_textColorFieldName.isEmpty() && colorField && m_dataLink.Active()
        && !colorField->IsNull())
        color = DBGridRowColor(colorField->AsInteger());
    auto *dbVector = dynamic_cast<TKIVDBVector *>(vector);
    TField *field = dbVector ? dbVector->GetField() : nullptr;
    if (m_summaRedColor && field && isNumeric(field->DataType()) && !field->IsNull()
        && field->AsFloat() < 0)
        color = kSummaRedColor;
    return color;
}

// Fills the link's field map, whose order becomes the column order. Stored columns come first and
// are mapped by name. Otherwise the grid's set-up, or the list's first view, gives the order, and
// without either the data set's fields are taken in turn. On the way the field that colours the
// rows is found; it need not be a shown column.
void TKIVCustomDBGrid::BuildFieldMap()
{
    TDataSet *dataSet = m_dataLink.DataSet();
    TKIVDBGridVectors *columns = Columns();
    m_dataLink.SetColumnsDefined(false);
    m_textColorFieldName.clear();
    if (columns->HasCustomVectors()) {
        m_dataLink.SetColumnsDefined(true);
        for (int i = 0; i < columns->Count(); ++i)
            m_dataLink.MapField(columns->Items(i)->GetName());
        return;
    }
    IListDesc *listDesc = nullptr;
    QueryObjectInterface(dataSet, listDesc);
    auto *viewed
        = listDesc ? dynamic_cast<TViewedListDesc *>(listDesc->GetListDescObject()) : nullptr;
    TListDescView *setup = m_gridSetup.get();
    if (!setup && viewed && viewed->Views())
        setup = viewed->Views()->ViewAt(0);
    if (!setup || !setup->ViewFields()) {
        for (TField *field : *dataSet->Fields()) {
            if (field->FieldName().compare(u"TEXTCOLOR"_s, Qt::CaseInsensitive) == 0) {
                m_dataLink.SetTextColorField(field);
                m_textColorFieldName = field->FieldName();
            }
            if (columns->IsFieldShown(field))
                m_dataLink.AddToFieldMap(field);
        }
        return;
    }
    TViewFields *views = setup->ViewFields();
    std::vector<TField *> shown;
    QSet<QString> held;
    for (int i = 0; i < views->Count(); ++i) {
        TFieldView *view = views->ViewAt(i);
        if (!view || !view->Prop())
            continue;
        const QString name = view->Prop()->GetName();
        // Names are kept in upper case, as the test below compares them without regard to case.
        held.insert(name.toUpper());
        TField *field = FindDataSetField(dataSet, name);
        if (name.compare(u"TEXTCOLOR"_s, Qt::CaseInsensitive) == 0) {
            m_dataLink.SetTextColorField(field);
            // A single blank marks a colour the set-up asks for and the data set lacks.
            m_textColorFieldName = field ? field->FieldName() : u" "_s;
        }
        if (field && columns->IsFieldShown(field))
            shown.push_back(field);
    }
    // A field the set-up does not hold shows only when the grid's lists name it ("Показать"),
    // after the column before it in the list's own order.
    TListDescView *standard = viewed && viewed->Views() ? viewed->Views()->ViewAt(0) : nullptr;
    TViewFields *order = standard && standard != setup ? standard->ViewFields() : nullptr;
    // The place moves along behind the last shown column. With A and C shown, the standard order
    // A, B, C and B named in the visible list, A sets the place after itself, B goes in there, and
    // the result is A, B, C.
    auto place = shown.begin();
    for (int i = 0; order && i < order->Count(); ++i) {
        TFieldView *view = order->ViewAt(i);
        TField *field
            = view && view->Prop() ? FindDataSetField(dataSet, view->Prop()->GetName()) : nullptr;
        if (!field)
            continue;
        if (const auto at = std::find(shown.begin(), shown.end(), field); at != shown.end())
            place = at + 1;
        else if (!held.contains(view->Prop()->GetName().toUpper())
            && FieldShownByLists(columns->Visible(), columns->Hidden(), field->FieldName(), false))
            place = shown.insert(place, field) + 1;
    }
    for (TField *field : shown)
        m_dataLink.AddToFieldMap(field);
    m_textColorFieldName = m_textColorFieldName.trimmed();
    // A set-up that does not mention TEXTCOLOR still gets coloured rows when the data set has the
    // field.
    if (m_textColorFieldName.isEmpty() && !m_dataLink.TextColorField()) {
        if (TField *color = FindDataSetField(dataSet, u"TEXTCOLOR"_s)) {
            m_dataLink.SetTextColorField(color);
            m_textColorFieldName = color->FieldName();
        }
    }
}

// Rebuilds the columns from the data: the field map first, then the vectors, then the fixed lines,
// the record count and the widths, each step resting on the one before. Stored vectors are kept
// and merely unbound; automatic ones are matched with the map.
void TKIVCustomDBGrid::BuildVectors()
{
    TKIVDBGridVectors *columns = Columns();
    m_dataLink.ClearFieldMap();
    // Made before the collection exists and while it goes.
    if (!columns)
        return;
    // Vectors are moved during the rebuild; SetIndex reads this flag and then leaves the fields
    // alone.
    m_inBuildVectors = true;
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard {m_inBuildVectors};
    clearHintCache();
    if (IsDataActive())
        BuildFieldMap();
    if (!columns->HasCustomVectors()) {
        buildAutomaticVectors(columns);
    } else {
        // Each stored vector finds its field again by name on first use.
        for (int i = 0; i < columns->Count(); ++i)
            if (TKIVDBVector *vector = columns->GetVector(i)) {
                vector->m_field = nullptr;
                vector->m_displayField = nullptr;
            }
    }
    // The indicator and the frozen vectors are fixed; titles need their line.
    if (FixedVecCount() != indicatorCount() + FrozenVectors())
        SetFixedVecCount(indicatorCount() + FrozenVectors());
    if (FixedRecCount() == 0 && Options().contains(dgTitles))
        SetFixedRecCount(1);
    SetVectorCount(columns->Count());
    UpdateRowCount();
    ApplyVectorWidths();
    for (int i = 0; i < columns->Count(); ++i)
        sizeVectorLine(i);
}

// Matches the vectors with the field map while keeping those whose field is still mapped, and with
// them their own settings. Going from A, B, C to a map of C, A frees B, moves C to 0 and leaves A
// at 1.
void TKIVCustomDBGrid::buildAutomaticVectors(TKIVDBGridVectors *columns)
{
    const int mapCount = m_dataLink.FieldMapCount();
    const auto mapped = [this, mapCount](TField *field) {
        for (int i = 0; i < mapCount; ++i)
            if (m_dataLink.MappedField(i) == field)
                return true;
        return false;
    };
    if (!IsDataActive() && m_dataLink.FieldMapIsDefault()) {
        columns->Clear();
    } else {
        // From the end backwards, because freeing an item takes it out of the collection and
        // shifts those after it.
        for (int i = columns->Count() - 1; i >= 0; --i) {
            TKIVDBVector *vector = columns->GetVector(i);
            if (!vector || !vector->m_field || !mapped(vector->m_field))
                columns->Items(i)->Free();
        }
    }
    // Kept vectors find their display field again on first use.
    for (int i = 0; i < columns->Count(); ++i)
        if (TKIVDBVector *vector = columns->GetVector(i))
            vector->m_displayField = nullptr;
    // An empty map still gives one vector, without a field, so the grid has a column to draw and
    // to stand on.
    const int count = mapCount == 0 && columns->Count() == 0 ? 1 : mapCount;
    for (int i = 0; i < count; ++i) {
        TField *field = m_dataLink.MappedField(i);
        TKIVDBVector *vector = nullptr;
        // The vectors before i are already in place, so the search starts at i.
        for (int j = i; field && j < columns->Count() && !vector; ++j)
            if (TKIVDBVector *candidate = columns->GetVector(j);
                candidate && candidate->m_field == field)
                vector = candidate;
        if (!vector) {
            vector = static_cast<TKIVDBVector *>(columns->Add());
            vector->SetField(field);
        }
        vector->SetIndex(i);
    }
}

int TKIVCustomDBGrid::indicatorCount() const
{
    return Options().contains(dgIndicator) ? 1 : 0;
}

void TKIVCustomDBGrid::ClearSelection()
{
    // Without this the next Shift selection would stretch from an anchor in the selection just
    // dropped.
    m_selectAnchorSet = false;
    if (m_selectedRows)
        m_selectedRows->ClearBookmarks();
}

void TKIVCustomDBGrid::InvalidateCurrentVecLine()
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    // While the data set holds its notices back, the current line may not match the records; the
    // repaint waits for the data set's own change.
    if (dataSet && dataSet->ControlsDisabled())
        return;
    TKIVCustomGrid::InvalidateCurrentVecLine();
}

// Makes another column current. Text still in the editor goes to its field first, so a value the
// field refuses raises here and the move does not happen. The position is brought into range, and
// an unchanged one ends without the exit and enter events.
void TKIVCustomDBGrid::GotoVector(int position)
{
    if (m_dataLink.Active())
        m_dataLink.UpdateRecord();
    const int count = VectorCount();
    position = std::clamp(position, 0, std::max(0, count - 1));
    // With three fixed data vectors, going to position 5 keeps 3 frozen, while going to position 1
    // leaves just 1 frozen, so the target itself is not among the frozen ones.
    const int frozen = std::min(position, FixedDataVectors());
    if (frozen != FrozenVectors()) {
        SetFrozenVectors(frozen);
        SetFixedVecCount(frozen + indicatorCount());
    }
    const int old = CurrentVecPos();
    if (position == old)
        return;
    // A handler of the exit event may call GotoVector itself. The flag keeps that call from
    // raising the event again, and if the handler did move the column, its choice stands.
    if (!m_inColExit) {
        m_inColExit = true;
        struct Guard
        {
            bool &flag;
            ~Guard() { flag = false; }
        } guard {m_inColExit};
        DoColExit();
        if (CurrentVecPos() != old)
            return;
    }
    if (!Options().contains(dgAlwaysShowEditor))
        HideEditor();
    SetCurrentVecPos(position);
    // The lookup search belongs to its column: the next column's letters start a new one.
    m_locateText.clear();
    DoColEnter();
}

void TKIVCustomDBGrid::DoColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TKIVCustomDBGrid::DoColExit()
{
    if (OnColExit)
        OnColExit(this);
}

// Moves the cursor by a number of records. With an interval set, the data set's controls are
// disabled during a quick run of moves and this grid alone is kept up to date by hand; the timer
// enables them again once the moves pause.
void TKIVCustomDBGrid::ScrollRecords(int distance)
{
    if (!m_dataLink.Active() || distance == 0)
        return;
    TDataSet *dataSet = m_dataLink.DataSet();
    if (m_scrollDisableInterval < 1) {
        dataSet->MoveBy(distance);
        return;
    }
    // Disabled once for the whole run, since ReleaseScroll enables once.
    if (!m_heldDataSet) {
        dataSet->DisableControls();
        m_heldDataSet = dataSet;
    }
    if (!m_scrollTimer) {
        m_scrollTimer = std::make_unique<QTimer>();
        m_scrollTimer->setSingleShot(true);
        QObject::connect(m_scrollTimer.get(), &QTimer::timeout, [this] { ReleaseScroll(); });
    }
    // Starting a running timer sets it back to the full interval, so the release comes after the
    // last move of the run.
    m_scrollTimer->start(m_scrollDisableInterval);
    dataSet->MoveBy(distance);
    // The disabled data set tells the link nothing, so the link gets the event directly. How far
    // its first record moved is the distance to scroll the picture; at the first or last record
    // that step is skipped.
    const int before = m_dataLink.FirstRecord();
    m_dataLink.DataEvent(deDataSetChange, 0);
    const bool atEdge = distance < 0 ? dataSet->Bof() : dataSet->Eof();
    if (!atEdge)
        DataSetScrolled(m_dataLink.FirstRecord() - before);
}

// Brings the record back to the screen line on which it was edited, once the data set has been
// reloaded after the edit. The data set cannot be told which line to use, so the cursor is walked
// away from the record and back, which shifts the window.
void TKIVCustomDBGrid::KeepRecordRow()
{
    // Taken and cleared at once: one edit gets one attempt, even when the conditions below refuse
    // it.
    const int editRow = std::exchange(m_editRow, 0);
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet || dataSet->State() != dsBrowse || editRow <= 0 || Flipped() || m_inRowRestore)
        return;
    ICanceledDataSet *canceled = nullptr;
    QueryObjectInterface(dataSet, canceled);
    // A record whose number is within the first page of lines is left where it is, as is one in a
    // data set without this interface.
    if (!canceled || RecLineCount() >= dataSet->RecNo())
        return;
    // The moves below report back through LinkDataSetChanged, which calls this method; the flag
    // stops that nested call.
    m_inRowRestore = true;
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard {m_inRowRestore};
    // Stepping down stops a line short of the bottom while the link keeps a record of look-ahead:
    // the line is checked again and an upward pass finishes the move.
    for (int pass = 0; pass < 2; ++pass) {
        const int line = GetCurrentRecord() + FixedRecCount();
        int steps = 0;
        if (line < editRow) {
            // Up first, so that the window's top moves; then down to the record again.
            while (steps < editRow - 1 && dataSet->MoveBy(-1) != 0)
                ++steps;
            for (int i = 0; i < steps; ++i)
                dataSet->MoveBy(1);
            return;
        }
        if (line == editRow)
            return;
        const int recNo = dataSet->RecNo();
        while (steps < RecLineCount() - editRow - 1 && dataSet->MoveBy(1) != 0) {
            ++steps;
            if (dataSet->RecNo() == recNo || dataSet->RecNo() == -1)
                break;
        }
        for (int i = 0; i < steps; ++i)
            dataSet->MoveBy(-1);
        // If the steps did not lead back exactly, the record is set by its number.
        if (dataSet->RecNo() != recNo)
            dataSet->SetRecNo(recNo);
    }
}

void TKIVCustomDBGrid::ReleaseScroll()
{
    if (m_scrollTimer)
        m_scrollTimer->stop();
    // Emptied before the controls are enabled, since enabling sends notices that may come back
    // here and must find nothing held.
    TDataSet *held = std::exchange(m_heldDataSet, nullptr);
    // A data set no longer linked may be going: it is forgotten, not told.
    if (held && m_dataLink.DataSet() == held)
        held->EnableControls();
}

void TKIVCustomDBGrid::BoundsChanged()
{
    TKIVCustomGrid::BoundsChanged();
    // The number of record lines follows from the height, so a new size needs a new layout.
    if (HandleAllocated() && Columns())
        LayoutChanged();
}

void TKIVCustomDBGrid::ShowingChanged(bool showing)
{
    TKIVCustomGrid::ShowingChanged(showing);
    // UpdateRowCount settles for one line as long as there is no handle; the true count is worked
    // out when the grid is shown.
    if (showing && HandleAllocated() && Columns())
        LayoutChanged();
}

void TKIVCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft || shift.contains(ssDouble) || !IsDataActive()) {
        TKIVCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    int position = -1;
    int record = -1;
    if (!dataCellAt(x, y, position, record)) {
        // Titles, the indicator, a resize: only the editor goes back.
        if (Options().contains(dgColumnResize))
            m_dataLink.UpdateRecord();
        TKIVCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    const int current = GetCurrentRecord();
    // Only a press on the cell already current opens the editor; the first of a double click
    // moves, and the second is the grid's double click.
    const bool moved = record != current || position != CurrentVecPos();
    if (record != current) {
        HideEditor();
        ScrollRecords(record - current);
    }
    GotoVector(position);
    m_locateText.clear();
    // A plain click selects the clicked row alone; with Ctrl the row is switched on or off and the
    // other selected rows stay. Both work on the current row, so they follow the move above.
    if (Options().contains(dgMultiSelect) && Options().contains(dgEditing)) {
        // A click starts a new Shift-extended selection.
        m_selectAnchorSet = false;
        if (shift.contains(ssCtrl)) {
            m_selectedRows->SetCurrentRowSelected(!m_selectedRows->CurrentRowSelected());
        } else {
            m_selectedRows->ClearBookmarks();
            m_selectedRows->SetCurrentRowSelected(true);
        }
    }
    // The note holds for the inherited call and is taken back right after it, so it does not
    // affect a later press.
    NotePressMovedCell(moved);
    TKIVCustomGrid::MouseDown(button, shift, x, y);
    NotePressMovedCell(false);
}

void TKIVCustomDBGrid::DoExit()
{
    TDataSet *dataSet = IsDataActive() ? m_dataLink.DataSet() : nullptr;
    if (dataSet) {
        // A new record into which nothing was typed is dropped when the focus leaves. Otherwise
        // pending text is written to the field, and if that raises, the focus comes back to the
        // grid and the exception goes on.
        if (Options().contains(dgCancelOnExit) && dataSet->State() == dsInsert
            && !dataSet->Modified() && !m_dataLink.Modified()) {
            dataSet->Cancel();
        } else {
            try {
                m_dataLink.UpdateRecord();
            } catch (...) {
                SetFocus();
                throw;
            }
        }
    }
    TKIVCustomGrid::DoExit();
}

bool TKIVCustomDBGrid::DoMouseWheelDown(TShiftState, TPoint)
{
    if (!m_dataLink.Active())
        return false;
    // One wheel step is one record, whatever its distance, and it goes through the link without
    // the hold that ScrollRecords may put on the data set.
    m_dataLink.MoveBy(1);
    return true;
}

bool TKIVCustomDBGrid::DoMouseWheelUp(TShiftState, TPoint)
{
    if (!m_dataLink.Active())
        return false;
    m_dataLink.MoveBy(-1);
    return true;
}

void TKIVCustomDBGrid::VectorWidthChanged(TTextVector *vector)
{
    TKIVCustomGrid::VectorWidthChanged(vector);
    if (vector)
        sizeVectorLine(vector->Index());
}

void TKIVCustomDBGrid::sizeVectorLine(int index)
{
    // Flipped, the vectors are rows whose height is the record lines'.
    TKIVDBGridVectors *columns = Columns();
    if (Flipped() || !columns || index < 0 || index >= columns->Count())
        return;
    const int line = VecToLine(index);
    // The line must lie past the indicator and within the grid's columns. Equal widths are
    // skipped, so this does not answer its own change with another.
    if (line >= FixedVecCount() - FrozenVectors() && line < ColCount()
        && ColWidths(line) != columns->Items(index)->Width())
        SetColWidths(line, columns->Items(index)->Width());
}

void TKIVCustomDBGrid::UpdateRowCount()
{
    // Without data or a handle one record line remains, so the grid is not left without a line.
    if (!m_dataLink.Active() || m_dataLink.RecordCount() <= 0 || !HandleAllocated()) {
        SetRecordCount(1);
        return;
    }
    // The count is raised first so that the number of lines that fit is not limited by the old
    // count; the link then turns that number into the count to show.
    SetRecordCount(1000);
    SetRecordCount(m_lines.UpdateRowCount(VisibleRecCount()));
}

// Lets go of pointers to a component that is being destroyed: the data source, the colour field
// and the fields held by the vectors. FreeNotification asked for these calls when the fields and
// the source were taken.
void TKIVCustomDBGrid::Notification(TComponent *component, TOperation operation)
{
    TKIVCustomGrid::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_dataLink.DataSource()) {
        SetDataSource(nullptr);
        return;
    }
    if (m_dataLink.TextColorField() == component)
        m_dataLink.SetTextColorField(nullptr);
    TKIVDBGridVectors *columns = Columns();
    if (!columns)
        return;
    bool unbound = false;
    BeginLayout();
    for (int i = 0; i < columns->Count(); ++i) {
        TKIVDBVector *vector = columns->GetVector(i);
        if (vector && vector->m_displayField == component)
            vector->m_displayField = nullptr;
        if (vector && vector->m_field == component) {
            // Cleared directly and not through SetField, which in a pass-through vector would also
            // wipe the name; with its name the vector can bind to a new field later.
            vector->m_field = nullptr;
            unbound = true;
        }
    }
    TDataSet *dataSet = m_dataLink.DataSet();
    // A field lost while the data set shows its changes calls for a new layout at once. With
    // controls disabled, more changes may follow, so the hold is merely ended.
    if (unbound && dataSet && !dataSet->ControlsDisabled())
        ApplyLayout();
    else
        EndLayout();
}

// Runs when the data opens or closes, and from SetDataSource. The scroll hold and the editor go
// before the layout is rebuilt, and an editor that is meant to stay open is shown after it, when
// the columns exist.
void TKIVCustomDBGrid::LinkActiveChanged(bool active)
{
    ReleaseScroll();
    if (!active)
        HideEditor();
    // Gone already while the grid is destroyed.
    if (m_selectedRows)
        m_selectedRows->SetLinkActive(active);
    clearHintCache();
    LayoutChanged();
    if (active && Options().contains(dgAlwaysShowEditor))
        ShowEditor();
    if (active)
        Invalidate();
}

void TKIVCustomDBGrid::LinkDataSetChanged()
{
    // The selection follows the new order even without a handle; the painting below needs one. The
    // record count is brought up to date before KeepRecordRow, which works with the lines on the
    // screen.
    if (m_selectedRows && m_selectedRows->LinkActive())
        m_selectedRows->FollowOrder();
    if (!HandleAllocated())
        return;
    UpdateRowCount();
    Invalidate();
    KeepRecordRow();
}

void TKIVCustomDBGrid::LinkDataSetScrolled(int distance)
{
    DataSetScrolled(distance);
}

void TKIVCustomDBGrid::LinkEditingChanged()
{
    // Remembers the line at the start of an edit, for KeepRecordRow to return to when the edit is
    // over.
    if (m_dataLink.Editing())
        m_editRow = GetCurrentRecord() + FixedRecCount();
    if (Options().contains(dgIndicator) && HandleAllocated()) {
        const int line = RecToLine(std::max(0, GetCurrentRecord()));
        InvalidateCell(Flipped() ? line : 0, Flipped() ? 0 : line);
    }
}

namespace {

// A lookup field whose key fields name the field: its value follows that field's.
bool lookedUpBy(const TField *lookup, const TField *field)
{
    if (!lookup || !field || !lookup->Lookup())
        return false;
    // Compares each key without blanks and letter case: with the keys "DEPT; person" a change of
    // PERSON counts.
    const QStringList keys = lookup->KeyFields().split(u';', Qt::SkipEmptyParts);
    return std::any_of(keys.begin(), keys.end(), [field](const QString &key) {
        return key.trimmed().compare(field->FieldName(), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

// Repaints the cells of the current record that a changed field can affect; a null field means the
// whole record. The open editor is reloaded as well, but just when its text differs from the
// field's, so that ordinary typing does not close it.
void TKIVCustomDBGrid::LinkRecordChanged(TField *field)
{
    if (!HandleAllocated())
        return;
    TKIVDBGridVectors *columns = Columns();
    const int record = GetCurrentRecord();
    if (columns && record >= 0 && record < RecordCount()) {
        const auto cellOf = [this, record](int position, int &col, int &row) {
            // In a flipped grid records run across and vectors down, so the two lines change
            // places.
            col = Flipped() ? RecToLine(record) : VecToLine(position);
            row = Flipped() ? VecToLine(position) : RecToLine(record);
        };
        bool repainted = false;
        for (int i = 0; i < columns->Count(); ++i) {
            TKIVDBVector *vector = columns->GetVector(i);
            TField *bound = vector ? vector->m_field : nullptr;
            // A vector that shows another field by a selector, or a calculated one, may change
            // with any field of the record; a looked-up one changes with its key.
            const bool depends = !field || bound == field
                || (bound
                    && (bound->Calculated() || vector->m_displayField != bound
                        || lookedUpBy(bound, field)));
            if (!depends)
                continue;
            int col = 0;
            int row = 0;
            cellOf(i, col, row);
            InvalidateCell(col, row);
            repainted = true;
        }
        if (repainted) {
            // The fixed cells beside the record, such as the indicator, are repainted too, since
            // they show its state; frozen vectors are data and were handled above.
            for (int fixed = 0; fixed < FixedVecCount() - FrozenVectors(); ++fixed)
                InvalidateCell(
                    Flipped() ? RecToLine(record) : fixed, Flipped() ? fixed : RecToLine(record));
        }
    }
    TKIVDBVector *current = CurrentDBVector();
    if (InplaceEditorVisible() && current
        && (!field || current->m_field == field || lookedUpBy(current->m_field, field))
        && InplaceEditor()->text() != current->GetDisplayText()) {
        HideEditor();
        ShowEditor();
    }
}

void TKIVCustomDBGrid::LinkLayoutChanged()
{
    LayoutChanged();
}

void TKIVCustomDBGrid::LinkUpdateData()
{
    ApplyEditText();
}

// Does more than ask: it puts the data set into edit. After the request the link is asked whether
// it is editing, since the data set may refuse. Marking the link modified makes SetEditText skip
// this start for the next characters.
bool TKIVCustomDBGrid::CanEditCurrent()
{
    if (!editorTakesTyping())
        return false;
    m_dataLink.Edit();
    if (!m_dataLink.Editing())
        return false;
    m_editRow = GetCurrentRecord() + FixedRecCount();
    m_dataLink.MarkModified();
    return true;
}

bool TKIVCustomDBGrid::editorTakesTyping()
{
    // A question without side effects, which is why EditorIsReadOnly asks this one and not
    // CanEditCurrent.
    return TKIVCustomGrid::CanEditCurrent() && !m_dataLink.ReadOnly() && allowedByRights(kEditCode);
}

bool TKIVCustomDBGrid::EditorIsReadOnly()
{
    return !editorTakesTyping();
}

void TKIVCustomDBGrid::SetEditText(int col, int row, const QString &value)
{
    // Only the first change of the editor's text puts the record into edit: an editor opened
    // and left untouched (F2, a click into a card's cell) posted the row unchanged, a new row
    // version for nothing.
    if (!m_dataLink.Modified() && !m_beginningChange) {
        QLineEdit *editor = InplaceEditor();
        const int cursor = editor ? editor->cursorPosition() : 0;
        bool begun = false;
        {
            // Starting the edit may load the editor again and bring another call here; the flag
            // keeps that call from starting a second edit, and it falls back on each way out.
            const QScopedValueRollback beginning(m_beginningChange, true);
            begun = CanEditCurrent();
        }
        // Starting the edit shows the record again, which may have reloaded the editor.
        if (!begun) {
            // The edit was refused, so the typed text is thrown away by opening the editor afresh
            // with the field's value.
            if (editor && InplaceEditorVisible()) {
                HideEditor();
                ShowEditor();
            }
            return;
        }
        // The reload replaced what was typed, so the text and the caret are put back into the
        // editor and this call ends without passing the value on itself.
        if (editor && editor->text() != value) {
            editor->setText(value);
            editor->setCursorPosition(cursor);
            return;
        }
    }
    TKIVCustomGrid::SetEditText(col, row, value);
}

void TKIVCustomDBGrid::PostEdits()
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    // Posts a record being edited or inserted; in other states there is nothing to write, and Post
    // is not called.
    if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        dataSet->Post();
}

// Sets the same visible field list on the grids that the owner owns directly; grids owned by one
// of its components are not reached.
void SetDBGridsVisibleFields(TComponent *owner, const QString &fields)
{
    if (!owner)
        return;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto *grid = dynamic_cast<TKIVCustomDBGrid *>(owner->Components(i)))
            if (TKIVDBGridVectors *columns = grid->Columns())
                columns->SetVisible(fields);
}

} // namespace kiv
