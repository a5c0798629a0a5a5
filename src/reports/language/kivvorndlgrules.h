#pragma once

#include "platform/core/codepage.h"

#include <memory>
#include <vector>

namespace kiv {

// The conditional rules of a dialog item (ONCHANGE: WHEN/WHENELSE with SETVAL, SETENABLE,
// SETENABLES, SETDISABLES). All conditions of an item are evaluated before any action runs.

class TRF;
class TCompileCode;
class TDlgRep;

enum TDlgWhenOperKind : int {
    dwoSetVal = 0,
    dwoSetEnable = 1,
    dwoSetEnables = 2,
    dwoSetDisables = 3
};

struct TDlgWhenOper
{
    int Kind = dwoSetVal;
    AnsiString Target; // as written
    AnsiString Value; // as written
};

struct TDlgWhen
{
    TDlgWhen();
    ~TDlgWhen();
    TDlgWhen(TDlgWhen &&) noexcept;
    TDlgWhen &operator=(TDlgWhen &&) noexcept;

    int Kind = 0; // 0 WHEN, 1 WHENELSE
    std::unique_ptr<TCompileCode> Expression;
    bool Fired = false;
    std::vector<TDlgWhenOper> Opers;
};

class TDlgWhens
{
public:
    explicit TDlgWhens(TRF *run)
        : Run(run)
    { }
    TRF *Run;
    std::vector<TDlgWhen> Items;

    // WHEN: the expression compiled as a formula of the run.
    void AddWhen(const AnsiString &expression);
    void AddWhenElse();
    // An action on the last rule; none without a rule.
    void AddOper(int kind, const AnsiString &target, const AnsiString &value);
};

// Runs the rules of the item at index (nothing when it has none): the page stored with
// variables first while its RulesMaySetValues holds, all conditions, then the actions of the
// rules that fired (a WHENELSE fires when no rule before it did).
void RunDlgRules(TDlgRep &rep, int cellIndex);

} // namespace kiv
