/*
 * Keeps the object table on the node chosen in a tree. SetRootIdent, a scroll of the roots list
 * and the script routine all end in GotoNode, which compares the target with the table's
 * parameters, writes the new values and reopens the table, or puts the earlier values back if
 * opening fails. The two scroll handlers work as a pair: the first stores the root being left, the
 * second compares it with the one reached. Parameters are addressed by position, so the order in
 * the parameter texts given in Init matters.
 */
#include "shell/modules/kivtreedm.h"

#include "data/datasets/kivdshelpers.h"
#include "env/scriptregistration.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/rtti.h"
#include "platform/classes/supports.h"
#include "platform/core/variant.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"

#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

TTreeDM *g_treeDM = nullptr;

int identOf(const Variant &value)
{
    // A blank value counts as 0, which SetRootIdent takes to mean the current root.
    return VarIsBlank(value) ? 0 : value.toInt();
}

bool isZero(const Variant &value)
{
    // Arrays are ruled out first, so an array is never compared with a number.
    return !VarIsArray(value) && VarValuesEqual(value, Variant(0));
}

// "TOP" cleared where the table has it: a list without it is left as it is.
void clearTop(TDataSet *dataSet)
{
    auto *owner = Supports<IrParamDataSet>(dataSet);
    IrDataParams *params = owner ? owner->GetParams() : nullptr;
    if (IrDataItem *top = params ? params->FindItem(u"TOP"_s) : nullptr)
        top->SetValue(Null());
}

int rowIdent(TDataSet *dataSet)
{
    // No data set, no "ID" field and a null field all give 0, which RootQAfterScroll treats as no
    // row.
    TField *field = dataSet ? dataSet->FindField(u"ID"_s) : nullptr;
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

} // namespace

TTreeDM *TreeDM()
{
    return g_treeDM;
}

void TTreeDM::describe(ClassBuilder<TTreeDM> &c)
{
    c.field(u"RootDS"_s, &TTreeDM::RootDS);
    c.field(u"PathDS"_s, &TTreeDM::PathDS);
    c.field(u"NodesDS"_s, &TTreeDM::NodesDS);
    c.prop(u"RootQ"_s, &TTreeDM::RootQ);
    c.prop(u"PathQ"_s, &TTreeDM::PathQ);
    c.prop(u"NodesQ"_s, &TTreeDM::NodesQ);
    c.prop(u"RootIdent"_s, &TTreeDM::RootIdent, &TTreeDM::SetRootIdent);
    c.method<&TTreeDM::RootQBeforeScroll>(u"RootQBeforeScroll"_s);
    c.method<&TTreeDM::RootQAfterScroll>(u"RootQAfterScroll"_s);
}

TTreeDM::~TTreeDM()
{
    // Freeing an older module must not unpublish a newer one, so the pointer is cleared only if it
    // is still this module.
    if (g_treeDM == this)
        g_treeDM = nullptr;
}

void TTreeDM::Init()
{
    inherited::Init();
    // Set before the design-time check, so TreeDM() returns a module in design as well.
    g_treeDM = this;
    if (ComponentState().contains(csDesigning))
        return;
    if (TDataSet *table = ObjTable()) {
        SetDataSetListID(table, u"дерево_элемент"_s);
        // ":Ident" has to stay first: GotoNode and SetRootIdent write the node to parameter 0.
        SetSelectProcParams(table, u":Ident, :FILTER, :TOP, :ID"_s);
        // The table is known here only as a TDataSet, so the property is looked up by name before
        // it is set.
        if (IsPublishedProp(table, u"UniqueKeyFields"_s))
            SetStrProp(table, u"UniqueKeyFields"_s, u"ID"_s);
        table->SetTag(-1);
    }
    const auto make = [this](TDataSource *source, const QString &name, const QString &list,
                          const QString &params) {
        // A null result is passed on, so the member stays null and its users have to check it.
        TDataSet *dataSet = CreateProcListFor(source, name, list, params, QString(), nullptr);
        if (dataSet) {
            dataSet->SetTag(-1);
            dataSet->FreeNotification(this);
        }
        return dataSet;
    };
    // The roots and the path both take ":Root" first, which lets SetRootIdent write index 0 of
    // either.
    m_rootQ = make(RootDS, u"RootQ"_s, u"дерево_корни"_s, u":Root"_s);
    m_pathQ = make(PathDS, u"PathQ"_s, u"дерево_путь"_s, u":Root, :Ident"_s);
    m_nodesQ = make(NodesDS, u"NodesQ"_s, u"дерево_потомки"_s, u":Ident"_s);
    if (m_rootQ) {
        m_rootQ->BeforeScroll = TDataSetNotifyEvent(MakeMethod<&TTreeDM::RootQBeforeScroll>(this));
        m_rootQ->AfterScroll = TDataSetNotifyEvent(MakeMethod<&TTreeDM::RootQAfterScroll>(this));
    }
}

void TTreeDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    for (TDataSet **dataSet : {&m_rootQ, &m_pathQ, &m_nodesQ})
        if (component == *dataSet)
            *dataSet = nullptr;
    for (TDataSource **source : {&RootDS, &PathDS, &NodesDS})
        if (component == *source)
            *source = nullptr;
}

