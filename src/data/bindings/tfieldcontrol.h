#pragma once

#include "data/bindings/ifieldcontrol.h"
#include "foundation/tobjectcontrol.h"

namespace kiv {

class TField;

// Binds a TField of an open data set to its field descriptor.
class TFieldControl : public TObjectControl, public IFieldControl
{
    KIV_CLASS(TFieldControl, TObjectControl)

public:
    static void describe(ClassBuilder<TFieldControl> &c);

    TField *GetField() override;
    // The field's data set; nil without a field.
    TDataSet *GetDataSet() override;
    // "(Field = nil)" without a field.
    QString GetFieldName() override;
    // Both answer whether the field and its data set are present.
    bool HasField() override { return HasDataSet(); }
    bool HasDataSet() override;
    // A plain field control has no caption of its own.
    QString GetCaption() override { return {}; }
    TFieldControl *GetFieldControl() override { return this; }

    // Another object is assigned to the bound field; without a field nothing happens.
    void Assign(TPersistent *source) override;

protected:
    explicit TFieldControl(TComponent *field)
        : TObjectControl(field)
    { }

    // Copies the field into `dest` (dest's Assign with the field).
    void AssignTo(TPersistent *dest) override;
};

} // namespace kiv
