/*
 * Maps a data-set kind to the class that implements it, or to nullptr while application-server
 * mode is active.
 */
#include "data/datasets/datasetclasses.h"

#include "data/connections/appservermode.h"
#include "data/datasets/tkivzeosselectproc.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/datasets/tkivzeostlocation.h"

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
    // Reached for a value outside the cases above, so callers must be ready for nullptr in direct
    // mode too.
    return nullptr;
}

const ClassInfo *DataSetClassOf(TDataSetKind kind)
{
    return AppServerActive() ? nullptr : DirectDataSetClass(kind);
}

} // namespace kiv
