/*
 * Gives a list its script class, the collection of links that point at it and a lookup cache made
 * on demand. The properties it creates are linked properties, and the searches here go through
 * their links to the target lists.
 */
#include "data/descriptors/tlinkedlistdesc.h"

#include "data/descriptors/tlinkedpropdesc.h"
#include "env/scriptregistration.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TLinkedListDesc::describe(ClassBuilder<TLinkedListDesc> &c)
{
    c.prop(u"ClsName"_s, &TLinkedListDesc::ClsName, &TLinkedListDesc::SetClsName);
    c.prop(u"ClsParentName"_s, &TLinkedListDesc::ClsParentName, &TLinkedListDesc::SetClsParentName);
    c.prop(u"Links"_s, &TLinkedListDesc::Links);
}

void TLinkedListDesc::Init()
{
    // Made before the base initialises, so Links is not nil while that runs.
    m_links.reset(TLinkList::Create(this));
    TDBListDesc::Init();
}

void TLinkedListDesc::runDestruction()
{
    // The cache and the links go while the base part is still whole.
    m_lookupCache.reset();
    m_links.reset();
    TDBListDesc::runDestruction();
}

TFieldDescList *TLinkedListDesc::CreateProps()
{
    // The item class given here is what makes the casts to TLinkedPropDesc in FindLinkedProp
    // valid.
    return TLinkedPropDescList::Create(this, TLinkedPropDesc::classInfo());
}

TLinkedPropDescList *TLinkedListDesc::Props() const
{
    return static_cast<TLinkedPropDescList *>(TDataSetDesc::Props());
}

void TLinkedListDesc::ResolveClass(const QString &parentName, const QString &name)
{
    // An empty name leaves the class resolved earlier in place.
    if (name.isEmpty())
        return;
    // An unknown parent is declared first, with no parent of its own, because the class needs it
    // for its declaration.
    ICls *parent = FindScriptClass(parentName);
    if (!parent)
        parent = DeclareScriptClass(nullptr, parentName);
    m_cls = DeclareScriptClass(parent, name);
}

TLinkedPropDesc *TLinkedListDesc::FindLinkedProp(const QString &prefix) const
{
    TFieldDescList *props = TDataSetDesc::Props();
    for (int i = 0; i < props->Count(); ++i) {
        auto *prop = static_cast<TLinkedPropDesc *>(props->Items(i));
        if (prop->Link()->ListDesc() && ChainMatches(prop->Link()->LinkIDChain(), prefix))
            return prop;
    }
    return nullptr;
}

TKIVLookupList *TLinkedListDesc::LookupList(const QString &keyFields)
{
    if (!m_lookupCache)
        m_lookupCache = std::make_unique<TKIVLookupList>(keyFields);
    return m_lookupCache.get();
}

} // namespace kiv
