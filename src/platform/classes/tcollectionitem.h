#pragma once

#include "platform/classes/tpersistent.h"

namespace kiv {

class TCollection;

// An item of a collection. Created with its collection (TCollection::Add, ClassInfo::createItem),
// it joins the collection after Init; freed, it leaves it while still whole.
class TCollectionItem : public TPersistent
{
    KIV_CLASS(TCollectionItem, TPersistent)

public:
    TCollection *Collection() const { return m_collection; }
    // Moves the item to another collection (nil: out of any).
    virtual void SetCollection(TCollection *collection);
    int Index() const { return GetIndex(); }
    virtual int GetIndex() const;
    // Moves the item inside its collection; raises EListError for an index out of range.
    virtual void SetIndex(int index);
    int ID() const { return m_id; }
    QString DisplayName() const { return GetDisplayName(); }
    virtual QString GetDisplayName() const;
    virtual void SetDisplayName(const QString &name);

    QString GetNamePath() const override;
    TPersistent *GetOwner() const override;

protected:
    explicit TCollectionItem(TCollection *collection);
    ~TCollectionItem() override;

    void AfterConstruction() override;
    void runDestruction() override;
    // Tells the collection: Update(this), or Update(nil) when all items are concerned; nothing
    // while the collection is inside BeginUpdate.
    virtual void Changed(bool allItems);

private:
    friend class TCollection;

    TCollection *m_collection = nullptr;
    int m_id = 0;
};

} // namespace kiv
