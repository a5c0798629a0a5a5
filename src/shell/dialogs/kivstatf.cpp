/*
 * Writes time-stamped status texts at the top of a form's memo and trims the bottom; the overload
 * without a time passes the current one on.
 */
#include "shell/dialogs/kivstatf.h"

#include "platform/classes/tstrings.h"
#include "platform/core/datetimetext.h"
#include "platform/forms/controls/tcustommemo.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TStatusForm::describe(ClassBuilder<TStatusForm> &c)
{
    c.field(u"Memo"_s, &TStatusForm::Memo);
}

void AddStatusLine(TStatusForm *form, const QString &text)
{
    AddStatusLine(form, text, Now());
}

void AddStatusLine(TStatusForm *form, const QString &text, TDateTime when)
{
    if (!form || !form->Memo)
        return;
    TStrings *lines = form->Memo->Lines();
    lines->Insert(0, FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz"_s, when) + u" : "_s + text);
    // With 4000 lines held, a one-line text makes 4001 and index 4000, the bottom one, goes.
    if (lines->Count() > kStatusHistoryLines)
        lines->Delete(lines->Count() - 1);
}

} // namespace kiv
