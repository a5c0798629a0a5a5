#pragma once

#include "platform/core/datetime.h"
#include "platform/forms/kernel/tcustomform.h"

namespace kiv {

class TMemo;

// The history of the browser window's status texts "Строка состояния", newest on top.
class TStatusForm : public TForm
{
    KIV_CLASS(TStatusForm, TForm)

public:
    static void describe(ClassBuilder<TStatusForm> &c);

    TMemo *Memo = nullptr;

protected:
    using TForm::TForm;
};

// The most lines the history keeps; the oldest go first.
inline constexpr int kStatusHistoryLines = 4000;

// "dd.mm.yyyy hh:nn:ss.zzz : text" as the memo's first line, stamped now (or at `when`). Nothing
// without a form.
void AddStatusLine(TStatusForm *form, const QString &text);
void AddStatusLine(TStatusForm *form, const QString &text, TDateTime when);

} // namespace kiv
