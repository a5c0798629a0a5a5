#pragma once

#include <functional>

namespace kiv {

class ClassInfo;
class TCustomForm;
class TYA;

// The dialogs the select and search actions of a form open for the grid the user is in: the
// calculator for a numeric field, the calendar for a date field, and the search dialog. The units
// that define those forms fill the slots when they start. Each slot keeps the instance it made
// (weakly: a freed form is forgotten, and the next call makes a new one).
enum class PickerForm { Calculator, Calendar, Search };

// Nil empties the slot; the instance made so far is left to its owner.
void SetPickerFormClass(PickerForm picker, const ClassInfo *cls);
const ClassInfo *PickerFormClass(PickerForm picker);
TCustomForm *PickerFormInstance(PickerForm picker);

// Shows the slot's form modally (ShowModalForm), made through the application when there is none
// yet and held by the slot from then on: the calculator and the calendar are kept for the next
// call, a search dialog made here is freed after it closes. Answers the modal result, mrNone
// (nothing shown) while the slot is empty.
int ExecutePickerForm(PickerForm picker);

// The hand-over of arguments to the picker shown next and of its answer back: the dialogs' own
// slot, which the shell fills at start-up. Whoever takes an array owns it.
struct TPickerArgsSlot
{
    std::function<void(TYA *)> put;
    std::function<TYA *()> take;
};
void SetPickerArgsSlot(TPickerArgsSlot slot);
// Hands the array to the slot (freed at once when there is none).
void PutPickerArgs(TYA *args);
// What the last confirmed picker left; nil when it was cancelled or there is no slot.
TYA *TakePickerAnswer();

} // namespace kiv
