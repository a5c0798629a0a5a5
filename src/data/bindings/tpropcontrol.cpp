/*
 * Answers how a field is captioned, sized and shown, taking the bound property first and the field
 * when there is none. SetDesc lets through nothing but a TPropDesc, and PropDesc, which the other
 * methods start from, reads it back by a checked cast. Source links are kept on both sides: the
 * control holds its source, and the source lists its dependants, so SetSourceControl has to update
 * the two together.
 */
#include "data/bindings/tpropcontrol.h"

#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlistdescview.h"
#include "data/descriptors/tpropdesc.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tfield.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

void TPropControl::describe(ClassBuilder<TPropControl> &c)
{
    c.implements<IrPropControl>();
    c.prop(u"Caption"_s, &TPropControl::Caption).stored(false);
    c.prop(u"ParentFieldName"_s, &TPropControl::ParentFieldName).stored(false);
    c.prop(u"Search"_s, &TPropControl::Search).stored(false);
}

TPropControl::TPropControl(TComponent *field)
    : TFieldControl(field)
{ }

TPropDesc *TPropControl::PropDesc() const
{
    return AsClassOrNil<TPropDesc>(Desc());
}

bool TPropControl::HasOwnerDesc() const
{
    TPropDesc *prop = PropDesc();
    return prop && prop->Owner();
}

QString TPropControl::Caption()
{
    if (TPropDesc *prop = PropDesc())
        return prop->GetDisplayName();
    TField *field = GetField();
    return field ? field->DisplayLabel() : u"(Field = nil)"_s;
}

QString TPropControl::ParentFieldName() const
{
    TPropDesc *prop = PropDesc();
    return prop ? prop->ParentFieldName() : QString();
}

bool TPropControl::Search() const
{
    TPropDesc *prop = PropDesc();
    return prop && prop->Search();
}

int TPropControl::DisplayWidthIn(TCollectionItem *view)
{
    if (TPropDesc *prop = PropDesc()) {
        // A view of another class becomes nil here, and the code relies on ViewFor answering a
        // field view for nil too. A width of 0 in that view falls through to the field: 0 there
        // and 12 on the field gives 12.
        const int width = prop->ViewFor(AsClassOrNil<TListDescView>(view))->DisplayWidth();
        if (width > 0)
            return width;
    }
    TField *field = GetField();
    return field ? field->DisplayWidth() : 0;
}

bool TPropControl::PropertyVisibleIn(TCollectionItem *view)
{
    // A bound property settles the matter: the field's own Visible is not consulted, even when the
    // property is hidden.
    if (TPropDesc *prop = PropDesc())
        return prop->ViewFor(AsClassOrNil<TListDescView>(view))->PropertyVisible();
    TField *field = GetField();
    return field && field->Visible();
}

bool TPropControl::VisibleIn(TCollectionItem *view)
{
    if (TPropDesc *prop = PropDesc())
        return prop->ViewFor(AsClassOrNil<TListDescView>(view))->Visible();
    TField *field = GetField();
    return field && field->Visible();
}

void TPropControl::SetSourceControl(TPropControl *control)
{
    // Setting the same source again must stop here, or this control would be listed twice among
    // its dependants.
    if (control == m_source.get())
        return;
    // Leaves the old source's list before joining the new one, so that a control is a dependant of
    // one source at a time. A source already freed reads as nil and needs no clean-up.
    if (TPropControl *old = m_source.get())
        std::erase_if(old->m_dependants, [this](const auto &ref) { return ref.get() == this; });
    m_source = control;
    if (control)
        control->m_dependants.emplace_back(this);
}

std::vector<TPropControl *> TPropControl::DependentControls() const
{
    std::vector<TPropControl *> alive;
    for (const WeakRef<TPropControl> &ref : m_dependants) {
        // References to freed controls remain in the vector and are skipped here, so its size may
        // exceed the number answered.
        if (TPropControl *control = ref.get())
            alive.push_back(control);
    }
    return alive;
}

void TPropControl::SetDesc(TObjectDesc *desc)
{
    TFieldControl::SetDesc(AsClassOrNil<TPropDesc>(desc));
}

IrPropDesc *TPropControl::GetPropDesc()
{
    return HasOwnerDesc() ? static_cast<IrPropDesc *>(PropDesc()) : nullptr;
}

IrFieldDesc *TPropControl::GetFieldDesc()
{
    // Same object and same condition as GetPropDesc, handed out through the field interface.
    return HasOwnerDesc() ? static_cast<IrPropDesc *>(PropDesc()) : nullptr;
}

TObject *TPropControl::GetPropDescObject()
{
    // Unlike GetPropDesc, this also answers a property that has no owner.
    return PropDesc();
}

HRESULT TPropControl::QueryInterface(const InterfaceId &id, void **object)
{
    // Ids are compared by address, so a copy of the IPropControl id would not match and would go
    // to the inherited lookup. The pointer handed out leads to a member of this control and is
    // valid only as long as the control lives.
    if (&id == &IPropControl::iid()) {
        *object = static_cast<IPropControl *>(&m_companion);
        return S_OK;
    }
    return TFieldControl::QueryInterface(id, object);
}

} // namespace kiv
