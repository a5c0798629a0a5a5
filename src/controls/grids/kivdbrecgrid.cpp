/*
 * Shows a data set as a card by flipping the base grid: fields become rows, records become
 * columns. Free functions turn a key, a scroll bar code or a mouse position into a small result,
 * and TKIVDBRecordGrid applies it to the grid and its data link. BuildVectors rebuilds the rows
 * and then calls UpdateRowCount, which sizes the link's buffer to the record columns that fit and
 * puts the current column on the link's active record. The widths depend on the window, so that
 * layout needs an allocated handle. The hint for statement parameters is cached once for the whole
 * process, not per grid.
 */
#include "controls/grids/kivdbrecgrid.h"

#include "data/datasets/kivdbparams.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/titletext.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/ui/keyboard.h"

#include <QFontMetrics>

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The last parameter hint of the process; keyed by the field too, so that a parameter of
// another statement never shows this one's hint.
struct ParamHintCache
{
    QString field;
    QString rootId;
    // 0 marks an empty cache: paramHint gives up on reference number 0 before it looks here, so a
    // cleared cache never matches.
    int number = 0;
    QString hint;
};
// Made on first use and handed out by reference, so paramHint and ClearParamHintCache change the
// same object from every grid.
ParamHintCache &paramHintCache()
{
    static ParamHintCache cache;
    return cache;
}

// True for a list with one of two fixed names, compared without regard to case; a null data set or
// one without a list descriptor gives false.
bool isMetadataList(TDataSet *dataSet)
{
    IListDesc *intf = nullptr;
    if (!dataSet || !QueryObjectInterface(dataSet, intf))
        return false;
    TListDesc *list = intf->GetListDescObject();
    if (!list)
        return false;
    const QString name = list->GetName();
    return name.compare(u"фп_списки"_s, Qt::CaseInsensitive) == 0
        || name.compare(u"рп_списки"_s, Qt::CaseInsensitive) == 0;
}

