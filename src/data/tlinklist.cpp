/*
 * Collects linked properties, finds them by the start of their link chain and creates a lookup
 * data set on demand.
 */
#include "data/tlinklist.h"

#include "data/tlinkedlistdesc.h"
#include "data/tlinkedpropdesc.h"
#include "env/trootenv.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/db/tdataset.h"

namespace kiv {

bool ChainMatches(const QString &chain, const QString &prefix)
{
    // An empty prefix matches every chain too, as each string starts with it.
    return prefix == QLatin1String("*") || chain.startsWith(prefix);
}

// While the environment, factory or descriptor is absent the answer is null, and the next call
// tries again.
TDataSet *TLinkList::GetLookupDataSet()
{
    if (m_lookupDataSet)
        return m_lookupDataSet.get();
    TRootEnv *env = RootEnv();
    IrDataSets *factory = env ? env->service<IrDataSets>() : nullptr;
    if (factory && m_listDesc)
        m_lookupDataSet
            = factory->CreateDataSet(dskSPList, m_listDesc, m_listDesc->ItemComponent());
    return m_lookupDataSet.get();
}

int TLinkList::LinkedPropCount(const QString &prefix) const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += ChainMatches(Link(i)->LinkIDChain(), prefix) ? 1 : 0;
    return count;
}

TLinkedPropDesc *TLinkList::LinkedPropAt(const QString &prefix, int n) const
{
    for (int i = 0; i < Count() && n >= 0; ++i) {
        // The count n falls only on a match, so with n = 1 the first match is passed over and the
        // second returned.
        if (ChainMatches(Link(i)->LinkIDChain(), prefix) && n-- == 0)
            return Link(i)->SourcePropDesc();
    }
    return nullptr;
}

// Links are detached from the end, so the base's destruction finds none left in the collection.
void TLinkList::runDestruction()
{
    if (TDataSet *lookup = m_lookupDataSet.get())
        lookup->Free();
    // The links belong to their properties: they only leave.
    while (Count() > 0)
        Link(Count() - 1)->SetCollection(nullptr);
    TCoCollection::runDestruction();
}

} // namespace kiv
