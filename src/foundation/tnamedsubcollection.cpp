#include "foundation/tnamedsubcollection.h"

#include "foundation/foundationmessages.h"
#include "foundation/kivsys.h"
#include "foundation/tnamedcollectionitem.h"
#include "platform/core/exceptions.h"

#include <utility>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

void TNamedSubCollection::describe(ClassBuilder<TNamedSubCollection> &c)
{
    c.prop(u"Names"_s, &TNamedSubCollection::GetNames, &TNamedSubCollection::SetNames);
}

TNamedSubCollection::TNamedSubCollection(const ClassInfo *itemClass, TNamedSubCollection *parent)
    : TCoCollection(itemClass)
    , m_names(parent ? parent->m_names : nullptr)
{ }

TNamedSubCollection::TNamedSubCollection(
    const ClassInfo *itemClass, std::shared_ptr<TFastStringList> names)
    : TCoCollection(itemClass)
    , m_names(std::move(names))
{ }

TNamedCollectionItem *TNamedSubCollection::Add()
{
    return CheckClass<TNamedCollectionItem>(TCollection::Add());
}

TNamedCollectionItem *TNamedSubCollection::FindItem(const QString &name) const
{
    return m_names ? AsClassOrNil<TNamedCollectionItem>(m_names->FindObject(name)) : nullptr;
}

TNamedCollectionItem *TNamedSubCollection::ItemByName(const QString &name) const
{
    TNamedCollectionItem *item = FindItem(name);
    if (!item)
        throw Exception(QString::fromUtf16(foundationmsg::kItemByNameNil).arg(ClassName(), name));
    return item;
}

TNamedCollectionItem *TNamedSubCollection::ForceItem(const QString &name)
{
    if (TNamedCollectionItem *item = FindItem(name))
        return item;
    TNamedCollectionItem *item = Add();
    item->SetName(name);
    return item;
}

TNamedCollectionItem *TNamedSubCollection::ItemAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return AsClassOrNil<TNamedCollectionItem>(Items(index));
}

bool TNamedSubCollection::FindIndex(const QString &name, int &index) const
{
    const TNamedCollectionItem *item = FindItem(name);
    index = item ? item->Index() : -1;
    return item != nullptr;
}

int TNamedSubCollection::IndexOfName(const QString &name) const
{
    const int entry = m_names ? m_names->IndexOf(name) : -1;
    const auto *item
        = entry >= 0 ? AsClassOrNil<TCollectionItem>(m_names->GetObject(entry)) : nullptr;
    return item ? item->Index() : -1;
}

void TNamedSubCollection::releaseNames()
{
    if (m_names && m_names.use_count() > 1) {
        std::vector<std::pair<QString, TObject *>> kept;
        for (int entry = 0; entry < m_names->Count(); ++entry) {
            TObject *object = m_names->GetObject(entry);
            const auto *item = AsClassOrNil<TCollectionItem>(object);
            if (!item || item->Collection() != this)
                kept.emplace_back(m_names->Get(entry), object);
        }
        m_names->BeginUpdate();
        m_names->Clear();
        for (const auto &[name, object] : kept)
            m_names->AddObject(name, object);
        m_names->EndUpdate();
    }
    m_names.reset();
}

} // namespace kiv
