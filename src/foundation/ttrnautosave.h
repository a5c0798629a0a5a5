#pragma once

#include "platform/classes/tinterfacedobject.h"

namespace kiv {

class ITransactionControl;

// A transaction scope held for one step (AutoSaveTransaction begins it). When the last holder
// lets the guard go, a step that ended normally keeps its work (EndScope); a step left by an
// exception is rolled back (CancelScope), so a failed step is never committed, and the exception
// goes on. Letting the guard go never throws: when EndScope fails the scope is cancelled and the
// failure goes to the application's exception handler.
class TTrnAutoSave : public TInterfacedObject
{
    KIV_CLASS(TTrnAutoSave, TInterfacedObject)

public:
    ITransactionControl *Control() const { return m_control; }

protected:
    // The scope has begun already.
    explicit TTrnAutoSave(ITransactionControl *control);

    void BeforeDestruction() override;

private:
    void cancel() noexcept;

    ITransactionControl *m_control;
    // Exceptions in flight when the step began: more of them at the end mean the step failed.
    int m_exceptionsAtStart;
};

} // namespace kiv
