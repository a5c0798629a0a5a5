#pragma once

#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tmoveslistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tkiventrydesc.h"
#include "data/registry/tkivusersetupobjects.h"

#include <array>

namespace kiv {

// The final list descriptor: its properties, grid set-ups, command entries and set-up objects.
class TListDesc : public TMovesListDesc, public IrListDesc, public IListDesc
{
    KIV_CLASS(TListDesc, TMovesListDesc)

public:
    static constexpr int SumTitleParentID = 777;

    static void describe(ClassBuilder<TListDesc> &c);

    // ";"-separated names of the properties that are custom fields.
    const QString &CustomFields() const { return m_customFields; }
    void SetCustomFields(const QString &names) { m_customFields = names; }
    int ParentID() const { return m_parentID; }
    void SetParentID(int id) { m_parentID = id; }
    bool HasSumTitle() const { return m_parentID == SumTitleParentID; }
    TPropDescList *Props() const { return static_cast<TPropDescList *>(TDataSetDesc::Props()); }
    TGridSetups *Views() const { return static_cast<TGridSetups *>(TMovesListDesc::Views()); }
    // The property holding the row's list name ("ROOTID"); nil when the list has none.
    TPropDesc *RootPropDesc() const;
    // The property named "-LISTID-"; nil when none, or once it is freed.
    TPropDesc *ListIDProp() const { return m_listIDProp.get(); }
    void SetListIDProp(TPropDesc *prop) { m_listIDProp = prop; }

    // The component name read from the metadata began with a blank.
    bool IsTemplate() const { return m_isTemplate; }
    void SetIsTemplate(bool isTemplate) { m_isTemplate = isTemplate; }
    // Owned; holds the entry key.
    TKIVEntryDesc *EntryDesc() const { return m_entryDesc.get(); }
    int ListAttribute() const { return m_attribute; }
    void SetListAttribute(int value) { m_attribute = value; }
    // Owned unless shared with another list (ShareSetupObjects).
    TKIVUserSetupObjects *SetupObjects() const
    {
        return m_sharesSetupObjects ? m_sharedSetupObjects.get() : m_setupObjects.get();
    }
    // Uses the other list's set-up objects, which this list then does not free.
    void ShareSetupObjects(TListDesc *other);
    // Nil until a user sets them; owned.
    TObject *Auxiliary(int index) const { return m_auxiliary.at(index).get(); }
    void SetAuxiliary(int index, TObject *object) { m_auxiliary.at(index).reset(object); }
    int Marker() const { return m_marker; }
    void SetMarker(int value) { m_marker = value; }
    // The stored grid set-ups were read into the views (once per list).
    bool GridSetupsLoaded() const { return m_gridSetupsLoaded; }
    void SetGridSetupsLoaded(bool loaded) { m_gridSetupsLoaded = loaded; }

    // Pads the display labels with line breaks so that the title rows of a grid line up.
    void BalanceTitleLines();

    TFieldDescList *CreateProps() override;
    TListDescViews *CreateViews() override;
    // The list controls that bind this list to data sets.
    TObjectControls *CreateObjectControls() override;
    // TKIVListDesc.
    const ClassInfo *ItemComponentClass() const override;

    QString GetKey() override { return m_entryDesc->Key(); }
    int GetListAttribute() override { return m_attribute; }
    int GetPropCount() override { return Props()->Count(); }
    IrPropDesc *GetPropDesc(int index) override;
    QString GetListID() override { return GetName(); }
    // The caption, else the name.
    QString GetCaption() override { return GetDisplayName(); }
    bool HasOwnCaption() override;
    QString GetParams() override { return Params(); }
    TPropDescList *GetProps() override { return Props(); }
    TListDesc *GetListDescObject() override { return this; }

protected:
    explicit TListDesc(TCollection *collection)
        : TMovesListDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    QString m_customFields;
    int m_parentID = 0;
    bool m_isTemplate = false;
    WeakRef<TPropDesc> m_listIDProp;
    OwnedPtr<TKIVEntryDesc> m_entryDesc;
    int m_attribute = 0;
    OwnedPtr<TKIVUserSetupObjects> m_setupObjects;
    // Held weakly: the list that shares them may go first.
    WeakRef<TKIVUserSetupObjects> m_sharedSetupObjects;
    int m_marker = -1;
    std::array<OwnedPtr<TObject>, 2> m_auxiliary;
    bool m_sharesSetupObjects = false;
    bool m_gridSetupsLoaded = false;
};

// The list behind the object's IListDesc; nil when it offers none.
TListDesc *ListDescOf(TObject *object);

} // namespace kiv
