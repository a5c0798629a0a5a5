#pragma once

#include "platform/ui/messagebox.h"

namespace kiv {

class TForm;

// The message dialog as a form of this layer's controls, created and not shown: the caller
// shows it (ShowModal gives the pressed button's modal result) and frees it. The application
// owns it until then. A label "Message" holds the text; the buttons, named "Yes", "No", "OK"
// ... "Close", come in the order of TMsgDlgBtn with the Russian captions of the message boxes.
// "Да", else "ОК", else the first button is the default; "Отмена", else "Нет", else "ОК" answers
// Escape.
TForm *CreateMessageDialog(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons);

} // namespace kiv
