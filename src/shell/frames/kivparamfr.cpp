/*
 * Gives the frame a parameters data set that hangs on the tree module's data source, and lets the
 * user show it in the grid. Init creates the data set and hands it to the last root; it is opened
 * only when the view action runs. Without ParamDS, or at design time, there is no data set, so its
 * users test for null.
 */
#include "shell/frames/kivparamfr.h"

#include "controls/grids/kivdbgrids.h"
#include "controls/kivActnCtrls.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "platform/classes/supports.h"
#include "platform/db/tdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "shell/login/kivusers.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Null when a link of the chain is missing: no environment, no application, no roots, or a last
// root that is not an IrAppRoot. Init then hands the data set to nobody.
IrAppRoot *lastRoot()
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    auto *roots = app ? Supports<IrAppRoots>(static_cast<IInterface *>(app)) : nullptr;
    TObject *root = roots ? roots->GetLastRoot() : nullptr;
    return root ? Supports<IrAppRoot>(root) : nullptr;
}

} // namespace

void TParamFrame::describe(ClassBuilder<TParamFrame> &c)
{
    c.prop(u"ParamTable"_s, &TParamFrame::ParamTable);
    c.method<&TParamFrame::ViewParamActionExecute>(u"ViewParamActionExecute"_s);
    c.method<&TParamFrame::ParamActionExecute>(u"ParamActionExecute"_s);
    c.field(u"ParamDS"_s, &TParamFrame::ParamDS);
    c.field(u"ParamIA"_s, &TParamFrame::ParamIA);
    c.field(u"ParamEA"_s, &TParamFrame::ParamEA);
    c.field(u"ParamDA"_s, &TParamFrame::ParamDA);
    c.field(u"ViewParamAction"_s, &TParamFrame::ViewParamAction);
}

void TParamFrame::Init()
{
    inherited::Init();
    if (!ComponentState().contains(csDesigning) && ParamDS) {
        m_paramTable = CreateProcListFor(ParamDS, u"ParamTable"_s, u"дерево_параметры"_s,
            u":ID, NULL, :FILTER, :ORDER"_s, u"BASEID"_s, LastRootModuleSource(u"TreeDM"_s));
        if (m_paramTable)
            m_paramTable->SetTag(-1);
    }
    if (DBGrid)
        DBGrid->SetReadOnlyFields(u"*;VSTRING;VINTEGER;VDATE;REF_NAME"_s);
    if (IrAppRoot *root = lastRoot())
        root->SetValuesDataSet(m_paramTable);
    // Without a host form the action keeps the state it was loaded with.
    if (ViewParamAction && Refs() && Refs()->HostForm())
        ViewParamAction->SetEnabled(PrivilegedUser());
}

void TParamFrame::ViewParamActionExecute(TObject *sender)
{
    // Runs on each execution, whether the frame is about to be shown or hidden.
    if (m_paramTable)
        m_paramTable->Open();
    if (DBGrid)
        DBGrid->SetDataSource(ParamDS);
    ViewFrameActionExecute(sender);
    // Copied after ViewFrameActionExecute, so that this action shows the state that call has left.
    if (ViewParamAction && ViewFrameAction)
        ViewParamAction->SetChecked(ViewFrameAction->Checked());
}

// describe publishes this method by name, so removing it means removing that entry too.
void TParamFrame::ParamActionExecute(TObject *) { }

} // namespace kiv
