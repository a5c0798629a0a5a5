/*
 * Keeps a tree of named components, where an owner lists what it owns, and beside it a web of
 * two-way links between components that must hear of each other's end. AfterConstruction files a
 * new component through InsertComponent, and runDestruction takes a dying one out through
 * RemoveComponent; both send a Notification from the owner down the tree. The owner's list,
 * m_owner and m_filed have to change together, since lookup, renaming and teardown rely on them
 * agreeing. What is still linked when the destructor runs is cut by unlinkQuietly.
 */
#include "platform/classes/tcomponent.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"

#include <algorithm>
#include <iterator>

namespace kiv {

namespace {

const TypeInfo *componentNameType()
{
    static const TypeInfo info = TypeInfo::string(QStringLiteral("TComponentName"), tkUString);
    return &info;
}

// Erases each occurrence of the pointer and does nothing when it is absent, so callers need not
// check first.
template<class T> void eraseValue(std::vector<T *> &list, T *value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

template<class T> bool containsValue(const std::vector<T *> &list, T *value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

void TComponent::describe(ClassBuilder<TComponent> &c)
{
    // The writer puts the name in the object's head line, never among the properties.
    c.prop(QStringLiteral("Name"), &TComponent::Name, &TComponent::SetName)
        .type(componentNameType())
        .stored(false);
    c.prop(QStringLiteral("Tag"), &TComponent::Tag, &TComponent::SetTag).defaultValue(0);
    c.implements<IInterface>();
    c.implements<IInterfaceComponentReference>();
}

TComponent::TComponent(TComponent *owner)
    : m_owner(owner)
{ }

TComponent::~TComponent()
{
    unlinkQuietly();
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_components[size_t(index)];
}

int TComponent::ComponentIndex() const
{
    if (!m_owner)
        return -1;
    const auto &siblings = m_owner->m_components;
    // A component whose owner is still pending is not in the list yet, so it gets -1 although
    // Owner() answers.
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : int(it - siblings.begin());
}

void TComponent::SetComponentIndex(int index)
{
    const int current = ComponentIndex();
    if (current < 0)
        return;
    auto &siblings = m_owner->m_components;
    // The component itself is in the list here, so the upper bound is at least 0. With three
    // siblings an index of 10 becomes 2.
    index = std::clamp(index, 0, int(siblings.size()) - 1);
    if (index == current)
        return;
    // The index is the final place, counted after the erase: moving A to 2 in A B C D leaves B C
    // D, then gives B C A D.
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, this);
}

void TComponent::InsertComponent(TComponent *component)
{
    // The component may refuse by raising here, before its present owner or this list has changed.
    component->ValidateContainer(this);
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    // An unnamed component finds no namesake, so an owner can hold several of them.
    const TComponent *namesake = FindComponent(component->m_name);
    if (namesake && namesake != component)
        throw EComponentError(classesmsg::text(classesmsg::kDuplicateName).arg(component->m_name));
    // As a collection's items: room for four at the first.
    if (m_components.size() == m_components.capacity() && m_components.capacity() < 4)
        m_components.reserve(4);
    m_components.push_back(component);
    component->m_owner = this;
    component->m_filed = true;
    if (m_state.contains(csDesigning))
        component->SetDesigning(true);
    // Sent once the component is listed, so it also hears of its own insertion.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent *component)
{
    // A component that is only pending here has no place in the list and was never announced, so
    // dropping the pointer is enough. One that belongs to another owner is left alone.
    if (component->m_owner != this || !component->m_filed) {
        if (component->m_owner == this)
            component->m_owner = nullptr;
        return;
    }
    // An empty new name never collides in the base check; the call lets an override see the name
    // leave.
    ValidateRename(component, component->m_name, QString());
    Notification(component, opRemove);
    // From the end: components mostly leave last first (DestroyComponents, a component freed
    // right after it was made), so an owner of n components is emptied in n steps, not n².
    const auto place = std::find(m_components.rbegin(), m_components.rend(), component);
    // The search runs after the notification, which may have changed the list. A reverse
    // iterator's base() is one place further on, hence the std::next: for the last of three it
    // yields index 2.
    if (place != m_components.rend())
        m_components.erase(std::next(place).base());
    component->m_owner = nullptr;
    component->m_filed = false;
}

void TComponent::DestroyComponents()
{
    // The last element is read afresh on each round, because freeing one component may take others
    // out of the list.
    while (!m_components.empty()) {
        TComponent *last = m_components.back();
        last->Free();
        // A component already on its way out (freeing itself) does not leave through Free.
        if (!m_components.empty() && m_components.back() == last) {
            // Without this removal the loop would meet the same component again and never end.
            m_components.pop_back();
            last->m_owner = nullptr;
            last->m_filed = false;
        }
    }
}

void TComponent::Destroying()
{
    // Components flagged through their owner come here again from their own runDestruction; the
    // early return spares a second walk of what they own.
    if (m_state.contains(csDestroying))
        return;
    m_state.include(csDestroying);
    for (TComponent *component : m_components)
        component->Destroying();
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent *component : m_components) {
        if (AnsiSameText(component->m_name, name))
            return component;
    }
    return nullptr;
}

void TComponent::SetName(const QString &name)
{
    // The comparison is exact, so a change of case alone, "edit1" to "Edit1", is still stored;
    // ValidateRename lets it pass because it ignores case.
    if (name == m_name)
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(classesmsg::text(classesmsg::kInvalidName).arg(name));
    // The owner does the check because it holds the siblings. Without an owner the null component
    // makes the base check pass, while an override is still called.
    if (m_owner)
        m_owner->ValidateRename(this, m_name, name);
    else
        ValidateRename(nullptr, m_name, name);
    ChangeName(name);
}

void TComponent::ChangeName(const QString &name)
{
    m_name = name;
}

void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    if (!containsValue(m_freeNotifies, component))
        m_freeNotifies.push_back(component);
    if (!containsValue(component->m_freeNotifies, this))
        component->m_freeNotifies.push_back(this);
    // RemoveFreeNotification does not clear this flag, so it says that a link was made, not that
    // one still exists.
    m_state.include(csFreeNotification);
    component->m_state.include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent *component)
{
    if (!component)
        return;
    eraseValue(m_freeNotifies, component);
    eraseValue(component->m_freeNotifies, this);
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Owned components may leave while they are told; walk down and re-clamp.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        m_components[size_t(i)]->Notification(component, operation);
        // If five components shrink to two while i is 4, i becomes 2 and the loop's decrement
        // brings it to 1, the last valid index.
        i = std::min(i, ComponentCount());
    }
}

TComponent *TComponent::GetParentComponent() const
{
    return nullptr;
}

bool TComponent::HasParent() const
{
    return false;
}

void TComponent::SetParentComponent(TComponent *) { }

void TComponent::GetChildren(const TGetChildProc &, TComponent *) { }

TComponent *TComponent::GetChildOwner()
{
    return nullptr;
}

TComponent *TComponent::GetChildParent()
{
    return this;
}

void TComponent::SetChildOrder(TComponent *, int) { }

void TComponent::Loaded()
{
    m_state.exclude(csLoading);
}

void TComponent::SetDesigning(bool designing, bool setChildren)
{
    m_state.set(csDesigning, designing);
    if (setChildren) {
        for (TComponent *component : m_components)
            component->SetDesigning(designing);
    }
}

void TComponent::SetInline(bool isInline)
{
    m_state.set(csInline, isInline);
}

void TComponent::Updating()
{
    m_state.include(csUpdating);
}

void TComponent::Updated()
{
    m_state.exclude(csUpdating);
}

HRESULT TComponent::QueryInterface(const InterfaceId &id, void **object)
{
    if (GetInterface(id, object))
        return S_OK;
    if (m_comObject)
        return m_comObject->QueryInterface(id, object);
    return E_NOINTERFACE;
}

// A component that Init filed already (one that moves itself to another owner as it is made)
// stays filed once.
void TComponent::AfterConstruction()
{
    TPersistent::AfterConstruction();
    // The pending owner is cleared first so that InsertComponent sees an unowned component. If the
    // insertion is refused, no pointer is left to an owner that does not list it.
    if (TComponent *owner = m_owner; owner && !m_filed) {
        m_owner = nullptr;
        owner->InsertComponent(this);
    }
}

void TComponent::runDestruction()
{
    // The flag is set before any other step, so code called from here on can see that the
    // component is dying.
    Destroying();
    BeforeDestruction();
    notifyFreeNotificationPartners();
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::ReadState(TReader *reader)
{
    if (reader->Parent() && HasParent())
        SetParentComponent(reader->Parent());
    reader->ReadData(this);
}

void TComponent::WriteState(TWriter *writer)
{
    writer->WriteData(this);
}

void TComponent::ValidateRename(
    TComponent *component, const QString &currentName, const QString &newName)
{
    // Only a real change of name of a component owned here is checked. A null component, or one
    // belonging elsewhere, passes.
    if (component && !AnsiSameText(currentName, newName) && component->m_owner == this) {
        const TComponent *namesake = FindComponent(newName);
        if (namesake && namesake != component)
            throw EComponentError(classesmsg::text(classesmsg::kDuplicateName).arg(newName));
    }
}

void TComponent::ValidateContainer(TComponent *component)
{
    // The container passes the question on to the component, so either side can refuse by
    // overriding its own method.
    component->ValidateInsert(this);
}

void TComponent::ValidateInsert(TComponent *) { }

void TComponent::notifyFreeNotificationPartners()
{
    // Each partner is taken off both lists before it is told. Its handler may add or drop links,
    // so the loop looks at the list anew instead of holding an iterator.
    while (!m_freeNotifies.empty()) {
        TComponent *partner = m_freeNotifies.back();
        m_freeNotifies.pop_back();
        eraseValue(partner->m_freeNotifies, this);
        partner->Notification(this, opRemove);
    }
}

// Links made after the partners were told (by code running while this component died) are
// dropped without a word; nothing may keep pointing here.
void TComponent::unlinkQuietly()
{
    for (TComponent *partner : m_freeNotifies)
        eraseValue(partner->m_freeNotifies, this);
    m_freeNotifies.clear();
    // Components still owned at this point are set free of their owner, not deleted.
    for (TComponent *component : m_components) {
        component->m_owner = nullptr;
        component->m_filed = false;
    }
    m_components.clear();
    // The owner's list is edited directly, because RemoveComponent would send notifications about
    // an object already in its destructor.
    if (m_owner) {
        eraseValue(m_owner->m_components, this);
        m_owner = nullptr;
        m_filed = false;
    }
}

void TComponent::DefineProperties(TFiler *filer)
{
    TPersistent::DefineProperties(filer);
    // The 16-bit signed result keeps negative positions: a half of 0xFFF6 is written as -10.
    const auto half = [this](int shift) {
        return std::int16_t((std::uint32_t(m_designInfo) >> shift) & 0xFFFF);
    };
    // Replaces one half and keeps the other, so Left and Top can be read in either order. Masking
    // the value stops the sign bits of a negative Left from spilling into Top.
    const auto setHalf = [this](int shift, int value) {
        const std::uint32_t mask = 0xFFFFu << shift;
        m_designInfo = std::int32_t(
            (std::uint32_t(m_designInfo) & ~mask) | ((std::uint32_t(value) & 0xFFFF) << shift));
    };
    // Both halves are tested together: Left 0 with Top 5 writes both properties, while 0 and 0
    // writes neither.
    const bool hasData = m_designInfo != 0;
    filer->DefineProperty(
        QStringLiteral("Left"), [setHalf](TReader *reader) { setHalf(0, reader->ReadInteger()); },
        [half](TWriter *writer) { writer->WriteInteger(half(0)); }, hasData);
    filer->DefineProperty(
        QStringLiteral("Top"), [setHalf](TReader *reader) { setHalf(16, reader->ReadInteger()); },
        [half](TWriter *writer) { writer->WriteInteger(half(16)); }, hasData);
}

} // namespace kiv
