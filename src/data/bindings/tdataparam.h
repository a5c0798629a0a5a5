#pragma once

#include "foundation/kivdbintf.h"
#include "platform/classes/tcollectionitem.h"
#include "platform/classes/tinterfacedobject.h"
#include "platform/classes/weakref.h"

namespace kiv {

class TDBControl;

// One parameter of a data set as IrDataItem: every operation goes to the control's operation for
// the parameter item. A counted object; it holds the control and the item weakly, and raises when
// either is gone.
class TDataParam : public TInterfacedObject, public IrDataItem
{
    KIV_CLASS(TDataParam, TInterfacedObject)

public:
    static void describe(ClassBuilder<TDataParam> &c);

    TCollectionItem *Item() const { return m_item.get(); }
    TDBControl *Control() const { return m_control.get(); }

    TFieldType GetDataType() override;
    Variant GetValue() override;
    void SetDataType(TFieldType type) override;
    // The control's ParamsModified becomes true.
    void SetValue(const Variant &value) override;
    int GetIndex() override;
    QString GetName() override;
    TParamType GetParamType() override;
    void LoadFromStream(TStream *stream) override;
    // Moves the parameter in its collection.
    void SetIndex(int index) override;
    void SetName(const QString &name) override;
    void SetParamType(TParamType type) override;

protected:
    TDataParam(TDBControl *control, TCollectionItem *item);

private:
    TDBControl *control() const;
    TCollectionItem *item() const;

    WeakRef<TDBControl> m_control;
    WeakRef<TCollectionItem> m_item;
};

} // namespace kiv
