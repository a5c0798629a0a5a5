/*
 * Runs the calendar form without a server, on a fake data set service that supplies its one-row
 * session list. A test passes arguments through the pending dialog slot, FormShow takes them and
 * chooses the day to show, and OkBtnClick puts the answer back into the same slot. With no
 * arguments the form acts as the working-date dialog and also stores the day; with arguments it
 * only answers.
 */
#include "data/datasets/kivdshelpers.h"
#include "foundation/kivlib.h"
#include "platform/core/datetime.h"
#include "platform/db/tfield.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tbitbtn.h"
#include "platform/forms/controls/tcalendar.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "shell/dialogs/kivdatef.h"
#include "shelltesting.h"

#include <QLocale>
#include <QWidget>

#include <cmath>

namespace kiv::calendar_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The calendar over a session list without a server: one row with the stored date.
class Calendar : public ShellTest
{
protected:
    // The service has to be in place before a form is created, since the form gets its session
    // list from it. The callback reads the stored member at the moment it runs, so a test sets
    // that member before its first show.
    Calendar()
    {
        RootEnv()->setService<IrDataSets>(dataSets.get());
        dataSets->prepare = [this](TRecordingProcDataSet *dataSet) {
            dataSet->columns = {{u"SPDATE"_s, ftDateTime}};
            dataSet->rows = {{stored}};
        };
    }
    ~Calendar() override
    {
        // The form goes first, while the service that made its data set still exists. The pending
        // arguments and the working date live outside the fixture and are cleared for the next
        // test. The slot is emptied last, before dataSets itself is destroyed.
        form.reset();
        DiscardPendingDialogArgs();
        SetWorkDate(0);
        RootEnv()->setService<IrDataSets>(nullptr);
    }

    // Creates the form only when there is none, so a second show works on the same session list
    // and sees what the first one stored. Null arguments mean the working-date dialog.
    void show(TYA *args)
    {
        if (!form)
            form.reset(TCalendarForm::Create(nullptr));
        SetPendingDialogArgs(args);
        form->FormShow(form.get());
    }
    // Needs a form, so it is called only after show.
    TField *storedField() const { return form->SessQ->FieldByName(u"SPDATE"_s); }

    Variant stored = Variant::null();
    OwnedPtr<TFakeDataSets> dataSets {TFakeDataSets::Create(nullptr)};
    OwnedPtr<TCalendarForm> form;
    const TDateTime today = Date();
    const TDateTime march5 = EncodeDate(2024, 3, 5);
};

TEST_F(Calendar, formHasItsCalendarButtonsAndSessionList)
{
    form.reset(TCalendarForm::Create(nullptr));
    EXPECT_EQ(form->Caption(), u"Календарь"_s);
    EXPECT_EQ(form->ClientWidth(), 220);
    EXPECT_EQ(form->ClientHeight(), 220);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons {biMaximize});
    ASSERT_NE(form->MonthCalendar, nullptr);
    EXPECT_EQ(form->MonthCalendar->Align(), alClient);
    EXPECT_EQ(form->MonthCalendar->Parent(), form->ClientPanel);
    EXPECT_EQ(form->OkBtn->Align(), alLeft);
    EXPECT_EQ(form->CancelBtn->Align(), alRight);
    EXPECT_EQ(form->OkBtn->Caption(), u"OK"_s);
    EXPECT_EQ(form->CancelBtn->Caption(), u"Отмена"_s);
    ASSERT_NE(form->SessQ, nullptr);
    EXPECT_EQ(form->SessQ->Name(), u"SessQ"_s);
    EXPECT_EQ(form->SessQ->Owner(), form.get());
    EXPECT_EQ(GetDataSetListID(form->SessQ), u"сеанс"_s);
    // Exactly one entry: the form asks the service for a single data set, a procedure list.
    EXPECT_EQ(dataSets->kinds, (std::vector<TDataSetKind> {dskSPList}));
}

