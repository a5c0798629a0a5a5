#pragma once

// The column keys: the numbering columns PP and GP, calculated fields (CALCFIELD), the column
// order (COLORDER), the visibility keys (HIDE, COLS, COLSLEVEL, NOVISIBLE, COLSIF), key fields,
// AUTOWIDTH, ADDWIDTH, NEWHEADBY and the spreadsheet mask columns (MASKWIDTHES, MASKLEVELS,
// MASKCOLS); and the recording of "~" column references that the column-list and style keys
// share (RecordHotRefs at a key's start, StampHotRefs at its end). Most of these keys only
// record themselves: the prepare stage reads their arguments again.

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"

#include <span>
#include <string_view>
#include <vector>

namespace kiv {

class TRF;
class TValOnDiaps;

// PP's or GP's values while its sub-keys are read.
struct TNumberColumnDraft
{
    bool Group = false; // GP
    AnsiString Levels, LeadZero, Name, Formula, Type, Caption, HAlign, VAlign;
    int RowsKind = 2; // 1 all, 2 existing, 3 visible rows
};

// The run's share of the column keys.
struct TColumnKeyState
{
    AnsiString PPColumns; // "@.NAME," per PP or GP, placed first in the column order
    AnsiString ColOrder;
    bool KeyFieldsGiven = false, NoKeyFieldsGiven = false;
    AnsiString NewHeadBy; // upper case
    int HotRefCount = 0; // references the running key added
    TNumberColumnDraft Number;
};

// The run's column-key state, made on first use.
TColumnKeyState &ColumnKeys(TRF &run);

struct TSpecFieldData;

// A "SELECTOR~FIELD" item: L the last cross column, a number the n-th, "=value" the column
// under that head value, anything else a formula (compiled) choosing columns.
void ParseHotRef(TRF &run, std::string_view item, TSpecFieldData &ref);

// The "~" items of the running key's first argument become the part's references (HotRefs).
void RecordHotRefs(TRF &run);
// The references the running key added receive its flags.
void StampHotRefs(TRF &run);

// The formula of a numbering column (rows kind 1 all, 3 visible, else existing). A PP lead-zero
// text that is not an integer raises EConvertError; type becomes STRING with lead zeros on PP.
AnsiString NumberColumnFormula(
    bool group, std::string_view levels, std::string_view leadZero, int rowsKind, AnsiString &type);

// Adds a calculated field to the run (mode 1: computed for all rows after grouping, else last);
// a type word other than DATE, FLOAT, INTEGER, BOOLEAN, STRING gives FLOAT and error 21.
void AddCalcField(TRF &run, std::string_view name, std::string_view typeWord,
    const AnsiString &formula, int mode);

// MASKWIDTHES' list: widths in twips (characters for TEXT output), -1 for an empty item, each
// repeated by its "(n)" count. A width that is no number raises EConvertError.
std::vector<int> ParseMaskWidths(std::string_view list, bool textOutput, double charWidth);

// The range with its value overrides the list on the columns it covers; the ranges stay sorted
// and disjoint. A reversed range changes nothing and answers false.
bool MergeValueRange(TValOnDiaps &ranges, int from, int to, int value);

void RegisterColumnKeys(TKeyProcArray &procs);
std::span<const int> ColumnKeyRows();

} // namespace kiv
