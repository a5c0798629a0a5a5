/*
 * Ends or cancels a transaction scope when the guard is destroyed, depending on whether an
 * exception is passing through.
 */
#include "foundation/ttrnautosave.h"

#include "foundation/kivdbintf.h"
#include "platform/ui/exceptionboundary.h"

#include <exception>

namespace kiv {

TTrnAutoSave::TTrnAutoSave(ITransactionControl *control)
    : m_control(control)
    , m_exceptionsAtStart(std::uncaught_exceptions())
{ }

void TTrnAutoSave::BeforeDestruction()
{
    TInterfacedObject::BeforeDestruction();
    // Counts are compared rather than tested for zero: a guard made during unwinding starts at 1,
    // and still ends normally if the count is 1 at the end.
    if (std::uncaught_exceptions() > m_exceptionsAtStart) {
        cancel();
        return;
    }
    try {
        m_control->EndScope();
    } catch (...) {
        cancel();
        HandleException();
    }
}

void TTrnAutoSave::cancel() noexcept
{
    try {
        m_control->CancelScope();
    } catch (...) {
        HandleException();
    }
}

} // namespace kiv
