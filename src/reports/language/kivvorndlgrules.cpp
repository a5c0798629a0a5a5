/*
 * Builds the conditional rules of a dialog cell and carries them out. Rules are added in script
 * order, and an action belongs to the rule added last before it, so the order of the Add calls
 * decides the result. RunDlgRules first stores a verdict in each rule and then hands the actions
 * of the fired rules to dlgRunOper. That step finds the cell or check-list alternative by variable
 * name, expands the texts against the run and passes the change to the dialog's controller.
 */
#include "reports/language/kivvorndlgrules.h"

#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndlgcontroller.h"
#include "reports/language/kivvorndlgmodel.h"
#include "reports/language/kivvornmain.h"

namespace kiv {

// These members are defaulted here and not in the header because TCompileCode is only declared
// there, while destroying a unique_ptr to it needs the complete type.
TDlgWhen::TDlgWhen() = default;
TDlgWhen::~TDlgWhen() = default;
TDlgWhen::TDlgWhen(TDlgWhen &&) noexcept = default;
TDlgWhen &TDlgWhen::operator=(TDlgWhen &&) noexcept = default;

void TDlgWhens::AddWhen(const AnsiString &expression)
{
    TDlgWhen rule;
    rule.Kind = 0;
    rule.Expression = CompileFormula(Run, expression);
    Items.push_back(std::move(rule));
}

void TDlgWhens::AddWhenElse()
{
    TDlgWhen rule;
    rule.Kind = 1;
    Items.push_back(std::move(rule));
}

void TDlgWhens::AddOper(int kind, const AnsiString &target, const AnsiString &value)
{
    // An action that comes before the first rule has nothing to belong to and is dropped.
    if (Items.empty())
        return;
    Items.back().Opers.push_back({kind, target, value});
}

namespace {

struct TDlgRuleTarget
{
    int Cell = -1;
    int Alternative = -1; // an alternative of a CheckListBox, or the whole item
};

TDlgRuleTarget dlgFindTarget(const TDlgRep &rep, const AnsiString &name)
{
    // The lowest matching cell index wins, and a cell's own two variable names are tried before
    // its alternatives. With no match the result keeps both indexes at -1.
    for (int i = 0; i < rep.Cells.Count(); ++i) {
        const TDlgCell &cell = *rep.Cells.Cell(i);
        if (cell.VarName == name || cell.InvVarName == name)
            return {i, -1};
        if (cell.Kind != dckCheckListBox)
            continue;
        for (int a = 0; a < cell.Items.Count(); ++a) {
            if (DlgCheckParts(cell.Items[a].first).Variable == name)
                return {i, a};
        }
    }
    return {};
}

void dlgRunOper(TDlgRep &rep, const TDlgWhenOper &oper)
{
    TRF &run = *rep.Run;
    TDlgController *controller = rep.Controller.get();
    // The target name is expanded on each run of the action, so it may itself be built from
    // variables.
    const TDlgRuleTarget target = dlgFindTarget(rep, run.ExpandFormat(oper.Target));
    if (target.Cell < 0 || !controller)
        return;
    const TDlgCell &cell = *rep.Cells.Cell(target.Cell);
    AnsiString value;
    if (cell.Kind == dckText) {
        // As a Text item's CAP: rich text with "\par " between lines.
        const int format = run.RepFormat;
        IRunExtension *extension = run.Extension();
        run.RepFormat = rtRTF;
        const AnsiString lineBreak
            = extension ? extension->ExchangeLineBreak(run, "\\par ") : AnsiString();
        // Both the report format and the line break belong to the whole run, so a failed expansion
        // must put them back before the exception goes on. Otherwise later texts would still be
        // expanded as RTF.
        try {
            value = run.ExpandFormat(oper.Value);
        } catch (...) {
            run.RepFormat = format;
            if (extension)
                extension->ExchangeLineBreak(run, lineBreak);
            throw;
        }
        run.RepFormat = format;
        if (extension)
            extension->ExchangeLineBreak(run, lineBreak);
    } else {
        value = run.ExpandFormat(oper.Value);
    }
    switch (oper.Kind) {
    case dwoSetVal:
        // Without this permission of the page a SETVAL does nothing, while the enabling actions
        // below still work.
        if (!rep.Page || !rep.Page->RulesMaySetValues)
            return;
        if (target.Alternative >= 0)
            controller->SetAlternativeValue(target.Cell, target.Alternative, value);
        else
            controller->SetValue(target.Cell, value, TDlgValueMode::Plain);
        // The changed control's own handling (it runs only outside a user's change).
        controller->ItemChanged(target.Cell);
        return;
    case dwoSetEnable:
        if (target.Alternative >= 0) {
            controller->EnableAlternatives(
                target.Cell, {}, ParseBool(oper.Value), target.Alternative, false);
        } else {
            controller->SetItemEnabled(target.Cell, ParseBool(value));
        }
        return;
    case dwoSetEnables:
    case dwoSetDisables:
        controller->EnableAlternatives(
            target.Cell, value, oper.Kind == dwoSetEnables, target.Alternative, false);
        return;
    default:
        return;
    }
}

} // namespace

void RunDlgRules(TDlgRep &rep, int cellIndex)
{
    TDlgCell *cell = rep.Cells.Cell(cellIndex);
    if (!cell || !cell->Whens)
        return;
    // The page goes into the variables before any condition is evaluated, so that the conditions
    // see what the user has just entered.
    if (rep.Page && rep.Page->RulesMaySetValues && rep.Controller)
        rep.Controller->StorePage(true);
    std::vector<TDlgWhen> &rules = cell->Whens->Items;
    // Verdicts are settled in a pass of their own, so a SETVAL of one rule cannot change the
    // condition of another in the same run. A WHEN without compiled code stays unfired.
    for (TDlgWhen &rule : rules) {
        rule.Fired = false;
        if (rule.Kind == 0 && rule.Expression && rule.Expression->CodeRef())
            rule.Fired = VornBoolean(rep.Run, rule.Expression->Execute());
    }
    bool anyFired = false;
    for (const TDlgWhen &rule : rules) {
        // A WHENELSE that fires also counts as fired. For false WHEN, WHENELSE, true WHEN,
        // WHENELSE, the second and third rules act and the last does not.
        if (!(rule.Fired || (rule.Kind == 1 && !anyFired)))
            continue;
        anyFired = true;
        for (const TDlgWhenOper &oper : rule.Opers)
            dlgRunOper(rep, oper);
    }
}

} // namespace kiv
