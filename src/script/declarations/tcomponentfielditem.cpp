#include "script/declarations/tcomponentfielditem.h"

#include "env/scriptvalues.h"
#include "foundation/kivsys.h"

namespace kiv {

void TComponentFieldItem::describe(ClassBuilder<TComponentFieldItem> &c)
{
    c.prop(QStringLiteral("Component"), &TComponentFieldItem::Component);
}

// The kept component answers only for the instance that owns it, so an item shared by several
// instances never hands one instance's component to another.
void TComponentFieldItem::GetValue(Variant &result, TObject *instance)
{
    auto *owner = AsClassOrNil<TComponent>(instance);
    TComponent *component = m_component.get();
    if (!component || component->Owner() != owner) {
        component = owner ? owner->FindComponent(Name()) : nullptr;
        m_component = component;
    }
    result = ObjectToVariant(component);
}

void TStaticComponentFieldItem::GetValue(Variant &result, TObject *)
{
    result = ObjectToVariant(m_component.get());
}

} // namespace kiv