bool isStatementField(const QString &name)
{
    return name.compare(u"INSERTSQL"_s, Qt::CaseInsensitive) == 0
        || name.compare(u"MODIFYSQL"_s, Qt::CaseInsensitive) == 0
        || name.compare(u"DELETESQL"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

// The result carries its own shift state because Ctrl is dropped from the combinations translated
// here: Ctrl+Up goes on as a plain Up and so gets round the sideKeys test that Left and Right must
// pass. Combinations not listed come back unchanged, with their shift state.
TRemappedKey RemapRecordGridKey(Word key, TShiftState shift, bool sideKeys)
{
    if (shift.isEmpty()) {
        switch (key) {
        case VK_PRIOR:
            return {VK_HOME, {}};
        case VK_NEXT:
            return {VK_END, {}};
        case VK_UP:
            return {VK_LEFT, {}};
        case VK_DOWN:
            return {VK_RIGHT, {}};
        case VK_LEFT:
            return {Word(sideKeys ? VK_UP : 0), {}};
        case VK_RIGHT:
            return {Word(sideKeys ? VK_DOWN : 0), {}};
        default:
            return {key, shift};
        }
    }
    if (shift == TShiftState {ssCtrl}) {
        switch (key) {
        case VK_PRIOR:
            return {VK_HOME, {}};
        case VK_NEXT:
            return {VK_END, {}};
        case VK_UP:
            return {VK_UP, {}};
        case VK_DOWN:
            return {VK_DOWN, {}};
        default:
            break;
        }
    }
    return {key, shift};
}

// Turns a bar code into a move without touching the grid. The line codes step just outside the
// buffered records, whatever the current column: with 5 buffered records and current 2, line up
// gives -3 (to -1) and line down gives 3 (to 5), so one new record has to come in from that side.
TRecordMove RecordBarMove(int code, int position, int current, int linkRecords, int visible,
    bool hasRecNo, int recordCount)
{
    switch (code) {
    case SB_LINEUP:
        return {TRecordMove::By, -1 - current};
    case SB_LINEDOWN:
        return {TRecordMove::By, linkRecords - current};
    case SB_PAGEUP:
        return {TRecordMove::By, -visible};
    case SB_PAGEDOWN:
        return {TRecordMove::By, visible};
    case SB_THUMBPOSITION:
        // Without record numbers the thumb stands for a direction: 0 and 4 are the ends, 1 and 3 a
        // page either way, and 2, the middle, moves nothing.
        if (!hasRecNo) {
            switch (position) {
            case 0:
                return {TRecordMove::First, 0};
            case 1:
                return {TRecordMove::By, -visible};
            case 3:
                return {TRecordMove::By, visible};
            case 4:
                return {TRecordMove::Last, 0};
            default:
                return {};
            }
        }
        // Positions 0 and 1 both mean the first record, and recordCount or more means the last, so
        // RecNo is used strictly between the ends.
        if (position < 2)
            return {TRecordMove::First, 0};
        if (position < recordCount)
            return {TRecordMove::RecNo, position};
        return {TRecordMove::Last, 0};
    case SB_TOP:
        return {TRecordMove::First, 0};
    case SB_BOTTOM:
        return {TRecordMove::Last, 0};
    default:
        return {};
    }
}

// In "p(:12,:-3)" index 8 is the digit 3: the scan back stops at the colon at 6, the sign and
// digit give -3, and the one comma before that colon makes the position 2. An index outside the
// text gives number 0.
TParamReference ParamReferenceAt(const QString &text, int index)
{
    if (index < 0 || index >= text.size())
        return {};
    int colon = index;
    while (colon >= 0 && text[colon] != u':')
        --colon;
    // Covers both no colon at all (-1) and a colon that opens the text (0).
    if (colon < 1)
        return {};
    int at = colon + 1;
    bool negative = false;
    if (at < text.size() && text[at] == u'-') {
        negative = true;
        ++at;
    }
    int number = 0;
    const int end = std::min<int>(int(text.size()), colon + 1 + 100);
    for (; at < end && text[at].isDigit(); ++at) {
        // No parameter has such a number: a run of digits is not a reference.
        if (number > 99999999)
            return {};
        // The test above lets through at most 99999999 here, so the product with the next digit
        // still fits an int.
        number = number * 10 + text[at].digitValue();
    }
    // Reached by ":0" and by a colon with no digit after it, such as ":name"; callers take 0 as no
    // reference.
    if (number == 0)
        return {};
    // Arguments count from 1, and a ";" ends the count so that commas of an earlier statement are
    // left out.
    int position = 1;
    for (int i = colon - 1; i >= 0 && text[i] != u';'; --i)
        if (text[i] == u',')
            ++position;
    return {negative ? -number : number, position};
}

// Relies on width never shrinking as the text grows. With characters 10 pixels wide, "abcd" and
// offset 25: two characters give 20, too short, three give 30, enough, so the answer is index 2.
int CharIndexAtOffset(const QString &text, int offset, const std::function<int(QStringView)> &width)
{
    if (offset < 0 || text.isEmpty())
        return -1;
    // The shortest beginning reaching the offset ends with the character under it.
    int low = 1;
    int high = int(text.size());
    // Makes sure some beginning reaches the offset; the halving below would otherwise settle on
    // the last character.
    if (width(QStringView(text)) < offset)
        return -1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (width(QStringView(text).left(middle)) >= offset)
            high = middle;
        else
            low = middle + 1;
    }
    return low - 1;
}

void TKIVDBRecordGrid::describe(ClassBuilder<TKIVDBRecordGrid> &c)
{
    c.prop(
        u"FirstColWidth"_s, &TKIVDBRecordGrid::FirstColWidth, &TKIVDBRecordGrid::SetFirstColWidth);
    c.prop(u"SecondColWidth"_s, &TKIVDBRecordGrid::SecondColWidth,
        &TKIVDBRecordGrid::SetSecondColWidth);
}

TKIVDBRecordGrid::TKIVDBRecordGrid(TComponent *owner)
    : TKIVCustomDBGrid(owner)
{
    SetFlipped(true);
    SetDefaultColWidth(kDefaultColWidth);
    SetScrollBars(ssBoth);
}

TTextVectors *TKIVDBRecordGrid::CreateVectors()
{
    return TKIVDBGridVectors::Create(
        static_cast<TTextGrid *>(this), TKIVDBPassthroughVector::classInfo());
}

// The titles option is set before the test for an unchanged width, so passing the same width again
// still brings dgTitles back in line with it after the options were changed elsewhere.
void TKIVDBRecordGrid::SetFirstColWidth(int width)
{
    TKIVDBGridOptions options = Options();
    options.set(dgTitles, width >= 1);
    SetOptions(options);
    if (width == m_firstColWidth)
        return;
    m_firstColWidth = width;
    UpdateRowCount();
}

void TKIVDBRecordGrid::SetSecondColWidth(int width)
{
    if (width == m_secondColWidth)
        return;
    m_secondColWidth = width;
    ApplyVectorWidths();
    UpdateRowCount();
}

// One line per field: the levels of a list's title (and the breaks that line them up with the
// list's title rows) are read on that line.
QString TKIVDBRecordGrid::GetFieldCaption(TField *field)
{
    IrFlippedCellDesc *flipped = nullptr;
    if (QueryObjectInterface(field, flipped))
        return JoinedTitle(flipped->GetDisplayLabel());
    return JoinedTitle(TKIVCustomDBGrid::GetFieldCaption(field));
}

// A field that offers a property control decides its own visibility, given the grid's set-up
// state; the base rule serves the others.
bool TKIVDBRecordGrid::GetFieldVisible(TField *field)
{
    if (IrPropControl *control = PropControlIntfOf(field))
        return control->GetPropertyVisible(GridSetup());
    return TKIVCustomDBGrid::GetFieldVisible(field);
}

void TKIVDBRecordGrid::BuildVectors()
{
    if (ComponentState().contains(csLoading))
        return;
    TKIVCustomDBGrid::BuildVectors();
    // Made before the collection exists and while it goes.
    if (!Vectors())
        return;
    // Without titles the first column shows the record itself.
    SetFixedRecCount(Options().contains(dgTitles) ? 1 : 0);
    SetDefaultRowHeight(LineHeightFor(Format()) * std::max(1, RowLines()));
    // A hidden field keeps its row, so vector positions and row numbers still match; the height of
    // -1 takes it out of view.
    for (int i = 0; i < VectorCount() && i < Vectors()->Count(); ++i)
        if (!Vectors()->Items(i)->Visible())
            SetRowHeights(VecToLine(i), -1);
    UpdateRowCount();
    SyncCurrentRecord();
    // A rebuild in a focused grid raises OnEnter again although the focus has not moved, so
    // handlers must bear repeated calls.
    if (Focused() && OnEnter)
        OnEnter(this);
    Invalidate();
}

// Matches the record columns to the link's buffer and ends with the current column on the active
// record. There is always at least one column, also when the link is inactive or empty or the
// window has no handle yet.
void TKIVDBRecordGrid::UpdateRowCount()
{
    if (RecordCount() < 1)
        SetRecordCount(1);
    ApplyVectorWidths();
    TKIVGridDataLink *link = DataLink();
    if (!link->Active() || link->RecordCount() <= 0 || !HandleAllocated()) {
        SetRecordCount(1);
    } else if (m_secondColWidth > 0) {
        // The count is raised first so that VisibleRecCount is limited by the window and not by
        // the old number of columns. If 4 columns fit and the data set has 3 records, the count
        // goes 100, the buffer is set to 4, and the count ends at 3.
        SetRecordCount(kProvisionalColumns);
        link->SetBufferCount(std::max(1, VisibleRecCount()));
        SetRecordCount(std::max(1, link->RecordCount()));
    } else {
        SetRecordCount(1);
        link->SetBufferCount(1);
    }
    // Repeated because the column count may have changed since the first call, which was needed
    // for measuring.
    ApplyVectorWidths();
    if (Options().contains(dgRowSelect))
        SetTopRecIndex(0);
    if (link->Active() && link->ActiveRecord() >= 0 && link->ActiveRecord() < RecordCount())
        SetCurrentRecIndex(link->ActiveRecord());
    SyncCurrentRecord();
}

void TKIVDBRecordGrid::ApplyVectorWidths()
{
    if (!HandleAllocated() || ColCount() < 1)
        return;
    if (m_secondColWidth > 0)
        SetDefaultColWidth(m_secondColWidth);
    const int lines = Options().contains(dgColLines) ? GridLineWidth() : 0;
    const int extra = Options().contains(dgColLines) ? 2 : 0;
    // With no caption column, column 0 holds the record and takes the whole client width: 300
    // pixels with 1-pixel column lines leave 300 - 2 - 2 = 296.
    if (!Options().contains(dgTitles)) {
        SetColWidths(0, std::max(1, ClientWidth() - 2 * lines - extra));
        return;
    }
    int first = m_firstColWidth;
    // No width was set, so the widest caption in its own title font decides, plus 4 pixels; a
    // vector without a title counts as an empty caption.
    if (first < 1) {
        first = 0;
        for (int i = 0; Vectors() && i < Vectors()->Count(); ++i) {
            TTextTitle *title = Vectors()->Items(i)->Title();
            TFont *font = title && title->Font() ? title->Font() : Font();
            first = std::max(first,
                QFontMetrics(font->toQFont())
                    .horizontalAdvance(title ? title->Caption() : QString()));
        }
        first += 4;
    }
    SetColWidths(0, first);
    if (ColCount() < 2)
        return;
    // What the caption column leaves over: a client width of 300, a first column of 100 and
    // 1-pixel lines give 300 - 100 - 4 - 2 = 194. A wider record column is cut to this, and a
    // SecondColWidth of 0 takes all of it.
    const int rest = std::max(1, ClientWidth() - first - 4 * lines - extra);
    if (m_secondColWidth == 0 || ColWidths(1) > rest)
        SetColWidths(1, rest);
}

void TKIVDBRecordGrid::LinkDataSetScrolled(int distance)
{
    // Its few record columns moved by pixels would keep the previous current column's look.
    LinkRecordChanged(nullptr);
    LinkDataSetChanged();
    TKIVCustomDBGrid::LinkDataSetScrolled(distance);
}

void TKIVDBRecordGrid::DataSetScrolled(int distance)
{
    if (!HandleAllocated())
        return;
    if (CurrentRecIndex() >= RecordCount())
        UpdateRowCount();
    SyncCurrentRecord();
    if (distance == 0) {
        Invalidate();
        return;
    }
    // The editor goes before the pixels move, so that it is not left over the wrong record; it
    // returns below if dgAlwaysShowEditor is set.
    HideEditor();
    if (std::abs(distance) < VisibleRecCount()) {
        const int lines = Options().contains(dgColLines) ? GridLineWidth() : 0;
        // Records are columns, so the shift is horizontal and by whole columns: one record forward
        // at width 160 with a 1-pixel line moves the picture by -161. A jump of a full view or
        // more leaves nothing to reuse and repaints.
        ScrollDataArea(-distance * (DefaultColWidth() + lines), 0);
    } else {
        Invalidate();
    }
    if (Options().contains(dgAlwaysShowEditor))
        ShowEditor();
}

// Uses the data set without a null test, so the grid must be linked to one; ScrollBarAction checks
// IsDataActive first.
void ApplyRecordMove(TKIVCustomDBGrid *grid, const TRecordMove &move)
{
    TDataSet *dataSet = grid->DataLink()->DataSet();
    switch (move.kind) {
    case TRecordMove::By:
        grid->ScrollRecords(move.value);
        break;
    case TRecordMove::First:
        dataSet->First();
        break;
    case TRecordMove::Last:
        dataSet->Last();
        break;
    case TRecordMove::RecNo:
        dataSet->SetRecNo(move.value);
        break;
    case TRecordMove::None:
        break;
    }
}

void TKIVDBRecordGrid::ScrollBarAction(TScrollBarKind kind, int code, int position)
{
    if (!CanFocus() || !IsDataActive())
        return;
    TDataSet *dataSet = DataLink()->DataSet();
    if (kind == sbHorizontal) {
        ApplyRecordMove(this,
            RecordBarMove(code, position, GetCurrentRecord(), DataLink()->RecordCount(),
                VisibleRecCount(), dataSet->IsSequenced(), dataSet->RecordCount()));
        return;
    }
    // The vertical bar moves the current field, not just the view: the line codes go to the field
    // next to the visible range, the page codes move by a screenful from the current one.
    const int count = VectorCount();
    switch (code) {
    case SB_LINEUP:
        GotoVector(LeftVecIndex() - 1);
        break;
    case SB_LINEDOWN:
        GotoVector(LeftVecIndex() + VisibleVecCount());
        break;
    case SB_PAGEUP:
        GotoVector(CurrentVecPos() - VisibleVecLines());
        break;
    case SB_PAGEDOWN:
        GotoVector(CurrentVecPos() + VisibleVecLines());
        break;
    case SB_THUMBPOSITION:
        // The base grid must scroll first, since LeftVecIndex is then read to make the first field
        // in view the current one.
        TKIVCustomDBGrid::ScrollBarAction(kind, code, position);
        GotoVector(LeftVecIndex());
        break;
    case SB_TOP:
        GotoVector(0);
        break;
    case SB_BOTTOM:
        GotoVector(count - 1);
        break;
    default:
        TKIVCustomDBGrid::ScrollBarAction(kind, code, position);
        break;
    }
}

void TKIVDBRecordGrid::KeyDown(Word &key, TShiftState shift)
{
    const TRemappedKey remapped = RemapRecordGridKey(key, shift, SideKeysEnabled());
    if (remapped.key == 0) {
        key = 0;
        return;
    }
    Word mapped = remapped.key;
    TKIVCustomDBGrid::KeyDown(mapped, remapped.shift);
    // The caller sees its own key or 0, never the translated one: Page Up reaches the base grid as
    // Home, and comes back as Page Up unless the base grid used it up.
    key = mapped == 0 ? 0 : key;
}

void TKIVDBRecordGrid::ClearParamHintCache()
{
    paramHintCache() = {};
}

// False sends GetHintAt on to the base grid's hint. True ends the search even with an empty text,
// which happens when the hook has nothing to say about the parameter.
bool TKIVDBRecordGrid::paramHint(int x, int y, QString &hint)
{
    TParamDescriptionHook hook = ParamDescriptionHook();
    TDataSet *dataSet = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
    if (!hook || !isMetadataList(dataSet))
        return false;
    int position = -1;
    int index = -1;
    MouseToVecRec(QPoint(x, y), position, index);
    auto *vector
        = dynamic_cast<TKIVDBVector *>(position >= 0 ? Vectors()->Items(position) : nullptr);
    TField *field = vector ? vector->GetField() : nullptr;
    if (!field || !isStatementField(field->FieldName()))
        return false;
    const QString text = field->AsString();
    const QFontMetrics metrics(Font()->toQFont());
    int row = 0;
    int col = 0;
    MapToColRow(VecToLine(position), RecToLine(std::max(0, index)), col, row);
    const int offset = x - CellRect(FixedRecCount(), row).Left;
    if (offset > metrics.horizontalAdvance(text) + 4)
        return false;
    // An offset with no character under it gives -1, for which ParamReferenceAt answers number 0,
    // so it leaves by the same return as plain text.
    const int at = CharIndexAtOffset(text, offset,
        [&metrics](QStringView part) { return metrics.horizontalAdvance(part.toString()); });
    const TParamReference reference = ParamReferenceAt(text, at);
    if (reference.number == 0)
        return false;
    const QString rootId = DataSetFieldByName(dataSet, u"ROOTID"_s)->AsString();
    ParamHintCache &cache = paramHintCache();
    if (cache.field == field->FieldName() && cache.rootId == rootId
        && cache.number == reference.number) {
        hint = cache.hint;
        return true;
    }
    QString text2;
    hook(text2, field, Variant(rootId), reference.number, reference.position);
    // An empty answer is not kept, so the hook is asked again the next time.
    if (!text2.isEmpty())
        cache = {field->FieldName(), rootId, reference.number, text2};
    hint = text2;
    return true;
}

QString TKIVDBRecordGrid::GetHintAt(int x, int y)
{
    QString hint;
    if (paramHint(x, y, hint))
        return hint;
    return TKIVCustomDBGrid::GetHintAt(x, y);
}

} // namespace kiv
