#pragma once

#include "platform/classes/event.h"
#include "script/events/ty.h"

#include <memory>
#include <vector>

namespace kiv {

// The script component that groups the forms of a step-by-step scenario. Packs of one name in
// a root keep their forms in one list, the owner pack's; what is a form the forms hooks tell.
class TKIVPack : public TY
{
    KIV_CLASS(TKIVPack, TY)

public:
    static void describe(ClassBuilder<TKIVPack> &c);

    TNotifyEvent OnStart;
    TNotifyEvent OnFinal;
    TNotifyEvent BeforeNext;
    TNotifyEvent AfterNext;
    TNotifyEvent BeforeBack;
    TNotifyEvent AfterBack;

    // The first component of the pack's root with the pack's name (case-insensitive), asked
    // of a named pack that is no root; set by the application object. Without it, or when
    // it answers no pack, the pack keeps its own forms.
    using NamesakeFinder = TComponent *(*)(TKIVPack *pack);
    static void SetNamesakeFinder(NamesakeFinder finder);

    // The pack that keeps the forms: a root or an unnamed pack is its own.
    TKIVPack *OwnerPack();
    virtual bool IsRoot() const { return false; }

    TComponent *FirstForm() const;
    TComponent *LastForm() const;
    int FormCount() const;
    TComponent *FormAt(int index) const;
    int IndexOfForm(TComponent *form) const;
    int CurrentForm() const { return m_current; }
    void SetCurrentForm(int index) { m_current = index; }

    virtual void DoFinal();
    virtual void DoStart();

protected:
    using TY::TY;
    void Notification(TComponent *component, TOperation operation) override;

private:
    int m_current = 0;
    // Made with the first form.
    std::unique_ptr<std::vector<TComponent *>> m_forms;
};

} // namespace kiv
