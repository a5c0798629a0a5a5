#pragma once

#include "foundation/tfaststringlist.h"

namespace kiv {

// A fast string list that can own its objects (OwnsObjects, off after creation): an owning list
// frees the objects of the entries it deletes or clears, its objects when it is freed, and the
// object an entry held before PutObject stored another one.
class TObjectStringList : public TFastStringList
{
    KIV_CLASS(TObjectStringList, TFastStringList)

public:
    TObjectStringList() = default;

    void PutObject(int index, TObject *object) override;
    // Sets every entry's object to nil, so that an owning list frees each.
    virtual void FreeObjects();
};

} // namespace kiv
