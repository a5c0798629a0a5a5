/*
 * Caches looked-up values in a list that is searched from its end. After a miss in FindRecord or
 * Lookup, AddValue appends a record for the caller to fill; it does not look for an equal key, and
 * of two equal keys the newer is found.
 */
#include "data/datasets/tkivlookuplist.h"

#include "foundation/kivsys.h"

namespace kiv {

namespace {

// A hit this far from the end moves there.
constexpr int kMoveDistance = 50;

// Values that cannot be compared ("a" beside 1) are different keys, not an error.
bool elementsEqual(const Variant &a, const Variant &b)
{
    try {
        return VarSameValue(a, b);
    } catch (const EVariantError &) {
        return false;
    }
}

} // namespace

TKIVLookupList::TKIVLookupList(const QString &keyFields)
    : m_keyCount(1 + int(keyFields.count(u';')))
    , m_keyFields(keyFields)
{ }

int TKIVLookupList::AddField(const QString &name)
{
    if (m_fieldNames) {
        const int index = m_fieldNames->IndexOf(name);
        if (index >= 0)
            return index;
        m_fieldText += u';' + name;
    } else {
        m_fieldNames = std::make_unique<TStringList>();
        m_fieldText = name;
    }
    Clear();
    return m_fieldNames->Add(name);
}

LookupRecord *TKIVLookupList::AddValue(const Variant &key)
{
    // Each record has its own allocation, so its address stays good while the vector grows or is
    // reordered, until the records are cleared.
    m_records.push_back(std::make_unique<LookupRecord>(LookupRecord {key, Variant()}));
    return m_records.back().get();
}

bool TKIVLookupList::KeyMatches(const LookupRecord &record, const Variant &key) const
{
    // A key with the wrong number of elements matches nothing, rather than being compared in part.
    if (VarElementCount(record.Key) != m_keyCount || VarElementCount(key) != m_keyCount)
        return false;
    for (int position = 0; position < m_keyCount; ++position) {
        if (!elementsEqual(VarElement(record.Key, position), VarElement(key, position)))
            return false;
    }
    return true;
}

LookupRecord *TKIVLookupList::FindRecord(const Variant &key)
{
    if (VarIsBlank(key))
        return nullptr;
    for (int index = Count() - 1; index >= 0; --index) {
        LookupRecord *record = m_records[std::size_t(index)].get();
        if (!KeyMatches(*record, key))
            continue;
        // Among 100 records a hit at index 49 moves (100 - 49 = 51), one at index 50 stays. Only
        // the owning pointer moves, so the record found above remains valid.
        if (Count() - index > kMoveDistance) {
            auto hit = std::move(m_records[std::size_t(index)]);
            m_records.erase(m_records.begin() + index);
            m_records.push_back(std::move(hit));
        }
        return record;
    }
    return nullptr;
}

void TKIVLookupList::Lookup(const Variant &key, Variant &value, bool &found)
{
    const LookupRecord *record = FindRecord(key);
    found = record != nullptr;
    value = found ? record->Value : Null();
}

void TKIVLookupList::Clear()
{
    // The flag spares the records from one Clear only; the next one frees them unless it was set
    // again.
    if (!m_keepOnce)
        m_records.clear();
    m_keepOnce = false;
}

} // namespace kiv
