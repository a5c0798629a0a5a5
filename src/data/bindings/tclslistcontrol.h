#pragma once

#include "data/bindings/tkivlocationcontrol.h"
#include "platform/classes/weakref.h"

#include <vector>

namespace kiv {

class IDescListRef;
class TLinkDesc;
class TKIVDescList;
class TListDesc;
class TPropControl;
class TPropDesc;

// Binds a data set to one list of the registry "Lists" and prepares the data set's fields from
// the list's properties: calculated and lookup fields, labels, widths, order and formats, and
// one property control per field.
class TClsListControl : public TKIVLocationControl
{
    KIV_CLASS(TClsListControl, TKIVLocationControl)

public:
    static void describe(ClassBuilder<TClsListControl> &c);

    bool AssignTitles() const { return m_assignTitles; }
    void SetAssignTitles(bool assign) { m_assignTitles = assign; }
    bool SubList() const { return m_subList; }
    void SetSubList(bool subList) { m_subList = subList; }
    // The bound list's name; " " when none is bound.
    QString ListID() const;
    // The bound list's ListKey; 0 when none is bound.
    int ListKey() const;
    // The bound list's caption; " " when none is bound.
    QString GetListName() const override;
    // The field "-LISTID-" found when the fields were bound; its value names each row's list.
    virtual TField *SubListField() const;

    // Nil when no list is bound.
    TListDesc *ListDesc() const;
    // The registry of the data set's owner when it offers one, else the program's.
    TKIVDescList *Registry() const;

    // A list name in any letter case; unknown names unbind.
    void SetDescByName(const QString &name) override;
    // The first list of the registry with that ListKey; none unbinds.
    void SetDescByIndex(int key) override;
    // A list or its component binds it; a string field binds by its trimmed text, an integer
    // field by ListKey, any other field unbinds; other objects change nothing.
    void SetDescObject(TObject *object) override;

    void DataEvent(TDataEvent event, std::intptr_t info) override;

    // Called while the data set prepares its fields; answers how many it made.
    int CreateCustomFields();
    // Opens the lookup data sets the lookup fields of CreateCustomFields will read. Called before
    // the data set's own statement runs: its rows arrive while the fields are made, and a lookup
    // data set on the same connection cannot be read in the middle of them.
    void OpenLookupDataSets();
    void ApplyPropsToFields();
    void BindPropControls();
    // The field's property control, made for this control when the field has none; nil for nil.
    TPropControl *PropControlOfField(TField *field);
    // How many made property controls this control keeps track of (to free them with it).
    std::size_t TrackedPropControlCount() const { return m_propControls.size(); }

protected:
    explicit TClsListControl(TComponent *dataSet);

    void runDestruction() override;
    // The layout-change event the data set's links see after the fields were prepared.
    void notifyLayoutChange();

private:
    bool createCalculatedField(TPropDesc *prop);
    bool createLookupField(TPropDesc *prop);
    // A hidden lookup data set, or the lookup data set of the bound list itself.
    bool isLookupDataSet() const;
    // For a property without a field type whose SelfFieldName is key "." result: the link of the
    // key's property when it has a target list; nil otherwise.
    TLinkDesc *lookupLinkOf(TPropDesc *prop, QString &keyName, QString &resultName) const;
    // The link's list names no database object to read: told once for the property.
    bool linksNowhere(TPropDesc *prop, TLinkDesc *link, const QString &keyName);
    void applyPropToField(TField *field, TPropDesc *prop);
    void bindPropControl(TField *field);

    bool m_assignTitles = true;
    bool m_subList = false;
    WeakRef<TField> m_subListField;
    // The owner's registry reference, held weakly: the form that offered it may go first.
    WeakObjectRef m_registryRefObject;
    IDescListRef *m_registryRef = nullptr;
    // The property controls this control made; freed with it. Those freed with their fields
    // are dropped when the next is made, as every reopening makes the fields again.
    std::vector<WeakRef<TPropControl>> m_propControls;
};

// Whether the data set is a hidden lookup data set (IHidenDataSet).
bool IsHiddenLookupDataSet(TDataSet *dataSet);

} // namespace kiv
