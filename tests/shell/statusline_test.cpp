/*
 * Checks the status window's fixed set-up and the history it keeps: each entry goes in at the top
 * of the memo behind a date and time stamp, and the number of lines is held to a limit by dropping
 * the oldest from the bottom.
 */
#include "platform/classes/tstrings.h"
#include "platform/core/datetime.h"
#include "platform/forms/controls/tcustommemo.h"
#include "shell/dialogs/kivstatf.h"
#include "shelltesting.h"

namespace kiv::statusline_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

using StatusLine = ShellTest;

TEST_F(StatusLine, formIsALargeReadOnlyMemo)
{
    OwnedPtr<TStatusForm> form(TStatusForm::Create(nullptr));
    EXPECT_EQ(form->Caption(), u"Строка состояния"_s);
    EXPECT_EQ(form->Width(), 800);
    EXPECT_EQ(form->Height(), 600);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons {biMaximize});
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->ShowInTaskBar(), stNever);
    ASSERT_NE(form->Memo, nullptr);
    EXPECT_EQ(form->Memo->Align(), alClient);
    EXPECT_TRUE(form->Memo->ReadOnly());
    EXPECT_EQ(form->Memo->ScrollBars(), ssBoth);
    EXPECT_FALSE(form->Memo->WordWrap());
}

TEST_F(StatusLine, linesAreStampedNewestOnTopAndTheOldestGoBeyond4000)
{
    OwnedPtr<TStatusForm> form(TStatusForm::Create(nullptr));
    // A TDateTime counts in days, so adding 1.0 gives the same clock time on 6 March. The 65
    // milliseconds show that the stamp pads them to three digits.
    const TDateTime when = EncodeDate(2024, 3, 5) + EncodeTime(9, 8, 7, 65);
    AddStatusLine(form.get(), u"Первая"_s, when);
    AddStatusLine(form.get(), u"Вторая"_s, when + 1.0);
    TStrings *lines = form->Memo->Lines();
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Strings(0), u"06.03.2024 09:08:07.065 : Вторая"_s);
    EXPECT_EQ(lines->Strings(1), u"05.03.2024 09:08:07.065 : Первая"_s);

    // Two lines are in already, so numbers 3 to 4001 make 4001 additions against a limit of 4000.
    for (int i = 3; i <= kStatusHistoryLines + 1; ++i)
        AddStatusLine(form.get(), QString::number(i), when);
    EXPECT_EQ(lines->Count(), kStatusHistoryLines);
    EXPECT_EQ(lines->Strings(0), u"05.03.2024 09:08:07.065 : 4001"_s);
    EXPECT_EQ(lines->Strings(lines->Count() - 1), u"06.03.2024 09:08:07.065 : Вторая"_s)
        << "the first line went";
    AddStatusLine(nullptr, u"ничего"_s);
}

} // namespace kiv::statusline_test
