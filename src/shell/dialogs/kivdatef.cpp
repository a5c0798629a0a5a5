/*
 * Lets the user pick a day, starting from a passed date or from the one stored in the session row,
 * and hands the choice back. Init prepares the session dataset, FormShow opens it and sets the
 * calendar, and OkBtnClick writes to the same open dataset. The row and the working date change
 * only when the form has no arguments; the pending result is set either way.
 */
#include "shell/dialogs/kivdatef.h"

#include "data/datasets/kivdshelpers.h"
#include "foundation/kivlib.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/controls/tbitbtn.h"
#include "platform/forms/controls/tcalendar.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "shell/shellmessages.h"

#include <QLocale>
#include <QWidget>

#include <cmath>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivdatef {

constexpr char16_t kSessionList[] = u"сеанс";
constexpr char16_t kDateField[] = u"SPDATE";

} // namespace kivdatef

void TCalendarForm::describe(ClassBuilder<TCalendarForm> &c)
{
    c.method<&TCalendarForm::MonthCalendarDblClick>(u"MonthCalendarDblClick"_s);
    c.field(u"MonthCalendar"_s, &TCalendarForm::MonthCalendar);
    c.field(u"OkBtn"_s, &TCalendarForm::OkBtn);
    c.field(u"CancelBtn"_s, &TCalendarForm::CancelBtn);
    c.field(u"SessQ"_s, &TCalendarForm::SessQ);
}

void TCalendarForm::Init()
{
    // May give null; FormShow then raises an error naming the list.
    SessQ = NewProcListDataSet(this);
    if (SessQ) {
        SessQ->SetName(u"SessQ"_s);
        SetDataSetListID(SessQ, QString::fromUtf16(kivdatef::kSessionList));
    }
    inherited::Init();
}

void TCalendarForm::MonthCalendarDblClick(TObject *) { }

void TCalendarForm::FormShow(TObject *sender)
{
    inherited::FormShow(sender);
    if (!SessQ)
        throw Exception(
            QString::fromUtf16(shellmsg::kNoList).arg(QString::fromUtf16(kivdatef::kSessionList)));
    SessQ->Open();
    TField *stored = SessQ->FieldByName(QString::fromUtf16(kivdatef::kDateField));
    TDateTime day = stored->IsNull() ? Date() : std::trunc(stored->AsDateTime());
    TYR *top = Args()->Top();
    if (dynamic_cast<tyrInteger *>(top)) {
        // An integer on top means the date sits one place below it, at -2. If that argument is of
        // another kind, the day from the session row stands.
        TYR *below = Args()->ValueAt(-2);
        if (auto *holder = dynamic_cast<tyrVariant *>(below))
            day = holder->Value().toDateTime();
        else if (auto *date = dynamic_cast<tyrDateTime *>(below))
            day = date->Value();
        else if (auto *number = dynamic_cast<tyrFloat *>(below))
            day = number->Value();
        day = std::trunc(day);
        // Values under 1, such as an empty date's 0, give today.
        if (day < 1.0)
            day = Date();
    }
    // The month grid speaks the program's language whatever the machine's locale is.
    if (QWidget *widget = MonthCalendar->Handle())
        widget->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    MonthCalendar->SetDate(day);
}

void TCalendarForm::OkBtnClick(TObject *sender)
{
    inherited::OkBtnClick(sender);
    const double day = std::trunc(MonthCalendar->Date());
    if (Args()->Count() == 0 && SessQ) {
        TField *stored = SessQ->FieldByName(QString::fromUtf16(kivdatef::kDateField));
        SessQ->Edit();
        // Today is stored as null, not as a date, so FormShow on a later day starts from that day
        // instead of a stale one.
        if (day == std::trunc(Date())) {
            SetWorkDate(0);
            stored->Clear();
        } else {
            SetWorkDate(day);
            stored->SetAsDateTime(day);
        }
        SessQ->Post();
    }
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {this, sender, day}));
}

} // namespace kiv
