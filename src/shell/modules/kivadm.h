#pragma once

#include "env/kivenvintf.h"
#include "shell/modules/kivdm.h"

#include <memory>

namespace kiv {

class IXKIVRefs;
class TActionList;

// A data module whose action list shows in the host window's action bar, and which runs an
// object's script by asking its components in creation order.
class TActionDM : public TKIVDataModule, public IrRunner
{
    KIV_CLASS(TActionDM, TKIVDataModule)

public:
    static void describe(ClassBuilder<TActionDM> &c);

    // Asks each owned component that is a runner, in creation order, and stops at the first
    // that assigns a result; a runner's exception goes on to the caller.
    void RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
        const QString &listIds, TField *field) override;

    IXKIVRefs *Refs() const { return m_refs.get(); }

    TActionList *ActionList = nullptr;

protected:
    using TKIVDataModule::TKIVDataModule;
    ~TActionDM() override;

    void Init() override;
    void Loaded() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    std::shared_ptr<IXKIVRefs> m_refs;
};

} // namespace kiv
