#pragma once

// Conditional marking: a rule (MARK) runs a formula and compares its value with the values of
// its cases; a matching case styles the columns it names (colours, font, borders, margins) and
// may hide, delete or show the body row. Row marks act on each body row; level marks (FORLEVEL)
// choose their styles at group changes and colour heads, totals and, on request, body rows.
// The key handlers fill the rules; the column set-up binds them to each column
// (BindColumnMarks of the prepare stage); the
// build calls RunMarkFormulas before each body row and the page output ApplyMarkStyles for
// heads and totals.

#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/language/kivvornkeys.h"

#include <functional>
#include <span>
#include <string_view>

namespace kiv {

class TRF;
class TCol;
class TCols;

// The report sections as bits of TMarkCaseRec::Layers.
inline constexpr std::uint32_t MarkLayerBit(int section)
{
    return section >= 0 && section < 32 ? std::uint32_t(1) << section : 0;
}
inline constexpr std::uint32_t kDefaultMarkLayers = MarkLayerBit(glHHead) | MarkLayerBit(glHTotal)
    | MarkLayerBit(glTHead) | MarkLayerBit(glTTotal);

// CASE values: split at unescaped commas, at most 20 (the rest ignored), each read as a key-text
// literal; an empty text gives one value, the empty text.
void ParseMarkCaseValues(const AnsiString &text, TMarkCaseRec &rec);
// The field argument of CASE and ELSE: the field list, "LEVELS:" (empty: the rule's level now;
// "*": the levels 0 to levelCount - 1; else the non-negative integers) and "LAYERS:" parts.
void ParseMarkFieldArg(const AnsiString &text, int ruleLevel, int levelCount, TMarkCaseRec &rec);
std::uint32_t ParseMarkLayers(std::string_view text);
// ROW: Hide 1, Del 3, Show 4, DelIfCantHide as the format hides rows (1) or not (3), else 0.
int MarkRowMode(std::string_view word, int reportType);
// BORDER, BORDERCOLOR, BORDERSTYLE, MARG: the value into the sides the side sub-keys chose (the
// key frame's bits 8 left, 16 top, 32 right, 64 bottom; all four without one).
enum class TMarkSides { BorderWidths, BorderColors, BorderStyles, Margins };
void ApplyMarkSides(
    TCellProp &prop, TMarkSides kind, std::string_view value, int sideBits, double charWidth);
// The end of MARK: the row-mark and no-FOR flags.
void EndMarkKey(const TMark &mark, TMarkFlags &flags);

// The MARK family of the key procedure table (MARK and its sub-keys, and the side sub-keys
// LEFT, TOP, RIGHT, BOTTOM that BORDER, BORDERCOLOR, BORDERSTYLE and MARG share), and its rows.
void RegisterMarkKeys(TKeyProcArray &procs);
std::span<const int> MarkKeyRows();
// The current part's rules (made on first use; emptied at each report).
TMarks &PartMarks(TRF &run);

// What a row's marking works on.
struct TMarkEnv
{
    TRF *Run = nullptr; // the merge's fonts and report type; none: plain merge
    TMarks &Marks;
    TCols &Cols;
    TMarkFlags &Flags;
    int ChangedLevel = -1; // the lowest level whose group changed at this record
    TRowHideType RowVisibility = rhtNone; // of the row; the build reads it after
    // The rule's formula value; by default its compiled formula run.
    std::function<Variant(TMark &mark)> Evaluate = {};
    // The continued-row styles of row spans, merged first (none: no spans).
    std::function<void()> RowSpanStyles = {};
};

void RunMarkFormulas(TMarkEnv &env);
void MatchRowMarkCases(TMarkEnv &env, TMark &mark, const Variant &value);
void EvaluateLevelMarks(TMarkEnv &env, int level);
void MatchLevelMarkCases(TMarkEnv &env, TMark &mark, const Variant &value, int level);
// Heads and totals of a level (level >= 0, into LevelMarkCellProp) or body rows (-1, into
// MarkCellProp), for the layer written.
void ApplyMarkStyles(TMarkEnv &env, int level, int layer);

} // namespace kiv
