#pragma once

#include "data/tgridsetup.h"
#include "data/tmoveslistdesc.h"
#include "data/tpropdesc.h"

namespace kiv {

// The final list descriptor, as far as its properties and grid set-ups go.
class TListDesc : public TMovesListDesc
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

    TFieldDescList *CreateProps() override;
    TListDescViews *CreateViews() override;

protected:
    explicit TListDesc(TCollection *collection)
        : TMovesListDesc(collection)
    { }

private:
    QString m_customFields;
    int m_parentID = 0;
    WeakRef<TPropDesc> m_listIDProp;
};

} // namespace kiv
