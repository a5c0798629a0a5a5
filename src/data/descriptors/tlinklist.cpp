#include "data/descriptors/tlinklist.h"

#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlinkedlistdesc.h"
#include "data/descriptors/tlinkedpropdesc.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

bool ChainMatches(const QString &chain, const QString &prefix)
{
    return prefix == QLatin1String("*") || chain.startsWith(prefix);
}

TDataSet *TLinkList::GetLookupDataSet()
{
    if (m_lookupDataSet)
        return m_lookupDataSet.get();
    IrDataSets *factory = RootService<IrDataSets>();
    if (!factory || !m_listDesc)
        return nullptr;
    TDataSet *made = factory->CreateDataSet(dskSPList, m_listDesc, m_listDesc->ItemComponent());
    m_lookupDataSet = made;
    if (made)
        bindToList(made);
    return made;
}

// A data set the factory made bare reads this list: its procedure with the list's own
// parameter text. One the factory bound already is left as it is.
void TLinkList::bindToList(TDataSet *dataSet) const
{
    if (!GetDataSetListID(dataSet).trimmed().isEmpty())
        return;
    // Named as the lookup keeper names its data sets, so that logs tell which list it reads.
    if (dataSet->Name().isEmpty())
        dataSet->SetName(u"LU_"_s + ObjectToStr(m_listDesc));
    SetDataSetListID(dataSet, m_listDesc->GetName());
    if (!m_listDesc->Params().isEmpty())
        SetSelectProcParams(dataSet, m_listDesc->Params());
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
        if (ChainMatches(Link(i)->LinkIDChain(), prefix) && n-- == 0)
            return Link(i)->SourcePropDesc();
    }
    return nullptr;
}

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
