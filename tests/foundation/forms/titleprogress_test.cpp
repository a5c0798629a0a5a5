/*
 * Checks the progress display in the application title, where a spinner sign and a percentage
 * stand before the program's own title until the progress ends. The steps of the test share that
 * one title and build on each other, so their order matters. The fixture sets a known title and
 * restores the earlier one.
 */
#include "foundation/forms/kivlibforms.h"
#include "platform/core/formatsettings.h"
#include "platform/forms/kernel/tapplication.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TitleProgressTest : public ::testing::Test
{
protected:
    void SetUp() override { Application()->SetTitle(u"KIV"_s); }
    void TearDown() override
    {
        // Ends any progress a failed test left running before the title is restored, so no saved
        // test title stays behind.
        EndTitleProgress();
        Application()->SetTitle(m_title);
    }

private:
    // Read when the fixture is constructed, before SetUp changes the title.
    QString m_title = Application()->Title();
};

TEST_F(TitleProgressTest, theSpinnerTurnsAndTheTitleComesBack)
{
    ScopedFormatSettings settings {TFormatSettings()};
    struct Step
    {
        const char *name;
        std::function<void()> act;
        QString title;
    };
    // The sign advances with each call, whatever the percentage, and the fifth call is back at the
    // first sign. One decimal is kept with rounding, so 12.345 shows 12,3 and 99.96 shows 100,0.
    const Step steps[] = {
        {"start", [] { ShowTitleProgress(0); }, u"| 0,0% KIV"_s},
        {"one decimal", [] { ShowTitleProgress(12.345); }, u"/ 12,3% KIV"_s},
        {"half", [] { ShowTitleProgress(50); }, u"- 50,0% KIV"_s},
        {"rounded up", [] { ShowTitleProgress(99.96); }, u"\\ 100,0% KIV"_s},
        {"the spinner wraps", [] { ShowTitleProgress(100); }, u"| 100,0% KIV"_s},
        {"the end gives the title back", [] { EndTitleProgress(); }, u"KIV"_s},
        {"a title set afterwards", [] { Application()->SetTitle(u"Отчёт"_s); }, u"Отчёт"_s},
        {"a second end leaves it", [] { EndTitleProgress(); }, u"Отчёт"_s},
        {"a new progress starts over", [] { ShowTitleProgress(1); }, u"| 1,0% Отчёт"_s},
        {"and ends on its own title", [] { EndTitleProgress(); }, u"Отчёт"_s},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(Application()->Title(), step.title);
    }
}

} // namespace
} // namespace kiv
