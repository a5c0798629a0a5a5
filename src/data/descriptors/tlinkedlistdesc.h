#pragma once

#include "data/datasets/tkivlookuplist.h"
#include "data/descriptors/tdblistdesc.h"
#include "data/descriptors/tlinklist.h"
#include "env/kivclsintf.h"

#include <memory>

namespace kiv {

class TLinkedPropDescList;

// A list with its script class, the links that point at it and its lookup cache.
class TLinkedListDesc : public TDBListDesc
{
    KIV_CLASS(TLinkedListDesc, TDBListDesc)

public:
    static void describe(ClassBuilder<TLinkedListDesc> &c);

    // Not owned: the script host keeps its classes.
    ICls *Cls() const { return m_cls; }
    const QString &ClsName() const { return m_clsName; }
    void SetClsName(const QString &name) { m_clsName = name; }
    const QString &ClsParentName() const { return m_clsParentName; }
    void SetClsParentName(const QString &name) { m_clsParentName = name; }
    TLinkList *Links() const { return m_links.get(); }
    // Nil until the first LookupList.
    TKIVLookupList *LookupCache() const { return m_lookupCache.get(); }
    TLinkedPropDescList *Props() const;

    // Only for a name: the class declared under the parent (itself declared when unknown).
    void ResolveClass(const QString &parentName, const QString &name);
    // The first property whose link has a target and whose chain starts with the prefix.
    TLinkedPropDesc *FindLinkedProp(const QString &prefix) const;
    virtual bool CachesLookups() const { return false; }
    // Made with the key fields of the first call.
    TKIVLookupList *LookupList(const QString &keyFields);

    TFieldDescList *CreateProps() override;

protected:
    explicit TLinkedListDesc(TCollection *collection)
        : TDBListDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    ICls *m_cls = nullptr;
    QString m_clsName;
    QString m_clsParentName;
    OwnedPtr<TLinkList> m_links;
    std::unique_ptr<TKIVLookupList> m_lookupCache;
};

} // namespace kiv