TEST_F(Calendar, showingPicksTheDayFromArgumentsTheStoredDateOrToday)
{
    struct Row
    {
        const char *name;
        Variant stored;
        // A function and not a ready object, because FormShow consumes the arguments; each row
        // builds its own just before use.
        std::function<TYA *()> args;
        TDateTime shown;
    };
    // The whole part of a date value is the day and the fraction its time, so adding 0.5 gives
    // 12:00. Rows that expect march5 from it prove that the time is dropped.
    const TDateTime noon = march5 + 0.5;
    // An argument decides the day only when it lies directly below an integer on top. The row with
    // 1.0e5 alone has no such integer, so its number is ignored and the stored date is shown.
    const Row rows[] {
        {"nothing stored", Variant::null(), [] { return nullptr; }, today},
        {"stored with a time", Variant::fromDateTime(noon), [] { return nullptr; }, march5},
        {"a Variant below a trailing integer", Variant::null(),
            [noon] {
                return TYA::CreateArgs(nullptr, {Variant::fromDateTime(noon), 0});
            },
            march5},
        {"a float below a trailing integer", Variant::null(),
            [noon] {
                return TYA::CreateArgs(nullptr, {double(noon), 1});
            },
            march5},
        {"a date below a trailing integer", Variant::fromDateTime(noon),
            [] {
                // The date is added first and the integer last, which puts the integer on top. The
                // stored noon of march5 loses to this date.
                TYA *args = TYA::CreateArgs(nullptr, {});
                args->Add(tyrDateTime::Create(EncodeDate(2023, 12, 31)));
                args->Add(tyrInteger::Create(0));
                return args;
            },
            EncodeDate(2023, 12, 31)},
        {"no trailing integer: the stored date", Variant::fromDateTime(noon),
            [] { return TYA::CreateArgs(nullptr, {1.0e5}); }, march5},
        {"a day below 1 means today", Variant::fromDateTime(noon),
            [] {
                // The whole part of 0.5 is 0, which is below 1, so today is shown even though a
                // date is stored.
                return TYA::CreateArgs(nullptr, {0.5, 1});
            },
            today},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        stored = row.stored;
        // Dropping the old form makes show create a new one, whose list is filled from this row's
        // stored value.
        form.reset();
        show(row.args());
        EXPECT_EQ(form->MonthCalendar->Date(), row.shown);
        EXPECT_EQ(PendingDialogArgs(), nullptr);
        EXPECT_EQ(form->MonthCalendar->Handle()->locale().language(), QLocale::Russian);
    }
}

TEST_F(Calendar, okAsTheWorkingDateDialogStoresTheDayOrClearsItForToday)
{
    show(nullptr);
    // A quarter of a day is 06:00, which must reach neither the working date nor the stored field.
    form->MonthCalendar->SetDate(march5 + 0.25);
    form->OkBtnClick(form->OkBtn);
    EXPECT_TRUE(HasWorkDate());
    EXPECT_EQ(WorkDate(), march5);
    EXPECT_EQ(storedField()->AsDateTime(), march5) << "the day without its time";
    EXPECT_EQ(form->SessQ->State(), dsBrowse) << "posted";
    ASSERT_NE(PendingDialogArgs(), nullptr);
    // The answer holds the form, then the pressed button, then the day on top. The count is
    // asserted first because the casts below rely on this layout.
    ASSERT_EQ(PendingDialogArgs()->Count(), 3);
    EXPECT_EQ(static_cast<tyrObject *>(PendingDialogArgs()->ValueAt(0))->Value(), form.get());
    EXPECT_EQ(static_cast<tyrObject *>(PendingDialogArgs()->ValueAt(1))->Value(), form->OkBtn);
    EXPECT_EQ(PendingDialogArgs()->Top()->AsFloat(), march5);

    // The same form is shown again, so its list still holds the day posted above.
    show(nullptr);
    EXPECT_EQ(form->MonthCalendar->Date(), march5) << "shown on the stored day";
    form->MonthCalendar->SetDate(today);
    form->OkBtnClick(form->OkBtn);
    // Picking today stores no date but clears both the working date and the field, while the
    // answer on top still carries today's day.
    EXPECT_FALSE(HasWorkDate());
    EXPECT_TRUE(storedField()->IsNull());
    EXPECT_EQ(PendingDialogArgs()->Top()->AsFloat(), std::trunc(today));
}

TEST_F(Calendar, okWithArgumentsOnlyAnswersTheDay)
{
    stored = Variant::fromDateTime(march5);
    // One text value names no day, yet its presence alone keeps OK from storing anything.
    show(TYA::CreateArgs(nullptr, {u"поле"_s}));
    form->MonthCalendar->SetDate(EncodeDate(2020, 1, 2));
    form->OkBtnClick(form->OkBtn);
    EXPECT_FALSE(HasWorkDate());
    // Still the day set before the form was shown, not the picked one.
    EXPECT_EQ(storedField()->AsDateTime(), march5);
    EXPECT_EQ(PendingDialogArgs()->Top()->AsFloat(), EncodeDate(2020, 1, 2));
}

} // namespace kiv::calendar_test
