/*
 * Registers the data layer's component classes and, at shut-down, clears its process-wide lists,
 * caches and modes in one fixed sequence.
 */
#include "data/datalayer.h"

#include "data/connections/appservermode.h"
#include "data/connections/completeconnectiontext.h"
#include "data/connections/getconnection.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliasestable.h"
#include "data/connections/tkivaliaslist.h"
#include "data/connections/tkivappdata.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivlookup.h"
#include "data/datasets/tkivzeosqlocation.h"
#include "data/datasets/tkivzeostlocation.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/registry/tkivpropdesc.h"
#include "data/services/settingsstore.h"
#include "data/services/tprogressitem.h"
#include "platform/classes/classregistry.h"

namespace kiv {

void RegisterDataClasses()
{
    RegisterClasses(
        {TKIVListDesc::classInfo(), TKIVPropDesc::classInfo(), TKIVZeosQLocation::classInfo(),
            TKIVZeosTLocation::classInfo(), TKIVLookupZeos::classInfo()});
}

void DoneDataLayer()
{
    // The order counts when adding a step: the list registry goes first, and the cached
    // connections are dropped before the connection descriptor list.
    DoneDescLists();
    ClearAliasLists();
    ClearSettingsDataSets();
    ClearCompletedConnectionTexts();
    ClearConnectionCache();
    DoneAppData();
    ResetAppServerMode();
    ResetAliasesTableLoaded();
    DoneConnDescList();
    DoneProgressStack();
    // A null hook puts ParamDescriptionHook back to its initial state; it answers null until a
    // hook is installed again.
    SetParamDescriptionHook(nullptr);
}

} // namespace kiv
