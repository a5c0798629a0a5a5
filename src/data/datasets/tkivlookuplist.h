#pragma once

#include "platform/classes/tstringlist.h"
#include "platform/core/variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace kiv {

// One remembered lookup: the key (a single value, or a Variant array of KeyCount elements) and
// the value (a single value, or a Variant array indexed like FieldNames).
struct LookupRecord
{
    Variant Key;
    Variant Value;
};

// Remembers looked-up values by key, newest last. A search starts from the newest record, and a
// hit found far from the end moves there, so that keys in frequent use are found quickly. The
// records grow until Clear.
class TKIVLookupList
{
public:
    // "ID;KIND": keys of two elements.
    explicit TKIVLookupList(const QString &keyFields);
    virtual ~TKIVLookupList() = default;

    TKIVLookupList(const TKIVLookupList &) = delete;
    TKIVLookupList &operator=(const TKIVLookupList &) = delete;

    int KeyCount() const { return m_keyCount; }
    const QString &KeyFields() const { return m_keyFields; }
    // Nil until the first AddField.
    TStringList *FieldNames() const { return m_fieldNames.get(); }
    // The value fields joined with ";".
    const QString &FieldText() const { return m_fieldText; }
    int Count() const { return int(m_records.size()); }
    const LookupRecord *Record(int index) const { return m_records.at(std::size_t(index)).get(); }
    bool KeepOnce() const { return m_keepOnce; }
    void SetKeepOnce(bool keep) { m_keepOnce = keep; }

    // The index of the value field. A new name changes the shape of every value, so the records
    // go.
    int AddField(const QString &name);
    // Appended last with a copy of the key and an unassigned value for the caller to fill.
    LookupRecord *AddValue(const Variant &key);
    // Nil for a blank key or a key not cached.
    LookupRecord *FindRecord(const Variant &key);
    // The cached value, Null when not found.
    void Lookup(const Variant &key, Variant &value, bool &found);
    // Frees the records unless KeepOnce is set; always resets KeepOnce.
    void Clear();

    // Whether the record's key has KeyCount elements equal to those of `key`.
    bool KeyMatches(const LookupRecord &record, const Variant &key) const;

private:
    int m_keyCount;
    QString m_keyFields;
    std::unique_ptr<TStringList> m_fieldNames;
    std::vector<std::unique_ptr<LookupRecord>> m_records;
    bool m_keepOnce = false;
    QString m_fieldText;
};

} // namespace kiv
