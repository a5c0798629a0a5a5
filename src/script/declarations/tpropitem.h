#pragma once

#include "script/declarations/tvalueitem.h"

namespace kiv {

KIV_EVENT(TGetStoredNotify, bool(TObject *), "Instance")

// A property with getter and setter callbacks and a stored test.
class TPropItem : public TValueItem
{
    KIV_CLASS(TPropItem, TValueItem)

public:
    static void describe(ClassBuilder<TPropItem> &c);

    // OnGetStored when assigned, else the stored callback's result as a Boolean; stored when
    // there is neither.
    virtual bool IsStored(TObject *instance);
    void SetStoredTest(const TNativeCallback &test) { m_stored = test; }
    void SetCallbacks(TClsProc getter, TClsProc setter);
    void SetCallbacks(const TClsObjProc &getter, const TClsObjProc &setter);

    TGetStoredNotify OnGetStored;

protected:
    using TValueItem::TValueItem;

private:
    TNativeCallback m_stored;
};

} // namespace kiv
