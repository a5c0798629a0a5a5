/*
 * Collects the script forms inserted into packs and keeps those of same-named packs in one shared
 * list. Notification hears of each insertion, asks OwnerPack which pack keeps the list, and adds
 * the form there. The form readers look only at their own pack's list, so to see the shared one a
 * caller must go through OwnerPack first.
 */
#include "script/app/tkivpack.h"

#include "platform/classes/typeinfo.h"
#include "script/scriptformshooks.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

TKIVPack::NamesakeFinder g_namesakeFinder = nullptr;

} // namespace

void TKIVPack::describe(ClassBuilder<TKIVPack> &c)
{
    c.prop(u"OnStart"_s, &TKIVPack::OnStart);
    c.prop(u"OnFinal"_s, &TKIVPack::OnFinal);
    c.prop(u"BeforeNext"_s, &TKIVPack::BeforeNext);
    c.prop(u"AfterNext"_s, &TKIVPack::AfterNext);
    c.prop(u"BeforeBack"_s, &TKIVPack::BeforeBack);
    c.prop(u"AfterBack"_s, &TKIVPack::AfterBack);
}

void TKIVPack::SetNamesakeFinder(NamesakeFinder finder)
{
    g_namesakeFinder = finder;
}

// The finder is asked at each call and nothing is cached, so the answer can change when a pack is
// renamed or its namesake goes.
TKIVPack *TKIVPack::OwnerPack()
{
    if (IsRoot() || Name().isEmpty() || !g_namesakeFinder)
        return this;
    auto *pack = dynamic_cast<TKIVPack *>(g_namesakeFinder(this));
    return pack ? pack : this;
}

TComponent *TKIVPack::FirstForm() const
{
    return m_forms && !m_forms->empty() ? m_forms->front() : nullptr;
}

TComponent *TKIVPack::LastForm() const
{
    return m_forms && !m_forms->empty() ? m_forms->back() : nullptr;
}

int TKIVPack::FormCount() const
{
    return m_forms ? int(m_forms->size()) : 0;
}

TComponent *TKIVPack::FormAt(int index) const
{
    // FormCount is 0 while no list exists, so the range check also keeps the null list from being
    // dereferenced.
    return index >= 0 && index < FormCount() ? (*m_forms)[std::size_t(index)] : nullptr;
}

int TKIVPack::IndexOfForm(TComponent *form) const
{
    if (!m_forms)
        return -1;
    const auto found = std::find(m_forms->begin(), m_forms->end(), form);
    return found != m_forms->end() ? int(found - m_forms->begin()) : -1;
}

void TKIVPack::DoFinal()
{
    if (OnFinal)
        OnFinal(this);
}

void TKIVPack::DoStart()
{
    if (OnStart)
        OnStart(this);
}

void TKIVPack::Notification(TComponent *component, TOperation operation)
{
    TY::Notification(component, operation);
    if (operation == opInsert) {
        // Only a form owned directly by this pack counts; one owned deeper down is ignored here.
        if (component->Owner() != this || ScriptFormKindOf(component) == ScriptFormKind::NoForm)
            return;
        TKIVPack *owner = OwnerPack();
        if (!owner->m_forms)
            owner->m_forms = std::make_unique<std::vector<TComponent *>>();
        if (owner->IndexOfForm(component) < 0)
            owner->m_forms->push_back(component);
        // The owner pack does not own this form, so without the notice its list would keep a
        // dangling pointer once the form is freed.
        if (owner != this)
            component->FreeNotification(owner);
        return;
    }
    // A form leaves every list that holds it: its own pack's and, heard through free
    // notification, the owner pack's.
    for (TKIVPack *pack : {this, OwnerPack()})
        if (pack->m_forms)
            std::erase(*pack->m_forms, component);
}

} // namespace kiv
