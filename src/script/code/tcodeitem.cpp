/*
 * Ties a body of script code to the entry that is called for it, and keeps the body's variables
 * and labels. Init installs a call handler in the owning entry, BodyOf recognises that handler to
 * find the code item again, and runDestruction takes it out. GetVars fills the variables container
 * on first use; DeclareVar goes through it, so Self and Result come before the declared variables.
 */
#include "script/code/tcodeitem.h"

#include "foundation/kivsys.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tconstitem.h"
#include "script/declarations/tentrycls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/trootcls.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// The routine a code item installs in its entry; recognised again when the code item goes.
struct TCodeItemCall
{
    // Not owned: the handler must leave the entry before the code item goes, which runDestruction
    // sees to.
    TCodeItem *code;
    void operator()(Variant &result, TObject *self, Variant *args, int high) const
    {
        code->Run(result, self, args, high);
    }
};

QString labelKey(const QString &name)
{
    return name.toUpper();
}

} // namespace

void TCodeItem::describe(ClassBuilder<TCodeItem> &c)
{
    c.prop(u"EntryItem"_s, &TCodeItem::EntryItem);
    c.prop(u"VarCount"_s, &TCodeItem::VarCount);
}

TCodeItem::TCodeItem(TComponent *owner)
    : TCodeWriter(owner)
{ }

void TCodeItem::Init()
{
    inherited::Init();
    m_vars = TComp::Create(this);
    m_entry = AsClassOrNil<TEntryItem>(Owner());
    if (m_entry)
        m_entry->SetRoutine(TNativeCallback {nullptr, TCodeItemCall {this}});
}

void TCodeItem::runDestruction()
{
    if (m_entry) {
        // The entry may have been given another routine since Init, so it is cleared only while
        // its handler still points to this code item.
        const TCodeItemCall *call = m_entry->Routine().objProc.target<TCodeItemCall>();
        if (call && call->code == this)
            m_entry->SetRoutine({});
    }
    inherited::runDestruction();
}

TComp *TCodeItem::GetVars()
{
    if (m_varsMade || !m_entry)
        return m_vars;
    TEntryCls *routineCls = m_entry->EntryCls();
    // The flag is still false here, so a later call can fill the container once the entry has a
    // routine class.
    if (!routineCls)
        return m_vars;
    // Set before anything is declared: DeclareVar below calls GetVars again, and without the flag
    // the two would call each other without end.
    m_varsMade = true;
    // A signature class shared by several entries (formulas) keeps the first one's "Vars".
    if (!routineCls->OwnItemExists(u"Vars"_s))
        routineCls->DeclareItem(u"Vars"_s, m_vars);
    if (auto *ownerCls = AsClassOrNil<TCls>(m_entry->Master())) {
        m_self = SetUpOrFree(TConstItem::Create(m_vars), [&](TConstItem *self) {
            self->SetCls(ownerCls);
            m_vars->DeclareItem(u"Self"_s, self);
        });
    }
    if (auto *function = AsClassOrNil<TFunctionCls>(routineCls))
        m_result = DeclareVar(u"Result"_s, function->ResultCls());
    return m_vars;
}

TParamItem *TCodeItem::FormulaResult() const
{
    const TEntryCls *routine = m_entry ? m_entry->EntryCls() : nullptr;
    // A formula is known by its entry using the shared signature object itself, not one that
    // merely looks like it.
    if (!routine || routine != FormulaSignatureCls())
        return nullptr;
    TCompItem *item = nullptr;
    routine->FindOwnItem(u"Result"_s, item);
    return AsClassOrNil<TParamItem>(item);
}

TVarItem *TCodeItem::DeclareVar(const QString &name, TCls *cls)
{
    GetVars();
    // Read before Create, which adds the new item to the container. With Self and Result present
    // the count is 2, so the first declared variable gets slot 2.
    const int slot = m_vars->ComponentCount();
    return SetUpOrFree(TVarItem::Create(m_vars), [&](TVarItem *var) {
        var->SetIndex(slot);
        var->SetCls(cls);
        m_vars->DeclareItem(name, var);
    });
}

TLabelItem *TCodeItem::FindLabel(const QString &name) const
{
    const auto found = m_labelNames.find(labelKey(name));
    return found == m_labelNames.end() ? nullptr : found->second;
}

TLabelItem *TCodeItem::AddLabel(const QString &name)
{
    TLabelItem *label = NewLabel();
    // An existing name is kept: after "Loop", adding "LOOP" returns a new label, but FindLabel
    // still answers the first.
    m_labelNames.emplace(labelKey(name), label);
    return label;
}

TCodeItem *TCodeItem::BodyOf(const TEntryItem *entry)
{
    const TNativeCallback &routine = entry->Routine();
    // The class must match exactly, as a class derived from TEntryItem may do more in a call than
    // run the code.
    if (routine.proc || entry->ClassType() != TEntryItem::classInfo())
        return nullptr;
    const TCodeItemCall *call = routine.objProc.target<TCodeItemCall>();
    return call ? call->code : nullptr;
}

} // namespace kiv
