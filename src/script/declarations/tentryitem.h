#pragma once

#include "env/nativecallback.h"
#include "script/code/callshape.h"
#include "script/declarations/tcompitem.h"

namespace kiv {

class TEntryCls;

// A callable routine; its class (Cls) is its signature class. Calling a native entry runs the
// plain routine when set, else the routine bound to its receiver; with neither the result is
// the instance itself as an object value.
class TEntryItem : public TCompItem, public virtual IEntryItem
{
    KIV_CLASS(TEntryItem, TCompItem)

public:
    static void describe(ClassBuilder<TEntryItem> &c);

    TEntryCls *EntryCls() const;
    virtual void GetValue(Variant &result, TObject *instance, Variant *args, int high);
    void Call(Variant &result, TObject *instance, Variant *args, int high) override
    {
        GetValue(result, instance, args, high);
    }
    void SetRoutine(const TNativeCallback &routine)
    {
        m_routine = routine;
        CallShapeChanged();
    }
    const TNativeCallback &Routine() const { return m_routine; }

protected:
    using TCompItem::TCompItem;

private:
    TNativeCallback m_routine;
};

} // namespace kiv
