/*
 * Publishes a property descriptor's settings by name and lets two of its setters act beyond their
 * own field: the edit format also decides read-only, and a special name registers the property
 * with its list. The free functions at the end go from an arbitrary object to its descriptor,
 * control, component or list. They pass nil along at each step, so callers can chain them without
 * testing in between.
 */
#include "data/descriptors/tpropdesc.h"

#include "data/bindings/ipropcontrol.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivpropdesc.h"
#include "foundation/kivsys.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TPropDesc::describe(ClassBuilder<TPropDesc> &c)
{
    c.implements<IrPropDesc>();
    c.prop(u"Owner"_s, &TPropDesc::Owner);
    c.prop(u"CustomField"_s, &TPropDesc::CustomField, &TPropDesc::SetCustomField)
        .defaultValue(true);
    c.prop(u"EditFormat"_s, &TPropDesc::EditFormat, &TPropDesc::SetEditFormat);
    c.prop(u"Required"_s, &TPropDesc::Required, &TPropDesc::SetRequired).defaultValue(false);
    c.prop(u"ReadOnly"_s, &TPropDesc::ReadOnly, &TPropDesc::SetReadOnly).defaultValue(false);
    c.prop(u"Role"_s, &TPropDesc::Role, &TPropDesc::SetRole).defaultValue(0);
}

const ClassInfo *TPropDesc::ItemComponentClass() const
{
    return TKIVPropDesc::classInfo();
}

TComponent *TPropDescList::GetParentComponent() const
{
    TDataSetDesc *list = DataSetDesc();
    return list ? list->itemComponentIfAny() : nullptr;
}

void TPropDesc::SetEditFormat(const QString &format)
{
    // Read-only is overwritten on each call: after SetReadOnly(true), a format of "0.00" makes the
    // property writable again, so the order of the two setters matters.
    const bool readOnly = format == u";;"_s;
    m_editFormat = readOnly ? QString() : format;
    m_readOnly = readOnly;
}

void TPropDesc::SetName(const QString &name)
{
    // The base handles the name first, so the list is told of a property already renamed.
    TDisplayedFieldDesc::SetName(name);
    if (name.compare(u"-LISTID-"_s, Qt::CaseInsensitive) != 0)
        return;
    if (TListDesc *list = ListDescOfProp(this))
        list->SetListIDProp(this);
}

void TPropDesc::runDestruction()
{
    // Freed ahead of the base teardown, while the inherited part of the descriptor still stands.
    m_auxiliary.reset();
    TDisplayedFieldDesc::runDestruction();
}

TPropDesc *PropDescOf(TObject *object)
{
    auto *control = object ? QueryObjectInterface<IPropControl>(object) : nullptr;
    return control ? control->GetPropDesc() : nullptr;
}

TPropControl *PropControlOf(TObject *object)
{
    auto *control = object ? QueryObjectInterface<IPropControl>(object) : nullptr;
    return control ? control->GetPropControl() : nullptr;
}

TComponent *PropOwnerOf(TObject *object)
{
    TPropDesc *prop = PropDescOf(object);
    return prop ? prop->itemComponentIfAny() : nullptr;
}

TListDesc *ListDescOfProp(TPropDesc *prop)
{
    return prop ? prop->ListDescAs<TListDesc>() : nullptr;
}

} // namespace kiv
