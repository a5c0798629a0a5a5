/*
 * Ties the insert, delete and edit buttons to the permissions of the data source: the button check
 * asks the matching permission method, which passes the current source to a shared helper. Other
 * buttons keep the base rule.
 */
#include "controls/kivdbnavigator.h"

#include "platform/classes/classbuilder.h"

namespace kiv {

void TKIVDBNavigator::describe(ClassBuilder<TKIVDBNavigator> &c)
{
    c.implements<IDataActions>();
}

bool TKIVDBNavigator::CanDelete()
{
    return DataSourceCanDelete(DataSource());
}

bool TKIVDBNavigator::CanEdit()
{
    return DataSourceCanEdit(DataSource());
}

bool TKIVDBNavigator::CanInsert()
{
    return DataSourceCanInsert(DataSource());
}

bool TKIVDBNavigator::ButtonAllowed(TNavigateBtn button)
{
    switch (button) {
    case nbInsert:
        return CanInsert();
    case nbDelete:
        return CanDelete();
    case nbEdit:
        return CanEdit();
    default:
        return TDBNavigator::ButtonAllowed(button);
    }
}

} // namespace kiv
