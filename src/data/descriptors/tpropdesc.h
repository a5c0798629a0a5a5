#pragma once

#include "data/descriptors/tdisplayedfielddesc.h"

#include <cstdint>

namespace kiv {

class TCoItemComponent;
class TComponent;
class TListDesc;
class TPropControl;

// The final property descriptor: how its column is edited and its role in the list.
class TPropDesc : public TDisplayedFieldDesc, public IrPropDesc
{
    KIV_CLASS(TPropDesc, TDisplayedFieldDesc)

public:
    static void describe(ClassBuilder<TPropDesc> &c);

    // The component standing for this property.
    TCoItemComponent *Owner() const { return itemComponentIfAny(); }

    bool CustomField() const { return m_customField; }
    void SetCustomField(bool custom) { m_customField = custom; }
    const QString &EditFormat() const { return m_editFormat; }
    // ";;" stores an empty format and makes the property read-only; any other text is stored
    // and makes it writable.
    void SetEditFormat(const QString &format);
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    std::uint16_t Role() const { return m_role; }
    void SetRole(std::uint16_t role) { m_role = role; }
    // Owned; nil until set.
    TObject *Auxiliary() const { return m_auxiliary.get(); }
    void SetAuxiliary(TObject *object) { m_auxiliary.reset(object); }

    // A property named "-LISTID-" (any case) becomes its list's list-ID property.
    void SetName(const QString &name) override;

    // TKIVPropDesc.
    const ClassInfo *ItemComponentClass() const override;

    QString GetName() override { return TDisplayedFieldDesc::GetName(); }
    QString GetCaption() override { return GetDisplayName(); }
    bool GetSearch() override { return Search(); }
    bool GetHidden() override { return m_hidden; }
    void SetHidden(bool hidden) override { m_hidden = hidden; }
    bool GetSecondFlag() override { return m_secondFlag; }
    void SetSecondFlag(bool value) override { m_secondFlag = value; }
    IrLinkDesc *GetLinkDesc() override { return GetLinkIntf(); }
    // The two texts of the link layer; callers only pass them on.
    QString GetFirstText() override { return ParentFieldName(); }
    QString GetSecondText() override { return PropertyName(); }
    using TDisplayedFieldDesc::GetName;

protected:
    explicit TPropDesc(TCollection *collection)
        : TDisplayedFieldDesc(collection)
    { }

    void runDestruction() override;

private:
    QString m_editFormat;
    OwnedPtr<TObject> m_auxiliary;
    std::uint16_t m_role = 0;
    bool m_customField = true;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_hidden = false;
    bool m_secondFlag = false;
};

class TPropDescList : public TViewedFieldDescList
{
    KIV_CLASS(TPropDescList, TViewedFieldDescList)

public:
    TPropDesc *PropAt(int index) const { return static_cast<TPropDesc *>(Items(index)); }
    TPropDesc *PropByName(const QString &name) const
    {
        return static_cast<TPropDesc *>(TViewedFieldDescList::PropByName(name));
    }
    TPropDesc *AddProp(const QString &name)
    {
        return static_cast<TPropDesc *>(TViewedFieldDescList::AddProp(name));
    }
    // The list's component, whose children the property components are.
    TComponent *GetParentComponent() const override;

protected:
    using TViewedFieldDescList::TViewedFieldDescList;
};

// Through the object's IPropControl; nil when it has none.
TPropDesc *PropDescOf(TObject *object);
TPropControl *PropControlOf(TObject *object);
// The component standing for the property behind the object's IPropControl; nil when none.
TComponent *PropOwnerOf(TObject *object);
// The list whose Props hold the property; nil outside a list.
TListDesc *ListDescOfProp(TPropDesc *prop);

} // namespace kiv
