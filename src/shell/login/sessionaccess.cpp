/*
 * Fills the application's access registry from a database list and refills it on request.
 * LoadSessionAccess lets errors through, and RefreshSessionAccess wraps it for callers that must
 * go on with the old records; both find the registry through SessionAccessObjects and do nothing
 * without it.
 */
#include "shell/login/sessionaccess.h"

#include "data/datasets/kivdshelpers.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/tkivaccessobjects.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlog.h"
#include "foundation/kivsys.h"
#include "platform/classes/tobject.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

TKIVAccessObjects *SessionAccessObjects()
{
    IrApp *app = RootService<IrApp>();
    void *found = nullptr;
    if (!app || !IntfSupports(app, IRootApp::iid(), &found) || !found)
        return nullptr;
    return dynamic_cast<TKIVAccessObjects *>(static_cast<IRootApp *>(found)->GetAccessObjects());
}

void LoadSessionAccess(TComponent *owner)
{
    TKIVAccessObjects *registry = SessionAccessObjects();
    if (!registry)
        return;
    const QString list = QString::fromUtf16(kSessionAccessList);
    TKIVDescList *lists = DescLists();
    if (!lists || !lists->FindList(list)) {
        registry->ReplaceRecords({});
        return;
    }
    OwnedPtr<TDataSet> rows {
        CreateProcList(owner, u"SessionAccessQ"_s, list, QString(), QString(), nullptr)};
    if (!rows)
        return;
    rows->SetTag(-1);
    rows->Open();
    // The registry is touched after Open has succeeded, so a query that fails leaves the old
    // records in place.
    LoadAccessRecords(*registry, rows.get());
}

void RefreshSessionAccess(TComponent *owner)
{
    TKIVAccessObjects *registry = SessionAccessObjects();
    TKIVDescList *lists = DescLists();
    // Checked here as well because LoadSessionAccess would answer a missing list by emptying the
    // registry.
    if (!registry || !lists || !lists->FindList(QString::fromUtf16(kSessionAccessList)))
        return;
    try {
        LoadSessionAccess(owner);
    } catch (const Exception &e) {
        WriteLogText(e.message(), u"Права доступа сеанса не прочитаны заново"_s);
    }
}

} // namespace kiv
