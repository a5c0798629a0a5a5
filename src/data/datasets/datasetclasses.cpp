#include "data/datasetclasses.h"

#include "data/appservermode.h"
#include "data/tkivzeosselectproc.h"
#include "data/tkivzeossplist.h"
#include "data/tkivzeostlocation.h"

namespace kiv {

const ClassInfo *DirectDataSetClass(TDataSetKind kind)
{
    switch (kind) {
    case dskTable:
    case dskLocation:
        return TKIVZeosTLocation::classInfo();
    case dskQLocation:
        return TKIVZeosQLocation::classInfo();
    case dskSelectProc:
        return TKIVZeosSelectProc::classInfo();
    case dskList:
    case dskSPList:
        return TKIVZeosSPList::classInfo();
    }
    return nullptr;
}

const ClassInfo *DataSetClassOf(TDataSetKind kind)
{
    return AppServerActive() ? nullptr : DirectDataSetClass(kind);
}

} // namespace kiv
