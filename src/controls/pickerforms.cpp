/*
 * Opens one of three registered dialogs modally and carries arguments to it and an answer back. A
 * class has to be set with SetPickerFormClass before ExecutePickerForm can show anything; the form
 * is then made on demand and remembered weakly in its slot. Arguments and answers go through a
 * separate pair of callbacks shared by all pickers.
 */
#include "controls/pickerforms.h"

#include "foundation/forms/kivlibforms.h"
#include "foundation/kivsys.h"
#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"

#include <array>

namespace kiv {

namespace {

struct PickerSlot
{
    const ClassInfo *cls = nullptr;
    WeakRef<TCustomForm> instance;
};

PickerSlot &slotOf(PickerForm picker)
{
    // Made on first use, so a unit may register its class during static initialisation. The size
    // has to match the number of PickerForm values, or at() throws.
    static std::array<PickerSlot, 3> pickers;
    return pickers.at(static_cast<size_t>(picker));
}

} // namespace

void SetPickerFormClass(PickerForm picker, const ClassInfo *cls)
{
    PickerSlot &held = slotOf(picker);
    if (held.cls != cls)
        held.instance.reset();
    held.cls = cls;
}

const ClassInfo *PickerFormClass(PickerForm picker)
{
    return slotOf(picker).cls;
}

TCustomForm *PickerFormInstance(PickerForm picker)
{
    return slotOf(picker).instance.get();
}

int ExecutePickerForm(PickerForm picker)
{
    PickerSlot &held = slotOf(picker);
    if (!held.cls)
        return mrNone;
    TCustomForm *form = held.instance.get();
    const bool made = !form;
    if (made) {
        // In the slot before it shows, so that the dialog is found while it is open.
        TComponent *created = nullptr;
        CheckNil(Application())->CreateForm(held.cls, created);
        form = static_cast<TCustomForm *>(created);
        held.instance = form;
    }
    if (picker != PickerForm::Search || !made)
        return ShowModalForm(form);
    // The search dialog lives for one showing, also when the showing raises.
    const WeakRef<TCustomForm> alive(form);
    // Works from its own weak reference, because the dialog may already be gone after the showing;
    // Free is then skipped.
    const auto drop = [&held, &alive] {
        held.instance.reset();
        if (TCustomForm *dialog = alive.get())
            dialog->Free();
    };
    int result = mrNone;
    try {
        result = ShowModalForm(form);
    } catch (...) {
        drop();
        throw;
    }
    drop();
    return result;
}

namespace pickerforms {

TPickerArgsSlot &argsSlot()
{
    static TPickerArgsSlot slot;
    return slot;
}

} // namespace pickerforms

void SetPickerArgsSlot(TPickerArgsSlot slot)
{
    pickerforms::argsSlot() = std::move(slot);
}

void PutPickerArgs(TYA *args)
{
    // Owns the array until release hands it to the callback, so without a callback it is freed on
    // return.
    OwnedPtr<TYA> held(args);
    if (pickerforms::argsSlot().put)
        pickerforms::argsSlot().put(held.release());
}

TYA *TakePickerAnswer()
{
    return pickerforms::argsSlot().take ? pickerforms::argsSlot().take() : nullptr;
}

} // namespace kiv
