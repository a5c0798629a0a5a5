#include "foundation/tnamedcollectionitem.h"

#include "foundation/kivsys.h"
#include "foundation/tnamedsubcollection.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TNamedCollectionItem::describe(ClassBuilder<TNamedCollectionItem> &c)
{
    c.prop(u"Name"_s, &TNamedCollectionItem::GetName, &TNamedCollectionItem::SetName)
        .stored(&TNamedCollectionItem::IsNameStored);
}

TNamedCollectionItem::TNamedCollectionItem(TCollection *collection)
    : TCoCollectionItem(collection)
{ }

void TNamedCollectionItem::SetName(const QString &name)
{
    if (UpdateName(name))
        Changed(false);
}

bool TNamedCollectionItem::UpdateName(const QString &name)
{
    bool touched = false;
    if (TFastStringList *names = nameIndex()) {
        const int entry = indexEntry(names);
        if (entry < 0 || m_name != name) {
            if (entry >= 0)
                names->Delete(entry);
            fileUnder(names, name);
            touched = true;
        }
    }
    m_name = name;
    return touched;
}

int TNamedCollectionItem::NameIndex() const
{
    TFastStringList *names = nameIndex();
    return names ? indexEntry(names) : -1;
}

TNamedSubCollection *TNamedCollectionItem::GetCollection() const
{
    return AsClassOrNil<TNamedSubCollection>(Collection());
}

void TNamedCollectionItem::Assign(TPersistent *source)
{
    if (auto *named = AsClassOrNil<TNamedCollectionItem>(source)) {
        UpdateName(named->GetName());
        return;
    }
    TCoCollectionItem::Assign(source);
}

void TNamedCollectionItem::SetCollection(TCollection *collection)
{
    if (collection == Collection()) {
        TCoCollectionItem::SetCollection(collection);
        return;
    }
    const bool filed = m_filed;
    leaveIndex();
    TCoCollectionItem::SetCollection(collection);
    if (TFastStringList *names = filed ? nameIndex() : nullptr)
        fileUnder(names, m_name);
}

void TNamedCollectionItem::runDestruction()
{
    leaveIndex();
    TCoCollectionItem::runDestruction();
}

TFastStringList *TNamedCollectionItem::nameIndex() const
{
    TNamedSubCollection *collection = GetCollection();
    return collection ? collection->GetNames() : nullptr;
}

// The entry that holds this item: the one under its name as a rule, else found by a scan (the
// name may have been taken over by a newer item of the same name).
int TNamedCollectionItem::indexEntry(TFastStringList *names) const
{
    if (!m_filed)
        return -1;
    int entry = -1;
    if (names->Find(m_name, entry) && names->GetObject(entry) == this)
        return entry;
    return names->IndexOfObject(const_cast<TNamedCollectionItem *>(this));
}

// One entry per name: an item named like an indexed one takes the entry over (a new entry
// holds this item already).
void TNamedCollectionItem::fileUnder(TFastStringList *names, const QString &name)
{
    const int entry = names->AddObject(name, this);
    if (names->GetObject(entry) != this)
        names->PutObject(entry, this);
    m_filed = true;
}

void TNamedCollectionItem::leaveIndex()
{
    if (TFastStringList *names = nameIndex()) {
        const int entry = indexEntry(names);
        if (entry >= 0)
            names->Delete(entry);
    }
    m_filed = false;
}

} // namespace kiv
