/*
 * Gathers connection facts in one object made on demand: server activity and kind are asked for at
 * each call, while the two user flags keep what was last set and start as false again in a new
 * object.
 */
#include "data/connections/tkivappdata.h"

#include "data/connections/appservermode.h"
#include "env/databasekind.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

namespace {

TKIVAppData *&appDataInstance()
{
    static TKIVAppData *instance = nullptr;
    return instance;
}

} // namespace

void TKIVAppData::describe(ClassBuilder<TKIVAppData> &c)
{
    c.implements<IXKIVGetAppData>();
}

bool TKIVAppData::GetAppServerActive()
{
    return AppServerActive();
}

IInterface *TKIVAppData::GetAppServerUnknown()
{
    return AppServerAsInterface();
}

int TKIVAppData::GetServerKind()
{
    return static_cast<int>(DatabaseKind().Kind);
}

TKIVAppData *AppData()
{
    // A reference to the static pointer, so the assignment below keeps the new object for later
    // calls.
    TKIVAppData *&instance = appDataInstance();
    if (!instance)
        instance = TKIVAppData::Create();
    return instance;
}

IXKIVGetAppData *GetAppData()
{
    return AppData();
}

void DoneAppData()
{
    FreeAndNil(appDataInstance());
}

} // namespace kiv
