#include "data/datalayer.h"

#include "data/appservermode.h"
#include "data/completeconnectiontext.h"
#include "data/getconnection.h"
#include "data/settingsstore.h"
#include "data/tconndesclist.h"
#include "data/tkivaliaslist.h"
#include "data/tkivappdata.h"
#include "data/tkivdatalistdesc.h"
#include "data/tkivdesclist.h"
#include "data/tkivpropdesc.h"
#include "data/tkivzeosqlocation.h"
#include "data/tkivzeostlocation.h"
#include "data/tprogressitem.h"
#include "platform/classes/classregistry.h"

namespace kiv {

void RegisterDataClasses()
{
    RegisterClasses({TKIVListDesc::classInfo(), TKIVPropDesc::classInfo(),
        TKIVZeosQLocation::classInfo(), TKIVZeosTLocation::classInfo()});
}

void DoneDataLayer()
{
    DoneDescLists();
    ClearAliasLists();
    ClearSettingsDataSets();
    ClearCompletedConnectionTexts();
    ClearConnectionCache();
    DoneAppData();
    ResetAppServerMode();
    DoneConnDescList();
    DoneProgressStack();
}

} // namespace kiv
