#pragma once

#include "foundation/tfaststringlist.h"
#include "foundation/tobjectcontrol.h"
#include "platform/db/dbtypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace kiv {

class TDataSet;
class TFieldControl;

// Binds a data set to its descriptor and keeps the field controls of its fields by field name.
class TDataSetControl : public TObjectControl
{
    KIV_CLASS(TDataSetControl, TObjectControl)

public:
    static void describe(ClassBuilder<TDataSetControl> &c);

    TDataSet *GetDataSet() const;
    bool HasDataSet() const { return GetDataSet() != nullptr; }
    // The data set is present and open.
    bool GetActive() const;

    // What the bound data set hears of its own events; nothing here.
    virtual void DataEvent(TDataEvent event, std::intptr_t info);

    // Field name -> TFieldControl.
    TFastStringList *FieldControls() const { return m_fieldControls.get(); }
    // Files the control under its field's name; when the field goes, so does the control.
    void AddFieldControl(TFieldControl *control);
    TFieldControl *FindFieldControl(const QString &name) const;
    // Raises "<class>.ItemByName('<name>') = nil" when there is none.
    TFieldControl *FieldControlByName(const QString &name) const;

    void Notification(TComponent *component, TOperation operation) override;

protected:
    explicit TDataSetControl(TComponent *dataSet);

    void runDestruction() override;

private:
    void forget(TFieldControl *control);

    std::unique_ptr<TFastStringList> m_fieldControls;
    // Every control filed, by its field: the one to free when that field goes, even when a later
    // control took over the field's name.
    std::unordered_map<const TComponent *, TFieldControl *> m_controlOfField;
};

} // namespace kiv
