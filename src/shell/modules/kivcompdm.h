#pragma once

#include "shell/modules/kivobjdm.h"

namespace kiv {

// The object data module of an object's components: a detail list under the object table of the
// last root's object data module.
class TCompDM : public TObjDM
{
    KIV_CLASS(TCompDM, TObjDM)

public:
    static void describe(ClassBuilder<TCompDM> &c);

    // Kept for the stored forms and scripts that set them; the module itself does not read them.
    bool RefreshTree = false;
    bool NoRefreshTree = false;

    void ObjTableBeforeInsert(TDataSet *dataSet);

protected:
    using TObjDM::TObjDM;

    void Init() override;
};

// The text the components' module reads into itself after it is made: its object table lists the
// elements.
QString CompDMComponentText(const QString &moduleName);

} // namespace kiv