int TTreeDM::RootIdent()
{
    if (!m_rootQ)
        return 0;
    m_rootQ->Open();
    return identOf(GetParamValueByIndex(m_rootQ, 0));
}

void TTreeDM::SetRootIdent(int ident)
{
    // Zero leaves the parameters of both lists alone and only reads the current root; another
    // value is written to both, without reopening them here.
    if (ident == 0)
        ident = RootIdent();
    else
        for (TDataSet *dataSet : {m_rootQ, m_pathQ})
            if (dataSet)
                SetParamValueByIndex(dataSet, 0, ident, ftInteger);
    // With parameter 0 null, GotoNode no longer finds the table already on the node. If it stood
    // on 7 and 7 is asked for again, 7 is compared with null and the table reopens without force.
    if (TDataSet *table = ObjTable(); table && ParamCountOf(table) > 0)
        SetParamValueByIndex(table, 0, Null(), ftInteger);
    GotoNode(ident, false);
}

void TTreeDM::RootQBeforeScroll(TDataSet *dataSet)
{
    m_lastRootIdent = rowIdent(dataSet);
}

void TTreeDM::RootQAfterScroll(TDataSet *dataSet)
{
    const int ident = rowIdent(dataSet);
    // A stored 0 means there was no row to leave, so nothing is opened. Moving from 5 to 8 goes to
    // 8; 5 to 5 and 0 to 5 do nothing.
    if (m_lastRootIdent != 0 && m_lastRootIdent != ident)
        GotoNode(ident, false);
}

void TTreeDM::GotoNode(const Variant &value, bool force)
{
    TDataSet *table = ObjTable();
    if (!ObjDS || !table || VarArrayIsBlank(value))
        return;
    // Comes before the comparisons, so "TOP" is cleared even when the table then stays where it
    // is.
    clearTop(table);
    const int count = ParamCountOf(table);
    if (count == 0)
        return;
    const bool isArray = VarIsArray(value);
    // Both bounds are inclusive: a zero-based array of two values has low 0 and high 1, and needs
    // at least two parameters.
    const int high = isArray ? VarArrayHighBound(value, 1) : 0;
    const int low = isArray ? VarArrayLowBound(value, 1) : 0;
    if (isArray) {
        // Only as many values as the table has parameters.
        if (count <= high)
            return;
        // For that array, parameters 0 and 1 are compared with elements 0 and 1, and the table is
        // left alone only if both pairs match.
        std::vector<Variant> current;
        for (int i = 0; i <= high; ++i)
            current.push_back(GetParamValueByIndex(table, i));
        std::vector<Variant> given;
        for (int i = low; i <= high; ++i)
            given.push_back(VarArrayGet(value, i));
        if (!force && VarValuesEqual(VarArrayOf(given), VarArrayOf(current)))
            return;
    } else if (!force && !isZero(value) && VarValuesEqual(value, GetParamValueByIndex(table, 0))) {
        // Zero does not come here: it reopens the table with parameter 0 as it is, which is why
        // the write below skips it too.
        return;
    }
    // Held until the method is left, by return or by exception, so the controls do not follow the
    // close and the reopening.
    const IInterfacePtr guard = DisableControlsGuard(table, true);
    // Saves the whole parameter list and not just the values about to change, so the restore below
    // needs no cases.
    std::vector<Variant> previous;
    for (int i = 0; i < count; ++i)
        previous.push_back(GetParamValueByIndex(table, i));
    if (isArray) {
        // Subtracting the lower bound makes the first element parameter 0: bounds 1 to 2 fill
        // parameters 0 and 1.
        for (int i = low; i <= high; ++i)
            SetParamValueByIndex(table, i - low, VarArrayGet(value, i), ftUnknown);
    } else if (!isZero(value)) {
        SetParamValueByIndex(table, 0, value, ftInteger);
    }
    // Open does nothing on a table that is already open, so the new parameters take effect only
    // after a close.
    table->Close();
    try {
        table->Open();
    } catch (...) {
        // A node the server refuses leaves the table on the node it was on.
        for (int i = 0; i < count; ++i)
            SetParamValueByIndex(table, i, previous[std::size_t(i)], ftUnknown);
        // A second failure is swallowed so that the caller gets the first one; the table is then
        // left closed.
        try {
            table->Open();
        } catch (...) { }
        throw;
    }
    table->UpdateCursorPos();
}

void TTreeDM::EnsureControls(TDataSet *dataSet)
{
    // The object table is left out because GotoNode keeps its controls disabled while reopening
    // it.
    if (dataSet && dataSet != ObjTable() && dataSet->ControlsDisabled())
        dataSet->EnableControls();
}

void TreeDMGotoNodeRoutine(Variant &result, TObject *instance, Variant *args, int high)
{
    result.clear();
    TTreeDM *module = CheckClass<TTreeDM>(instance);
    // The last argument's index is in high: -1 means none, 0 a value alone, 1 value and force.
    // What is absent becomes a blank value or false.
    const Variant value = high >= 0 ? args[0] : Variant();
    const bool force = high >= 1 && args[1].toBool();
    module->GotoNode(value, force);
}

void RegisterTreeDMScriptMethods()
{
    RegisterProc(u"TTreeDM.GotoNode"_s, TreeDMGotoNodeRoutine, {0, 0});
}

} // namespace kiv
