#pragma once

// The format-string language: the compiler (a table-driven scanner over pieces), the compiled
// string `TFormatCommands` and its evaluation. Nested results and widths are held as indices of
// commands, so the list may grow while it is built.

#include "platform/core/codepage.h"
#include "reports/output/kivvornrepclasses.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kiv {

class TRF;
class TCompileCode;
class TFormatCommands;
struct TFormatCommand;
struct TDef;
struct TFieldBinding; // the build library's: what a literal * or CAP names, resolved

enum TComTypes : int {
    ctNone,
    ctFrame,
    ctLoad,
    ctTrimL,
    ctTrimR,
    ctTrimA,
    ctIfEmpty,
    ctIsNull,
    ctCutRight,
    ctCutMid,
    ctConv,
    ctCap,
    ctTrunc,
    ctLeft,
    ctCenter,
    ctRight,
    ctM,
    ctLower,
    ctUpper,
    ctDot,
    ctStar,
    ctFormula,
    ctExpStr,
    ctA,
    ctW,
    ctV,
    ctWVAnd,
    ctFont,
    ctPar,
    ctVar,
    ctJoinRefText,
    ctJoinTextRef,
    ctJoinRefRef,
    ctRtfWrap,
    ctConcat // the joins of one argument's pieces, as one list
};

// The name of a command (matched by prefix, in the table order) and its exact argument count.
std::string_view CommandName(TComTypes type);
int CommandArgCount(TComTypes type);
// The command whose name the text at `from` begins with (case ignored), ctNone for none.
TComTypes IdentifyCommand(std::string_view text, std::size_t from);

// Field references (*) and captions (CAP) are evaluated by the build library's resolver.
// intMode: the reference gives the width of its parent command, as the text of an integer.
// command.Binding holds what BindFields resolved (none: by name).
using TFormatFieldResolver = std::function<AnsiString(
    TFormatCommands &commands, const TFormatCommand &command, const AnsiString &arg, bool intMode)>;
void SetFormatFieldResolver(TFormatFieldResolver resolver);
// Resolves a literal * or CAP once (errors 22 and 25 end the run); none to leave it by name.
using TFormatFieldBinder = std::function<std::shared_ptr<const TFieldBinding>(
    TFormatCommands &commands, const TFormatCommand &command)>;
void SetFormatFieldBinder(TFormatFieldBinder binder);

struct TFormatCommand
{
    TComTypes Type = ctNone;
    bool Folded = false; // the result was fixed at compile time
    AnsiString Result;
    int IntResult = 0;
    bool IntMode = false;
    std::array<AnsiString, 6> Args;
    std::array<int, 6> ArgRefs {-1, -1, -1, -1, -1, -1}; // index of the command giving it
    int Number = 0; // width code (>= 0, -1 P, -2 T, -3 C) or conversion kind
    int WidthRef = -1;
    int FlowIndex = -1;
    std::shared_ptr<TCompileCode> Formula;
    bool IsFlow = false;
    bool WordBreak = false;
    bool ColumnBound = false;
    // ctConcat: literal texts (ref -1) and nested results, last part first.
    std::vector<std::pair<AnsiString, int>> Parts;
    bool EscapeAtCompile = false; // the string's Escape when the command was compiled
    // Set by BindFields: a literal * or CAP resolved, or the variable of a literal = (read
    // while its list's stamp is unchanged).
    std::shared_ptr<const TFieldBinding> Binding;
    const TDef *BoundVar = nullptr;
    std::uint64_t BoundVarStamp = 0;
};

class TFormatStringReestrs;

class TFormatCommands
{
public:
    // Registered in the run's registry when the run carries one.
    explicit TFormatCommands(TRF *report);
    ~TFormatCommands();
    TFormatCommands(const TFormatCommands &) = delete;
    TFormatCommands &operator=(const TFormatCommands &) = delete;
    // Compiled strings not yet freed, in the whole process (strings live on the main thread).
    static int Living();

