/*
 * Carries out the variable, condition, loop, choice, procedure and jump keys of a report text.
 * Control is a single cursor, Pos, in the run's token list: a handler reads its arguments from
 * there, steers the run by moving it, and leaves it on the last token dealt with. Blocks are not
 * stored as a structure; a handler finds the matching key by scanning tokens and counting nested
 * openers. Variables go into the Defs table of the same token list, while CallStack and CallDepth
 * in the run hold the return positions of procedures. The Register functions must have filled the
 * key table before these keys can start.
 */
#include "reports/language/kivvornflowkeys.h"

#include "platform/core/variant.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"

#include <array>

namespace kiv {

namespace {

// The key row of a token; -1 for arguments, unknown words and positions outside the list.
int keyAt(const TVornPars &pars, int index)
{
    const TVornPar *par = pars.GetItem(index);
    return par && par->Kind >= kVornTopKey ? par->KeyIndex : -1;
}

// One step of a forward scan: false once the cursor is on the last token.
bool stepForward(TVornPars &pars)
{
    // Refusing leaves the cursor where it is, so a scan that finds no partner ends on the last
    // token: with 5 tokens it stops at 4.
    if (pars.Pos >= pars.Count() - 1)
        return false;
    ++pars.Pos;
    return true;
}

AnsiString valueText(const Variant &value)
{
    if (value.isEmpty() || value.isNull())
        return {};
    return toAnsi(value.toString());
}

Variant evaluate(TRF *run, const AnsiString &expression)
{
    Variant value;
    CalcFormula(value, run, expression);
    return value;
}

TDefs &defsOf(TRF *run)
{
    return run->Pars->Defs;
}

// --- variables

void startDef(TRF *run)
{
    const AnsiString token = run->NextArg();
    const std::size_t comma = token.find(',');
    // Split at the first comma and before expansion, so later commas, or commas brought in by
    // expansion, belong to the value: "A,1,2" sets A to "1,2".
    if (comma == AnsiString::npos) {
        defsOf(run).SetVar({}, run->ExpandFormat(token), vkUser, true);
        return;
    }
    const AnsiString value = run->ExpandFormat(token.substr(comma + 1));
    defsOf(run).SetVar(std::string_view(token).substr(0, comma), value, vkUser, true);
}

void startSet(TRF *run)
{
    // Each argument read moves the cursor, so the reads stand in separate statements; inside one
    // call their order would not be fixed.
    const AnsiString name = run->NextArgExpanded();
    const AnsiString expression = run->NextArgExpanded();
    const AnsiString value = valueText(evaluate(run, expression));
    defsOf(run).SetVar(name, value, vkUser, true);
}

// Both arguments are stored as written, neither expanded as in SET nor evaluated.
void startLet(TRF *run)
{
    const AnsiString name = run->NextArg();
    const AnsiString value = run->NextArg();
    defsOf(run).SetVar(name, value, vkUser, true);
}

void startSyn(TRF *run)
{
    const AnsiString name = StrUpper(run->NextArg());
    const AnsiString value = run->NextArg();
    defsOf(run).SetVar(name, value, vkSynonym, true);
}

void startReplaceInVar(TRF *run)
{
    TDef *def = defsOf(run).FindVar(run->NextArgExpanded());
    if (!def) {
        // The search and replacement arguments are still unread here and have to be passed over,
        // or the cursor would stay in front of them.
        run->SkipArgs(2);
        return;
    }
    const AnsiString search = run->NextArgExpanded();
    const AnsiString replacement = run->NextArgExpanded();
    // Built in a separate text because def->Value is the input of the replacement.
    AnsiString replaced;
    ReplaceAll(replaced, def->Value, search, replacement);
    def->Value = replaced;
}

// --- conditions and loops

bool condition(TRF *run)
{
    return VornBoolean(run, evaluate(run, run->NextArgExpanded()));
}

// Forward to the ELSE or END of this IF (elseEnds) or to its END.
void skipIfBlock(TVornPars &pars, bool elseEnds)
{
    // Counts the nested IFs still open. For a false IF followed by IF ELSE END ELSE, the inner
    // ELSE is met at depth 1 and ignored, END brings the depth back to 0, and the outer ELSE stops
    // the scan.
    int depth = 0;
    while (stepForward(pars)) {
        const int key = keyAt(pars, pars.Pos);
        if (key == keyIf) {
            ++depth;
        } else if (key == keyEnd) {
            if (depth == 0)
                return;
            --depth;
        } else if (key == keyElse && elseEnds && depth == 0) {
            return;
        }
    }
}

// Forward to the closing key of this block at depth 0 (nested opening keys count; with
// skipName the token after one is passed over too). False when the text ended first.
bool skipToClose(TVornPars &pars, int open, int close, bool skipName = false)
{
    int depth = 0;
    while (stepForward(pars)) {
        const int key = keyAt(pars, pars.Pos);
        if (key == open) {
            ++depth;
            // The name is stepped over so that it is not examined as a key itself.
            if (skipName)
                stepForward(pars);
        } else if (key == close) {
            if (depth == 0)
                return true;
            --depth;
        }
    }
    return false;
}

void skipToWhileEnd(TVornPars &pars)
{
    skipToClose(pars, keyWhile, keyWhileEnd);
}

void startIf(TRF *run)
{
    // When the condition holds, nothing moves: the cursor is already behind the argument, at the
    // start of the body.
    if (!condition(run))
        skipIfBlock(*run->Pars, true);
}

// ELSE is started when the branch above it runs into it, so the other branch has to be skipped. A
// false IF rests the cursor on ELSE without starting it, and its branch then runs.
void startElse(TRF *run)
{
    skipIfBlock(*run->Pars, false);
}

void startWhile(TRF *run)
{
    if (!condition(run))
        skipToWhileEnd(*run->Pars);
}

// The cursor rests on the loop's end key without starting it; starting it would jump back for
// another round.
void startWhileBreak(TRF *run)
{
    skipToWhileEnd(*run->Pars);
}

void startWhileEnd(TRF *run)
{
    TVornPars &pars = *run->Pars;
    // The scan runs backwards, so the roles are swapped: an end key opens a nested level and a
    // WHILE closes it.
    int depth = 0;
    while (pars.Pos >= 0) {
        --pars.Pos;
        const int key = keyAt(pars, pars.Pos);
        if (key == keyWhileEnd) {
            ++depth;
        } else if (key == keyWhile) {
            if (depth == 0) {
                // One token before the WHILE, so that the run's next advance lands on it and its
                // condition is evaluated again. A WHILE at 4 leaves the cursor at 3.
                --pars.Pos;
                return;
            }
            --depth;
        }
    }
}

// --- choices

bool caseMatches(const AnsiString &items, const AnsiString &value)
{
    int pos = 1;
    AnsiString item;
    for (;;) {
        const bool more = NextItemEsc(item, items, pos, ',');
        // Compared before the result of NextItemEsc is looked at, since the item that comes with
        // false still counts: "3" is found in "1,2,3". The comparison is exact, including letter
        // case.
        if (item == value)
            return true;
        if (!more)
            return false;
    }
}

void startSwitch(TRF *run)
{
    TVornPars &pars = *run->Pars;
    const AnsiString value = run->NextArgExpanded();
    // Above 0 the scan is inside a nested SWITCH, whose CASE keys must not be tested against this
    // value.
    int depth = 0;
    while (stepForward(pars)) {
        const int key = keyAt(pars, pars.Pos);
        if (depth > 0) {
            if (key == keySwitchEnd)
                --depth;
            else if (key == keySwitch)
                ++depth;
        } else if (key == keySwitch) {
            depth = 1;
            // Passes over the nested SWITCH's value, which is an argument and not part of the
            // search.
            stepForward(pars);
        } else if (key == keyCase) {
            // Reading the list moves the cursor over it, so a match returns with the body next.
            // The first match wins; a CASEELSE standing before a matching CASE ends the search
            // earlier.
            if (caseMatches(run->NextArgExpanded(), value))
                return;
        } else if (key == keyCaseElse || key == keySwitchEnd) {
            return;
        }
    }
    VornError(run, recNoSequelSwitch, {});
}

// A CASE or CASEELSE is started when the body before it has run into it, so the rest of the SWITCH
// is skipped and bodies do not fall through.
void startCase(TRF *run)
{
    if (!skipToClose(*run->Pars, keySwitch, keySwitchEnd))
        VornError(run, recNoSequelSwitch, {});
}

// --- procedures and jumps

void startSubBegin(TRF *run)
{
    // A definition met in the normal course of the run is passed over; CallSub enters the body by
    // placing the cursor on the name, behind this key.
    skipToClose(*run->Pars, keySubBegin, keySubEnd, true);
}

void startSubEnd(TRF *run)
{
    if (run->CallDepth <= 0)
        return;
    // CallDepth is the next free slot, so it is lowered before the read. The saved position is the
    // last token of the call, and the run goes on behind it.
    --run->CallDepth;
    run->Pars->Pos = run->CallStack[std::size_t(run->CallDepth)];
}

void startSub(TRF *run)
{
    CallSub(run, StrUpper(run->NextArgExpanded()), true);
}

// The name token after a key of that row, compared in upper case; -1 when none matches.
int findNamed(const TVornPars &pars, int row, const AnsiString &name)
{
    // The bound leaves room for a name after the key. Searching from the first token allows a
    // definition after its use, and of two equal names the first is taken. The name must arrive in
    // upper case.
    for (int i = 0; i + 1 < pars.Count(); ++i)
        if (keyAt(pars, i) == row && StrUpper(pars.GetRawText(i + 1)) == name)
            return i + 1;
    return -1;
}

void startGoTo(TRF *run)
{
    const AnsiString label = StrUpper(run->NextArgExpanded());
    const int at = findNamed(*run->Pars, keyLabel, label);
    if (at < 0) {
        VornError(run, recNoLabel, {label});
        return;
    }
    // Only the cursor moves; the call stack keeps its entries, so a jump out of a procedure leaves
    // its return position stored.
    run->Pars->Pos = at;
}

// Keep in step with RegisterVariableKeys. The rows are cast to int so that the array can be handed
// out as a span of int.
constexpr std::array kVariableRows {
    int(keyDEF), int(keySET), int(keyLet), int(keySyn), int(keyReplaceInVar)};
// Keep in step with RegisterFlowKeys. END, SWITCHEND and LABEL are not listed: here they serve
// only as marks for the scans.
constexpr std::array kFlowRows {int(keyIf), int(keyElse), int(keySwitch), int(keyCase),
    int(keyCaseElse), int(keyWhile), int(keyWhileBreak), int(keyWhileEnd), int(keySubBegin),
    int(keySubEnd), int(keySUB), int(keyGoTo)};

} // namespace

void CallSub(TRF *run, const AnsiString &name, bool refuseOnOverflow)
{
    // Full once CallDepth equals kCallStackSize, the last usable slot being one lower. The test
    // comes before the name is looked up.
    if (run->CallDepth > TRF::kCallStackSize - 1) {
        if (refuseOnOverflow) {
            VornError(run, recSubLimit, {name});
            return;
        }
        run->AddMessage({}, run->ShowMes, true);
        run->AddMessage(toAnsi(u"Переполнен стек вызова вложенных процедур, но продолжено "
                               u"выполнение процедуры: \"")
                + name + '"',
            run->ShowMes, false);
        // Forgets all outer return positions. The procedure about to start takes slot 0 and still
        // returns to this call, but end keys reached after that find depth 0 and do nothing.
        run->CallDepth = 0;
    }
    TVornPars &pars = *run->Pars;
    const int at = findNamed(pars, keySubBegin, name);
    // Must come before the push: an unknown name leaves the stack and the cursor alone, and the
    // run simply goes on.
    if (at < 0)
        return;
    run->CallStack[std::size_t(run->CallDepth)] = pars.Pos;
    ++run->CallDepth;
    pars.Pos = at;
}

void RegisterVariableKeys(TKeyProcArray &procs)
{
    const auto start = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].Start = fn; };
    start(keyDEF, startDef);
    start(keySET, startSet);
    start(keyLet, startLet);
    start(keySyn, startSyn);
    start(keyReplaceInVar, startReplaceInVar);
}

std::span<const int> VariableKeyRows()
{
    // The array has static storage, so the span stays valid after the return.
    return kVariableRows;
}

void RegisterFlowKeys(TKeyProcArray &procs)
{
    const auto start = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].Start = fn; };
    start(keyIf, startIf);
    start(keyElse, startElse);
    start(keySwitch, startSwitch);
    start(keyCase, startCase);
    // CASEELSE shares the handler of CASE, since reaching either one means that a body has
    // finished.
    start(keyCaseElse, startCase);
    start(keyWhile, startWhile);
    start(keyWhileBreak, startWhileBreak);
    start(keyWhileEnd, startWhileEnd);
    start(keySubBegin, startSubBegin);
    start(keySubEnd, startSubEnd);
    start(keySUB, startSub);
    start(keyGoTo, startGoTo);
}

std::span<const int> FlowKeyRows()
{
    return kFlowRows;
}

} // namespace kiv
