#pragma once

namespace kiv {

class ClassInfo;
class TCustomForm;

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

} // namespace kiv
