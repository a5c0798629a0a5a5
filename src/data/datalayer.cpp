#include "data/datalayer.h"

#include "data/completeconnectiontext.h"
#include "data/kivdbparams.h"
#include "data/settingsstore.h"
#include "data/tconndesclist.h"
#include "data/tkivaliaslist.h"
#include "data/tkivdatalistdesc.h"
#include "data/tkivdesclist.h"
#include "data/tkivpropdesc.h"
#include "data/tprogressitem.h"
#include "platform/classes/classregistry.h"

namespace kiv {

void RegisterDataClasses()
{
    RegisterClasses({TKIVListDesc::classInfo(), TKIVPropDesc::classInfo()});
}

void DoneDataLayer()
{
    DoneDescLists();
    ClearAliasLists();
    ClearSettingsDataSets();
    ClearCompletedConnectionTexts();
    DoneConnDescList();
    DoneProgressStack();
    SetParamDescriptionHook(nullptr);
}

} // namespace kiv
