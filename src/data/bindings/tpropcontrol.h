#pragma once

#include "data/bindings/ipropcontrol.h"
#include "data/bindings/tfieldcontrol.h"
#include "platform/classes/weakref.h"

#include <vector>

namespace kiv {

class TCollectionItem;
class TPropDesc;

// Binds one field of a list data set to its property and links fields to each other: a control
// whose source is another copies that one's field value when it changes. References to other
// controls are weak, so any of them may be freed first.
class TPropControl : public TFieldControl, public IrPropControl
{
    KIV_CLASS(TPropControl, TFieldControl)

public:
    static void describe(ClassBuilder<TPropControl> &c);

    // Nil when unbound.
    TPropDesc *PropDesc() const;
    // The property has a component (it belongs to a list).
    bool HasOwnerDesc() const;
    // The property's display name; without one the field's label; without a field
    // "(Field = nil)".
    QString Caption();
    QString ParentFieldName() const;
    bool Search() const;
    // The property's width in that view when above 0, else the field's.
    int DisplayWidthIn(TCollectionItem *view);
    // Without a property the field's Visible.
    bool PropertyVisibleIn(TCollectionItem *view);
    bool VisibleIn(TCollectionItem *view);

    TPropControl *ParentControl() const { return m_parent.get(); }
    void SetParentControl(TPropControl *control) { m_parent = control; }
    TPropControl *SourceControl() const { return m_source.get(); }
    // Registers this control among the source's dependants.
    void SetSourceControl(TPropControl *control);
    // The dependants still alive, in registration order.
    std::vector<TPropControl *> DependentControls() const;

    // Only a TPropDesc binds; anything else unbinds.
    void SetDesc(TObjectDesc *desc) override;

    // IrFieldControl and IrPropControl.
    QString GetCaption() override { return Caption(); }
    QString GetParentFieldName() override { return ParentFieldName(); }
    IrPropDesc *GetPropDesc() override;
    bool GetSearch() override { return Search(); }
    IrFieldDesc *GetFieldDesc() override;
    bool BelongsToList() override { return HasOwnerDesc(); }
    int GetDisplayWidth(TCollectionItem *view) override { return DisplayWidthIn(view); }
    TObject *GetControl() override { return this; }
    TObject *GetPropDescObject() override;
    bool GetPropertyVisible(TCollectionItem *view) override { return PropertyVisibleIn(view); }
    bool GetVisible(TCollectionItem *view) override { return VisibleIn(view); }

    // IPropControl is answered by a companion: its GetPropDesc answers any bound property, where
    // IrPropControl's answers only one that belongs to a list.
    HRESULT QueryInterface(const InterfaceId &id, void **object) override;

protected:
    explicit TPropControl(TComponent *field);

private:
    class Companion final : public IPropControl
    {
    public:
        explicit Companion(TPropControl *control)
            : m_control(control)
        { }
        HRESULT QueryInterface(const InterfaceId &id, void **object) override
        {
            return m_control->QueryInterface(id, object);
        }
        TPropControl *GetPropControl() override { return m_control; }
        TPropDesc *GetPropDesc() override { return m_control->PropDesc(); }

    private:
        TPropControl *m_control;
    };

    Companion m_companion {this};
    WeakRef<TPropControl> m_parent;
    WeakRef<TPropControl> m_source;
    std::vector<WeakRef<TPropControl>> m_dependants;
};

} // namespace kiv
