/*
 * Adds a deadlines tab to the card form. The grid on that tab is bound to the card module's
 * source, its list is linked when the tab is the active page, and its panel is visible only then.
 * Moving the scenario on posts the card's lists, runs the base step, then reopens the
 * recalculation data set for the current BASEID and refreshes the grid's rows, in that order.
 */
#include "shell/windows/kivwizmcardf.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "shell/modules/kivmcarddm.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TWizMCardForm::describe(ClassBuilder<TWizMCardForm> &c)
{
    c.field(u"StateDatesTabSheet"_s, &TWizMCardForm::StateDatesTabSheet);
    c.field(u"StateDatesPanel"_s, &TWizMCardForm::StateDatesPanel);
    c.field(u"StateDatesDBGrid"_s, &TWizMCardForm::StateDatesDBGrid);
    c.field(u"SPCalcReglDS"_s, &TWizMCardForm::SPCalcReglDS);
    c.method<&TWizMCardForm::WizNextMIClick>(u"WizNextMIClick"_s);
}

void TWizMCardForm::Init()
{
    inherited::Init();
    // In design mode nothing below runs, so the grid's read-only field and the action's handler
    // stay as they were loaded.
    if (ComponentState().contains(csDesigning))
        return;
    if (StateDatesDBGrid)
        StateDatesDBGrid->SetReadOnlyFields(u"STATENAME"_s);
    // Assigned after inherited::Init(), so this handler replaces whatever the base set on the
    // action, and the recalculation follows the step.
    if (WizNextAction)
        WizNextAction->OnExecute = TNotifyEvent(MakeMethod<&TWizMCardForm::WizNextMIClick>(this));
}

void TWizMCardForm::BindGrids()
{
    inherited::BindGrids();
    BindToCardModule(StateDatesDBGrid, u"StateDatesDS"_s);
    // The recalculation runs on the deadline module's procedure.
    if (SPCalcReglDS && !SPCalcReglDS->DataSet())
        if (auto *module = dynamic_cast<TMCardDM *>(CardModule()))
            SPCalcReglDS->SetDataSet(module->SPCalcReglTable());
}

void TWizMCardForm::ShowActivePanel()
{
    inherited::ShowActivePanel();
    // A missing page control or sheet also hides the panel, since the whole condition must hold.
    if (StateDatesPanel)
        StateDatesPanel->SetVisible(CardPageControl && StateDatesTabSheet
            && CardPageControl->ActivePage() == StateDatesTabSheet);
}

void TWizMCardForm::OpenActivePageLists()
{
    inherited::OpenActivePageLists();
    if (CardPageControl && StateDatesTabSheet && CardPageControl->ActivePage() == StateDatesTabSheet
        && StateDatesDBGrid)
        LinkSource(StateDatesDBGrid->GetDataSource(), true);
}

QList<TDataSource *> TWizMCardForm::LinkedSources() const
{
    QList<TDataSource *> sources = inherited::LinkedSources();
    if (StateDatesDBGrid)
        sources.append(StateDatesDBGrid->GetDataSource());
    return sources;
}

void TWizMCardForm::WizNextMIClick(TObject *sender)
{
    // If the lists cannot be posted, neither the scenario step nor the recalculation takes place.
    if (!PostCardLists())
        return;
    // Names TWizForm instead of inherited, so a handler of a class in between is passed over. The
    // grid's source is looked up only after this call, so the code below works with the state the
    // step left.
    TWizForm::WizNextMIClick(sender);
    TDataSource *source = StateDatesDBGrid ? StateDatesDBGrid->GetDataSource() : nullptr;
    TDataSet *deadlines = DataSetOf(source);
    TField *base = deadlines && deadlines->Active() ? deadlines->FindField(u"BASEID"_s) : nullptr;
    TDataSet *calc = SPCalcReglDS ? SPCalcReglDS->DataSet() : nullptr;
    // Without an active list that has BASEID, or without a calculation data set, the step has
    // still been made; only the recalculation is left out.
    if (!base || !calc)
        return;
    // The parameter takes the field's own data type along with its value, and must be set before
    // Open() runs the procedure.
    SetParamValue(calc, u"BASEID"_s, base->Value(), base->DataType());
    // The procedure recalculates as it is run; its answer is not needed.
    calc->Close();
    calc->Open();
    RefreshDataSet(deadlines);
}

} // namespace kiv
