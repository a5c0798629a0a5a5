#pragma once

#include "platform/classes/tstringlist.h"

namespace kiv {

// A string list made for lookups by name: sorted, case-insensitive, one entry per name
// (duplicates ignored).
class TFastStringList : public TStringList
{
    KIV_CLASS(TFastStringList, TStringList)

public:
    TFastStringList();

    // The object of the entry with that name; nil when absent.
    TObject *FindObject(const QString &name) const;
    // As FindObject; raises Exception "<class>.ItemByName('<name>') = nil" when absent.
    TObject *ItemByName(const QString &name) const;
    // Deletes the entry; true when it existed.
    bool Remove(const QString &name);
};

} // namespace kiv
