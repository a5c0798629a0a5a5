#pragma once

#include "data/bindings/tclslistcontrol.h"
#include "data/descriptors/tkivlinkbase.h"
#include "platform/classes/event.h"

namespace kiv {

class TLinkedListDesc;
class TLinkedPropDesc;

// A list control that follows a link: the current row (or the master's list) selects the linked
// list, and a link property of that list names the list this control binds. It also fills the
// defaults of new records from the list's properties.
class TDBListControl : public TClsListControl
{
    KIV_CLASS(TDBListControl, TClsListControl)

public:
    static void describe(ClassBuilder<TDBListControl> &c);

    // OnGetLinkBase runs first, so that its handler may change the answer.
    TKIVLinkBase LinkBase();
    void SetLinkBase(TKIVLinkBase base) { m_linkBase = base; }
    const QString &LinkID() const { return m_linkID; }
    // Trimmed; a change tells the data set (dePropertyChange with this control).
    void SetLinkID(const QString &id);
    const QString &LinkIDTail() const { return m_linkIDTail; }
    void SetLinkIDTail(const QString &tail);
    // The argument of the data set's last scroll event.
    int ScrollDistance() const { return m_scrollDistance; }

    TNotifyEvent OnGetLinkBase;

    // From another list control only AssignTitles.
    void Assign(TPersistent *source) override;
    // The list the link base selects (remembered for the next call); nil for the other bases.
    TLinkedListDesc *LinkedList();
    // The link property that selects the bound list for LinkID plus the tail.
    TLinkedPropDesc *LinkPropByTail(const QString &tail);
    // Rebuilds LinkIDTail from the row's values along the link chain and answers its property.
    TLinkedPropDesc *LinkPropByChain();
    // Answers whether the bound list changed.
    bool UpdateLinkedList();

    void DataEvent(TDataEvent event, std::intptr_t info) override;

    // "*": the list field and every null field; else the named properties' fields.
    void AssignDefaults(const QString &names) override;
    virtual void AssignDefaultValue(TField *field, TPropDesc *prop);
    virtual void AssignDefaultKeyword(TField *field, const QString &keyword);

protected:
    explicit TDBListControl(TComponent *dataSet)
        : TClsListControl(dataSet)
    { }

    // The list the source link starts from; a TListControl chooses one first.
    virtual TListDesc *ListForSourceLink() { return ListDesc(); }
    // The list bound to the list control of the data set's master; nil when none.
    TListDesc *MasterList() const;

private:
    bool acceptable(TLinkedPropDesc *prop) const;
    // No link base, no handler to choose one, no sub-list field: no linked list to follow.
    bool nothingToFollow() const;
    TLinkedPropDesc *sourceLinkProp();
    void fillKeyFromCounter(TField *field, int counterId);
    void assignDateKeyword(TField *field, const QString &keyword);

    TKIVLinkBase m_linkBase = lbNone;
    QString m_linkID;
    QString m_linkIDTail;
    WeakRef<TLinkedListDesc> m_linkedList;
    int m_scrollDistance = 0;
};

} // namespace kiv
