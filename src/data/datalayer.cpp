#include "data/datalayer.h"

#include "data/completeconnectiontext.h"
#include "data/settingsstore.h"
#include "data/tconndesclist.h"
#include "data/tkivaliaslist.h"
#include "data/tkivdesclist.h"
#include "data/tprogressitem.h"

namespace kiv {

void DoneDataLayer()
{
    DoneDescLists();
    ClearAliasLists();
    ClearSettingsDataSets();
    ClearCompletedConnectionTexts();
    DoneConnDescList();
    DoneProgressStack();
}

} // namespace kiv
