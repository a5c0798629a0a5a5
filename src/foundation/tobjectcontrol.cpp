/*
 * Binds a control to a component by putting it in the component's VCLComObject slot, and answers
 * interface queries for everything stacked there. The controls of one component share a Chain:
 * Init joins it, and runDestruction or the removal of the component leaves it. QueryInterface
 * starts at the queried control and walks down to the earlier ones, then to the original object.
 * The descriptor side is separate: the Bind and SetDesc variants all end in SetDesc, which also
 * moves the control into the descriptor's ObjectControls.
 */
#include "foundation/tobjectcontrol.h"

#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "foundation/tobjectcontrols.h"
#include "foundation/tobjectdesc.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <vector>

namespace kiv {

// The controls bound to one component, in binding order, and the COM object the component had
// before the first of them.
struct TObjectControl::Chain
{
    // May be null when the slot was empty; it goes back into the slot when the last control
    // leaves.
    IInterface *original = nullptr;
    std::vector<TObjectControl *> controls;
};

void TObjectControl::describe(ClassBuilder<TObjectControl> &c)
{
    c.implements<IVCLComObject>();
    c.implements<detail::IObjectControlLink>();
}

TObjectControl::TObjectControl(TComponent *component)
    : TCoCollectionItem(nullptr)
    , m_component(component)
{ }

void TObjectControl::Init()
{
    TCoCollectionItem::Init();
    if (m_component) {
        LinkComponentToObject(m_component, this);
        joinChain();
    }
}

void TObjectControl::runDestruction()
{
    // Must run while the component is still known, or the slot would keep pointing at a control
    // that is gone.
    leaveChain();
    TCoCollectionItem::runDestruction();
}

void TObjectControl::SetDesc(TObjectDesc *desc)
{
    // Binding the same descriptor again touches neither the notification link nor the collection.
    if (desc == m_desc)
        return;
    m_desc = desc;
    if (desc) {
        LinkFreeNotification(desc, this);
        // A descriptor that is being freed can answer nil here, and the control then belongs to no
        // collection.
        SetCollection(desc->ObjectControls());
    } else {
        SetCollection(nullptr);
    }
}

void TObjectControl::SetDescByIndex(int)
{
    SetDesc(nullptr);
}

void TObjectControl::SetDescByName(const QString &)
{
    SetDesc(nullptr);
}

void TObjectControl::SetDescObject(TObject *object)
{
    SetDesc(AsClassOrNil<TObjectDesc>(object));
}

void TObjectControl::SetDescFrom(const ConstArg &entry)
{
    if (entry.isInteger())
        SetDescByIndex(entry.value().toInt());
    else if (isStringEntry(entry))
        SetDescByName(entry.value().textRef());
    else if (entry.kind() == vtObject)
        SetDescObject(entry.object());
    else
        SetDesc(nullptr);
}

// Goes through the virtual SetDescByIndex, so a descendant's lookup decides the answer; with the
// base version it is false.
bool TObjectControl::BindByIndex(int key)
{
    SetDescByIndex(key);
    return HasDesc();
}

bool TObjectControl::BindByName(const QString &name)
{
    SetDescByName(name);
    return HasDesc();
}

bool TObjectControl::BindByObject(TObject *object)
{
    SetDescObject(object);
    return HasDesc();
}

bool TObjectControl::Bind(const ConstArg &entry)
{
    SetDescFrom(entry);
    return HasDesc();
}

TPersistent *TObjectControl::GetOwner() const
{
    return m_component;
}

QString TObjectControl::GetDisplayName() const
{
    if (!m_component)
        return {};
    if (!m_component->Owner())
        return m_component->Name();
    return m_component->Owner()->ClassName() + u'.' + m_component->Name();
}

void TObjectControl::Notification(TComponent *component, TOperation operation)
{
    TCoCollectionItem::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_component) {
        // Before the pointer is cleared, because leaveChain needs the component to give the slot
        // back.
        leaveChain();
        m_component = nullptr;
    }
    // Only the pointer is dropped; the control stays in its collection until that is emptied or
    // freed.
    if (m_desc && SameObject(component, m_desc))
        m_desc = nullptr;
}

HRESULT TObjectControl::QueryInterface(const InterfaceId &id, void **object)
{
    if (queryOwn(id, object))
        return S_OK;
    if (m_chain) {
        const auto &controls = m_chain->controls;
        // With controls A, B, C in binding order, a query on B tries B, then A, then the original
        // object, and never C, which was bound later.
        auto below = std::find(controls.rbegin(), controls.rend(), this);
        if (below != controls.rend()) {
            for (++below; below != controls.rend(); ++below) {
                if ((*below)->queryOwn(id, object))
                    return S_OK;
            }
        }
        if (m_chain->original)
            return m_chain->original->QueryInterface(id, object);
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The control itself, its item component and its descriptor. A query that comes back to the same
// control (a descriptor bound, through its own item component, to this control) answers no.
bool TObjectControl::queryOwn(const InterfaceId &id, void **object)
{
    *object = nullptr;
    if (m_querying)
        return false;
    const QScopedValueRollback guard(m_querying, true);
    // Success with a null pointer counts as no answer, so the search goes on.
    if (TCoCollectionItem::QueryInterface(id, object) == S_OK && *object)
        return true;
    return m_desc && m_desc->QueryInterface(id, object) == S_OK && *object;
}

void TObjectControl::joinChain()
{
    IInterface *current = m_component->VCLComObject();
    detail::IObjectControlLink *link = nullptr;
    if (IntfSupports(current, link)) {
        TObjectControl *top = link->objectControl();
        // A control bound to another component does not lend its chain; it is then treated as an
        // ordinary original object.
        if (top != this && top->m_component == m_component)
            m_chain = top->m_chain;
    }
    if (!m_chain) {
        m_chain = std::make_shared<Chain>();
        m_chain->original = current;
    }
    m_chain->controls.push_back(this);
    m_component->SetVCLComObject(static_cast<IVCLComObject *>(this));
}

void TObjectControl::leaveChain()
{
    // Taking the chain out first makes a second call do nothing, as when the component's removal
    // is followed by destruction. The local pointer keeps the chain alive until the slot is
    // settled.
    const std::shared_ptr<Chain> chain = std::move(m_chain);
    if (!chain)
        return;
    std::erase(chain->controls, this);
    // Only the holder of the slot changes it. With A, B, C bound, B leaving just shortens the
    // list, while C leaving puts B in the slot.
    if (!m_component || m_component->VCLComObject() != static_cast<IVCLComObject *>(this))
        return;
    m_component->SetVCLComObject(chain->controls.empty()
            ? chain->original
            : static_cast<IVCLComObject *>(chain->controls.back()));
}

} // namespace kiv
