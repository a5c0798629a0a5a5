#pragma once

#include "foundation/tcocollectionitem.h"

namespace kiv {

class TFastStringList;
class TNamedSubCollection;

// A collection item with a name, filed in its collection's name index (see TNamedSubCollection).
class TNamedCollectionItem : public TCoCollectionItem
{
    KIV_CLASS(TNamedCollectionItem, TCoCollectionItem)

public:
    static void describe(ClassBuilder<TNamedCollectionItem> &c);

    const QString &GetName() const { return m_name; }
    // UpdateName; when that touched the index, the collection hears that this item changed.
    virtual void SetName(const QString &name);
    // Takes the name and re-files the item when the name changed in any character (letter case
    // included) or the item was not filed; answers whether the index was touched.
    bool UpdateName(const QString &name);
    bool IsNameStored() const { return !m_name.isEmpty(); }
    // The position in the name index; -1 when absent.
    int NameIndex() const;
    TNamedSubCollection *GetCollection() const;
    void MoveToCollection(TCollection *collection) { SetCollection(collection); }

    QString GetDisplayName() const override { return m_name; }
    // Sets the name through the virtual SetName.
    void SetDisplayName(const QString &text) override { SetName(text); }
    // From another named item only its name is taken; other sources go to the inherited
    // assignment (which raises).
    void Assign(TPersistent *source) override;
    // Moving leaves the old collection's index and files the item in the new one, so that no
    // index keeps an item that left its collection.
    void SetCollection(TCollection *collection) override;

protected:
    explicit TNamedCollectionItem(TCollection *collection);

    void runDestruction() override;

private:
    TFastStringList *nameIndex() const;
    int indexEntry(TFastStringList *names) const;
    void fileUnder(TFastStringList *names, const QString &name);
    void leaveIndex();

    QString m_name;
    bool m_filed = false;
};

} // namespace kiv
