/*
 * Builds three linked data sets for an object's access rights when the module is initialised. They
 * form a chain: the object module's source drives the users, the users' source drives one user's
 * operations, and the operations' source drives the detail of the current operation. The module
 * keeps plain pointers to the data sets and sources, and Notification clears each one when its
 * component is removed.
 */
#include "shell/modules/kivaccessdm.h"

#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classregistry.h"
#include "platform/core/variant.h"
#include "platform/db/tdataset.h"
#include "shell/frames/kivgridfr.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TCompAccessDM::describe(ClassBuilder<TCompAccessDM> &c)
{
    c.field(u"UserDS"_s, &TCompAccessDM::UserDS);
    c.field(u"OperDS"_s, &TCompAccessDM::OperDS);
    c.field(u"OneOperDS"_s, &TCompAccessDM::OneOperDS);
    c.prop(u"UserTable"_s, &TCompAccessDM::UserTable);
    c.prop(u"OperTable"_s, &TCompAccessDM::OperTable);
    c.prop(u"OneOperTable"_s, &TCompAccessDM::OneOperTable);
    c.method<&TCompAccessDM::OperIAExecute>(u"OperIAExecute"_s);
    c.method<&TCompAccessDM::OperEAExecute>(u"OperEAExecute"_s);
    c.method<&TCompAccessDM::OperDAExecute>(u"OperDAExecute"_s);
}

void TCompAccessDM::Init()
{
    inherited::Init();
    // At design time no data sets are made, so the getters return nil.
    if (ComponentState().contains(csDesigning))
        return;
    const auto make = [this](TDataSource *source, const QString &name, const QString &list,
                          const QString &params, const QString &keys, TDataSource *master) {
        // Without its source a list is not created. FreeNotification asks for the removal notice
        // that lets Notification drop the pointer in time.
        TDataSet *dataSet
            = source ? CreateProcListFor(source, name, list, params, keys, master) : nullptr;
        if (dataSet) {
            dataSet->SetTag(-1);
            dataSet->FreeNotification(this);
        }
        return dataSet;
    };
    m_userTable = make(UserDS, u"UserTable"_s, u"доступ_пользователи"_s, u":ID, :FILTER, :ORDER"_s,
        u"UID"_s, LastRootModuleSource(u"ObjDM"_s));
    m_operTable = make(OperDS, u"OperTable"_s, u"доступ_операции_н"_s,
        u":ID, :UID, -1, :FILTER,1"_s, u"TYPEID"_s, UserDS);
    m_oneOperTable = make(OneOperDS, u"OneOperTable"_s, u"доступ_операция"_s,
        u":PARENTID, :TYPEID, :FILTER, :ORDER"_s, u"PARENTID;TYPEID;SENDER"_s, OperDS);
    if (m_operTable)
        SetParamValue(m_operTable, u"UID"_s, kNoUser, ftInteger);
}

void TCompAccessDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Comparing addresses is enough, as nothing of the departing component is read.
    for (TDataSet **dataSet : {&m_userTable, &m_operTable, &m_oneOperTable})
        if (component == *dataSet)
            *dataSet = nullptr;
    for (TKIVDataSource **source : {&UserDS, &OperDS, &OneOperDS})
        if (component == *source)
            *source = nullptr;
}

void TCompAccessDM::OperIAExecute(TObject *) { }

void TCompAccessDM::OperEAExecute(TObject *) { }

void TCompAccessDM::OperDAExecute(TObject *) { }

} // namespace kiv
