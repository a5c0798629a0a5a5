#include "platform/core/titletext.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Titles as the list metadata writes them ("~'" read as CR) and as the lists pad them.
TEST(TitleText, AJoinedTitleReadsAHyphenAtALinesEndAsAWordGoingOn)
{
    const struct
    {
        QString title;
        QString joined;
        QString blanks; // TitleOnOneLine, which keeps every line's text
    } cases[] = {
        {u"Дейст-\rвует"_s, u"Действует"_s, u"Дейст- вует"_s},
        {u"Дейст-\r\nвует\r"_s, u"Действует"_s, u"Дейст- вует"_s},
        {u"Кредитный\rлимит"_s, u"Кредитный лимит"_s, u"Кредитный лимит"_s},
        {u"Код\rконтра-\rгента\r\r"_s, u"Код контрагента"_s, u"Код контра- гента"_s},
        // A hyphen before padding or before an empty line ends no word.
        {u"Итого -\r"_s, u"Итого -"_s, u"Итого -"_s},
        {u"a-\r\rb"_s, u"a- b"_s, u"a- b"_s},
        {u"a - b"_s, u"a - b"_s, u"a - b"_s},
        {u"-"_s, u"-"_s, u"-"_s},
        {QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JoinedTitle(c.title), c.joined) << c.title.toStdString();
        EXPECT_EQ(TitleOnOneLine(c.title), c.blanks) << c.title.toStdString();
    }
}

} // namespace
} // namespace kiv
