#pragma once

#include "shell/dialogs/kivutilf.h"

namespace kiv {

class TBitBtn;
class TCalendar;
class TDataSet;

// The calendar "Календарь". Opened without arguments it is the working-date dialog: OK stores
// the chosen day in the user's session row ("сеанс"."SPDATE") and makes it the program's working
// date, today clearing both. Every OK hands back [form, sender, the day].
class TCalendarForm : public TUtilForm
{
    KIV_CLASS(TCalendarForm, TUtilForm)

public:
    static void describe(ClassBuilder<TCalendarForm> &c);

    void FormShow(TObject *sender) override;
    void OkBtnClick(TObject *sender) override;
    void MonthCalendarDblClick(TObject *sender);

    TCalendar *MonthCalendar = nullptr;
    TBitBtn *OkBtn = nullptr;
    TBitBtn *CancelBtn = nullptr;
    // The user's session row; made with the form.
    TDataSet *SessQ = nullptr;

protected:
    using TUtilForm::TUtilForm;

    void Init() override;
};

} // namespace kiv
