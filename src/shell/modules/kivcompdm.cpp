#include "shell/modules/kivcompdm.h"

#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/rtti.h"
#include "platform/classes/supports.h"
#include "platform/core/streamstring.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The object data source of the application's last root; nil without one. The root's own object
// module is taken, by name or, renamed as a second module of the name is ("ObjDM_1"), by its
// class: the global "ObjDM" would be another window's.
TDataSource *lastRootObjects()
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    auto *roots = app ? Supports<IrAppRoots>(static_cast<IInterface *>(app)) : nullptr;
    auto *root = roots ? dynamic_cast<TComponent *>(roots->GetLastRoot()) : nullptr;
    if (!root)
        return nullptr;
    TComponent *module = root->FindComponent(u"ObjDM"_s);
    for (int i = 0; !module && i < root->ComponentCount(); ++i)
        if (root->Components(i)->ClassType() == TObjDM::classInfo())
            module = root->Components(i);
    TComponent *found
        = module ? module->FindComponent(u"ObjDS"_s) : FindComponentByPath(root, u"ObjDM.ObjDS"_s);
    return dynamic_cast<TDataSource *>(found);
}

} // namespace

QString CompDMComponentText(const QString &moduleName)
{
    return u"inherited "_s + moduleName + u": TComponent"_s + u"  inherited ObjTable: TDataSet"_s
        + u"  ListID = #1092#1087'_'#1101#1083#1077#1084#1077#1085#1090#1099"_s + u"  end end"_s;
}

void TCompDM::describe(ClassBuilder<TCompDM> &c)
{
    c.prop(u"RefreshTree"_s, &TCompDM::RefreshTree);
    c.prop(u"NoRefreshTree"_s, &TCompDM::NoRefreshTree);
    c.method<&TCompDM::ObjTableBeforeInsert>(u"ObjTableBeforeInsert"_s);
}

void TCompDM::Init()
{
    inherited::Init();
    TDataSet *table = ObjTable();
    if (!table)
        return;
    if (TDataSource *master = lastRootObjects())
        SetMasterSource(table, master, MasterFields::Keep);
    SetDataSetListID(table, u"фп_компоненты"_s);
    SetSelectProcParams(table, u":ID, NULL, :FILTER, :ORDER"_s);
    if (IsPublishedProp(table, u"UniqueKeyFields"_s))
        SetStrProp(table, u"UniqueKeyFields"_s, u"ID"_s);
    // A change of the current component rebuilds as a scroll of the object table does.
    table->AfterPost = table->AfterOpen;
    table->AfterDelete = table->AfterOpen;
    table->BeforeInsert = TDataSetNotifyEvent(MakeMethod<&TCompDM::ObjTableBeforeInsert>(this));
    TStringStream text(CompDMComponentText(Name()));
    ReadComponent(&text, this);
}

void TCompDM::ObjTableBeforeInsert(TDataSet *dataSet)
{
    TDataSource *source = dataSet ? dataSet->DataSource() : nullptr;
    TDataSet *master = source ? source->DataSet() : nullptr;
    // A component belongs to a parent the server already has.
    if (master && master->State() == dsInsert)
        master->Post();
}

} // namespace kiv
