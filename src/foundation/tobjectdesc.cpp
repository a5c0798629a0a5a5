/*
 * Gives a descriptor its collection of controls, made on the first call of ObjectControls and
 * destroyed before the descriptor itself.
 */
#include "foundation/tobjectdesc.h"

#include "foundation/tobjectcontrol.h"
#include "foundation/tobjectcontrols.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TObjectDesc::describe(ClassBuilder<TObjectDesc> &c)
{
    // Bindings to live components belong to the running program, never to a stored form.
    c.prop(u"ObjectControls"_s, &TObjectDesc::ObjectControls).stored(false);
}

TObjectDesc::TObjectDesc(TCollection *collection)
    : TNamedCollectionItem(collection)
{ }

TObjectControls *TObjectDesc::ObjectControls() const
{
    if (!m_objectControls && !m_freeing)
        m_objectControls.reset(const_cast<TObjectDesc *>(this)->CreateObjectControls());
    return m_objectControls.get();
}

TObjectControls *TObjectDesc::CreateObjectControls()
{
    // Passes the item class for the collection; a descendant overrides this to use its own
    // classes.
    return TObjectControls::Create(this, TObjectControl::classInfo());
}

void TObjectDesc::runDestruction()
{
    // Set before the reset, so that a control asking for ObjectControls while it goes cannot make
    // a new collection on a dying descriptor.
    m_freeing = true;
    m_objectControls.reset();
    TNamedCollectionItem::runDestruction();
}

} // namespace kiv