    TRF *Report = nullptr;
    TFormatStringReestrs *Registry = nullptr; // the registry holding the string, if any
    bool Escape = false;
    bool RichText = false;
    bool HasRichCommands = false;
    bool EscapeApplies = false; // Escape and a markup report type
    int TableWidth = 0;
    int ColumnWidth = 0;
    int PageWidth = 0;
    bool ColumnMode = false;
    int Level = 0;
    AnsiString LineBreak;
    bool BlanksAsNbsp = false;
    bool Prepared = false;
    bool FieldsBound = false;
    bool Utf8 = false;
    bool DynamicFonts = false; // rich RTF fonts are found at each evaluation
    // Compiled from a text frame: a level's text slot then gets a row of its own in the sheets.
    bool InsertedFrame = false;
    TRepColors Colours; // rich RTF: the string's own colour table
    std::vector<AnsiString> FontNames; // and font table
    std::vector<TFormatCommand> Items;

    int Count() const { return int(Items.size()); }
    // Evaluates with the widths P, T, C; the result of the last command.
    void Apply(AnsiString &result, int p, int t, int c, bool columnMode, int level);
    // Runs the column-bound commands (*, CAP, ?) once; later evaluations keep their results.
    void PrepareForColumn(bool columnMode, int level);
    // Only the widths change; every command that is not column-bound runs.
    void ApplyPrepared(AnsiString &result, int p, int t, int c);
    // Text in front of (before) or behind the result; an empty string stays empty.
    void AddText(const AnsiString &text, bool before);
    // A copy of the commands with their references kept inside the copy, and of the settings
    // they were compiled with (escaping, rich text, fonts and colours); formulas are shared, and
    // the copy is not prepared.
    void Assign(const TFormatCommands &source);
    // Once per string, after the run's data sets and columns exist: Escape stays only for the
    // markup formats; literal references compiled with Escape off, literal captions and the
    // literal variables that exist now (not in UTF-8 strings) are resolved for good. The rest
    // resolve by name at each evaluation.
    void BindFields();
    // -1 P, -2 T, -3 C; any other code is a width itself.
    int ContextWidth(int code) const;
    // The span around an F command's text: 1 with the markup, 0 when the report type writes
    // the text alone or the description is unreadable. Flat ODS and plain RTF register the
    // font on the run's tables; rich RTF on the string's own (dynamic: at an evaluation).
    int FontMarkup(const AnsiString &description, AnsiString &opening, AnsiString &closing,
        bool dynamic = false);
    // The string's own RTF colour and font tables, for its wrap.
    AnsiString BuildRtfTables() const;
    // Escapes a text for the markup output (RTF or HTML rules).
    void EscapeForOutput(AnsiString &text) const;
    // Runs one command's routine.
    void Run(int index);

private:
    AnsiString inSpan(
        const AnsiString &opening, const AnsiString &text, const AnsiString &closing) const;
    const AnsiString &arg(const TFormatCommand &command, int n) const;
    int width(const TFormatCommand &command) const;
    void takeFlowLine(TFormatCommand &flow, int width, AnsiString &result);
};

// A text of the report's code page in UTF-8, as the strings compiled with utf8 give theirs.
AnsiString AnsiToUtf8Text(const AnsiString &text);

// A compiled string, none for an empty text. Errors 23 and 24 end the run through VornError;
// a width, RIGHT or MID argument that is no integer raises EConvertError.
std::unique_ptr<TFormatCommands> CompileFormatString(const AnsiString &text, TRF *report,
    bool escape, bool richText = false, bool caretEscape = false, bool wrapRtf = true,
    bool utf8 = false);
// AddText on an existing string, or a new string compiled from the text.
std::unique_ptr<TFormatCommands> AddFormatText(
    std::unique_ptr<TFormatCommands> commands, const AnsiString &text, TRF *report, bool before);
// Compiles, evaluates once (P and T 10 until the run has pages; C = columnWidth) and frees.
void ExpandFormatString(AnsiString &result, const AnsiString &text, TRF *report, bool columnMode,
    int pageIndex, int columnWidth, int level, bool escape, bool richText);
// Installs ExpandFormatString as the run's one-shot expansion of key arguments.
void InstallFormatExpander();

} // namespace kiv
