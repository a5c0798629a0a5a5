#pragma once

#include "foundation/kivdbintf.h"
#include "platform/dbcontrols/tdbnavigator.h"

namespace kiv {

// A navigator whose insert, delete and edit buttons obey the data source's permissions.
class TKIVDBNavigator : public TDBNavigator, public IDataActions
{
    KIV_CLASS(TKIVDBNavigator, TDBNavigator)

public:
    static void describe(ClassBuilder<TKIVDBNavigator> &c);

    bool CanDelete() override;
    bool CanEdit() override;
    bool CanInsert() override;

protected:
    using TDBNavigator::TDBNavigator;
    bool ButtonAllowed(TNavigateBtn button) override;
};

} // namespace kiv
