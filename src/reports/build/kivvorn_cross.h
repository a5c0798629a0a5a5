#pragma once

// Cross tables: the values of head fields turned into columns. Every head entry (a distinct
// value found in the data, or a case fixed by the key text) owns a copy of the body columns;
// a record that belongs to an entry puts its body values into that entry's columns. The key
// handlers fill THors; the prepare stage resolves the fields and builds the fixed entries, the
// passes feed records and rows to the tables through a TCrossEnv.

#include "reports/build/kivvorn_hot.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_span.h"
#include "reports/language/kivvornerrors.h"

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv {

class TCols;
class TCalcCols;
class TReportPart;

// The part's cross tables (the Crosses list); the first exists from the part's creation and
// each report starts with one fresh table again.
class TCrossTables
{
public:
    explicit TCrossTables(TRF *owner);
    TRF *Owner;
    std::vector<std::unique_ptr<THors>> Items;
    // Flags the CROSS end action sets for the part.
    bool HasMultiRowCross = false;
    bool CrossPerRow = false;
    bool HasCrossCalc = false;
    // The head texts the cases gave their columns, set once the captions are compiled.
    std::vector<std::pair<TCol *, AnsiString>> CaseCaptions;
    // The columns' properties as the keys set them, put back at each layout.
    TSavedColStyles SavedStyles;
    // The part's row-span columns and their spans.
    TRowSpans RowSpans;

    int Count() const { return int(Items.size()); }
    THors *GetItem(int index) const { return Items.at(std::size_t(index)).get(); }
    THors *Add();
    // One fresh table, the flags cleared.
    void Reset();
    std::vector<THors *> List() const;
};

// The part's tables, none when the part has no such list; the maker of the list for new parts.
TCrossTables *PartCrosses(TReportPart &part);
void RegisterCrossLists();

// Head values compared: Null (and unassigned) first; then the platform's comparison; values it
// cannot compare (a number beside a text that is no number) by kind, numbers before dates
// before texts, and by their text. -1, 0 or 1; never raises.
int CrossCompare(const Variant &a, const Variant &b);

// CASE's conditions text cut at ";" into conditions, each a sign "=", "<>", ">=", ">", "<=",
// "<", "[]", "()", "[)", "(]", "][", ")(", "](", ")[" followed by ":" (tried in that order);
// interval signs split their value at ",". A condition without a sign is kept with sign 0 (its
// whole text as the value) and the answer is false.
bool ParseCrossConditions(std::string_view text, std::vector<TCrossCaseStringCond> &conds);

// Whether the value meets the condition; hsAutoEqual sets the table's LastLess when it fails.
bool CrossCondMatches(THors &table, const Variant &value, const TCrossCaseCond &cond);
// Whether the entry takes a record with these head values (hsElse: no other entry takes it).
bool HorMatches(THors &table, THor &entry, const std::vector<Variant> &values);
// FirstMatchOnly: the fixed entries are equalities that no record can meet twice.
void DetectDisjointCases(THors &table);
// The block's columns and rows for n entries (each at least 1).
void CalcCrossRowsCols(const THors &table, int n, int &cols, int &rows);

// What the cross operations work over: the part's columns and calculated columns, the current
// record, the saved head and the run's errors.
struct TCrossEnv
{
    explicit TCrossEnv(TCols &cols)
        : Cols(cols)
    { }
    TCols &Cols;
    TCalcCols *CalcCols = nullptr;
    TCrossTables *Tables = nullptr;
    TRF *Run = nullptr;
    // The current record's value of the column's field; false when its data set has no
    // current record. None: every value null.
    std::function<bool(const TCol &column, Variant &value)> ReadField;
    // A formula run with the column as the current one (HeadFormula, calculated body columns).
    std::function<Variant(TCompileCode &formula, TCol &column)> RunFormula;
    // The column added to the current saved head (ShowUsedHors, fillers).
    std::function<void(TCol &column)> AddToHead;
    // A new entry made from the data: its column unions.
    std::function<void(THors &table, THor &entry)> EntryAdded;
    // Errors 5 to 8; none: through the run's error routine (the run ends unless goOn).
    std::function<void(TVornErrCode code, const AnsiString &text)> Error;
    bool GoOn = false;
};

// Prepare: the template's head and body columns (errors 5 to 8).
void ResolveCrossFields(TCrossEnv &env, THors &table);
// Prepare: the fixed entries of the saved cases; for auto-detected tables FirstMatchOnly and
// TemplatePending instead; then BinarySearch.
void BuildCrossCases(TCrossEnv &env, THors &table);
// A new entry before or after the reference with its copies of the body columns.
THor *AddCrossHor(TCrossEnv &env, THors &table, THor &reference, bool after, bool load, bool filler,
    bool fixedCase);
void LoadHorValues(TCrossEnv &env, THors &table, THor &entry);
// The entry (found, or made for an auto-detected table) that takes the current record.
void FindOrAddHor(TCrossEnv &env, THors &table);
// Per record of the table's data set.
void CrossRecordStep(TCrossEnv &env, THors &table);
// Preview pass, per row: the entries that received data shown and put into the saved head.
void ShowUsedHors(TCrossEnv &env, THors &table);
// A multi-row block completed with empty entries (n entries in the head).
void FillCrossRectangle(TCrossEnv &env, THors &table, int n);
// The head of a table (a saved head in the preview pass, the shown columns in a layout): an
// entry is in it when one of its body columns is.
using TCrossInHead = std::function<bool(const TCol &column)>;
bool HorInHead(const THor &entry, const TCrossInHead &inHead);
int CountInHead(const THors &table, const TCrossInHead &inHead);
// The index of the next entry in the head after the index given (-1: from the first); -1 none.
int NextInHead(const THors &table, int after, const TCrossInHead &inHead);
// The base mask spans of the entry's body columns shown at the start.
int ShownWidth(const THor &entry);
// Before a pass: no entry took the last record.
void ResetCrossTables(TCrossTables &tables);
// The entry whose conditions hold for the values; none.
THor *FindHorByValues(THors &table, const std::vector<Variant> &values);
// COLORDER: the template's body columns moved to the target, which advances past them.
void MoveCrossBodyCols(TCols &cols, THors &table, int &target);
// The block's mask span of one body column (negative: of all of them).
int CrossBlockMaskSpan(const THors &table, int bodyIndex);
// Whether the reference is a head field of some table; the first table naming it as a body
// field (-1 none).
bool IsCrossHeadField(const TCrossTables &tables, std::string_view ref);
bool FieldListNames(const AnsiString &list, std::string_view ref);
int CrossIndexOfBodyField(const TCrossTables &tables, std::string_view ref);

// The build's steps over a part's tables; each does nothing for a part without CROSS.
class TOneSaveHeads;
// The prepare stage's PrepareCross: fields, fixed entries, packed numeric body cells.
void PrepareCrossTables(TRF &run, TReportPart &part);
// The prepare stage's FinishCrossHeads, once every caption is compiled: the fixed entries'
// head texts, their cases' own or the template's read with the case's values.
void FinishCrossCaptions(TRF &run, TReportPart &part);
// Before a pass: the tables forget their last entry.
void StartCrossPass(TReportPart &part);
// At a row start: every entry's count from 0; the record that ended the last row (pending)
// counts for its entry in this row.
void StartCrossRow(TReportPart &part, bool pending);
// The record just read goes to the entries of the tables its data set feeds.
void CrossRecordSteps(TRF &run, TReportPart &part);
// The record just read starts the next row: its entry gives it back until then.
void TakeBackCrossRecord(TReportPart &part);
// Preview pass, per row: the entries with data shown and listed in the current saved head.
void ShowCrossEntries(TRF &run, TReportPart &part, TOneSaveHeads *head);
// Preview pass, at the end of a table: the multi-row blocks of the tables filled with empty
// entries up to their rectangle, the fillers listed in the saved head.
void FillCrossTables(TRF &run, TReportPart &part, TOneSaveHeads *head);
// The tables CROSS described.
std::vector<THors *> PartCrossTables(TReportPart &part);
// Before each layout of the horizontal pages: the "~" references of the column-list keys
// applied again over the properties the keys set, and the "~" bounds of the unions resolved.
void ResolveLayoutRefs(TRF &run, TReportPart &part);

} // namespace kiv
