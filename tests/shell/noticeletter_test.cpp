#include "platform/core/codepage.h"
#include "shell/login/noticeletter.h"

#include <gtest/gtest.h>

namespace kiv::noticeletter_test {
using namespace Qt::StringLiterals;

const NoticeDocument kDocument {12, 5, u"ВХ-7"_s, QDate(2026, 3, 9)};
const NoticeRecipient kRecipient {41, u"Ирина"_s, u"Петрова"_s, u"Сергеевна"_s};
const QList<NoticeJob> kJobs {{301, u"Исполнить поручение"_s}, {302, u"Ознакомиться"_s}};

struct ExpandCase
{
    const char *name;
    const char16_t *templateText;
    const char16_t *expected;
};

// The host is "srv" in every case: links read http://srv:8077/KIV/...
const ExpandCase kCases[] = {
    {"firstJobIntoItsAnchor", u"<a href=\"#\">~1</a>",
        u"<a href=\"http://srv:8077/KIV/12/EVT/301/41\">Исполнить поручение</a>"},
    {"secondJobAndTextAfterTheQuoteKept", u"<a href=\"x\" class=\"j\">~2</a>",
        u"<a href=\"http://srv:8077/KIV/12/EVT/302/41\" class=\"j\">Ознакомиться</a>"},
    {"missingThirdJobEmptiesLinkAndText", u"<a href=\"#\">~3</a>!", u"<a href=\"\"></a>!"},
    {"cardLinkWithNumberAndDate", u"<a href=\"#\">~H</a>",
        u"<a href=\"http://srv:8077/KIV/12/5/R\">№ ВХ-7 от 09.03.2026</a>"},
    {"plainCodes", u"~D ~N ~F ~O", u"09.03.2026 ВХ-7 Ирина Петрова Сергеевна"},
    {"otherCharacterStandsForItself", u"a~Qb~~c", u"aQb~c"},
    {"tagAfterTildeKept", u"<a href=\"#\">~<b>1</b></a>",
        u"<a href=\"http://srv:8077/KIV/12/EVT/301/41\"><b>Исполнить поручение</b></a>"},
    {"noAnchorGivesTheTextAlone", u"Задание: ~1.", u"Задание: Исполнить поручение."},
    // Each anchor serves the code after it only: "~2" finds no anchor of its own and leaves the
    // first link in place.
    {"anchorIsNotTakenTwice", u"<a href=\"#\">~1</a> и ~2",
        u"<a href=\"http://srv:8077/KIV/12/EVT/301/41\">Исполнить поручение</a> и Ознакомиться"},
    {"trailingTildeDropped", u"конец~", u"конец"},
    {"noCodesCopiedUnchanged", u"<p>Текст</p>", u"<p>Текст</p>"},
};

class NoticeLetterExpand : public ::testing::TestWithParam<ExpandCase>
{ };

TEST_P(NoticeLetterExpand, utf8Template)
{
    const ExpandCase &c = GetParam();
    const NoticeLetter letter = ExpandNoticeLetter(
        QString::fromUtf16(c.templateText).toUtf8(), kDocument, kRecipient, kJobs, u"srv"_s);
    EXPECT_FALSE(letter.windows1251);
    EXPECT_EQ(letter.text, QString::fromUtf16(c.expected));
    EXPECT_EQ(letter.bytes(), QString::fromUtf16(c.expected).toUtf8());
}

// The same template stored in Windows-1251: the letter comes out whole in that code page.
TEST_P(NoticeLetterExpand, windows1251Template)
{
    const ExpandCase &c = GetParam();
    const std::string ansi = toAnsi(QString::fromUtf16(c.templateText));
    const NoticeLetter letter = ExpandNoticeLetter(
        QByteArray(ansi.data(), qsizetype(ansi.size())), kDocument, kRecipient, kJobs, u"srv"_s);
    const std::string expected = toAnsi(QString::fromUtf16(c.expected));
    EXPECT_EQ(letter.text, QString::fromUtf16(c.expected));
    const bool ascii = QString::fromUtf16(c.templateText).toLatin1()
        == QString::fromUtf16(c.templateText).toUtf8();
    if (!ascii) {
        EXPECT_TRUE(letter.windows1251);
        EXPECT_EQ(letter.bytes(), QByteArray(expected.data(), qsizetype(expected.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoticeLetterExpand, ::testing::ValuesIn(kCases),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// A template that declares Windows-1251 but holds only ASCII still gets its Cyrillic pieces and
// values in that code page, never as UTF-8 bytes beside it.
TEST(NoticeLetterEncoding, declaredWindows1251KeepsOneEncoding)
{
    const QByteArray source
        = "<html><head><meta charset=\"windows-1251\"></head><a href=\"#\">~H</a> ~F</html>";
    const NoticeLetter letter = ExpandNoticeLetter(source, kDocument, kRecipient, kJobs, u"h"_s);
    ASSERT_TRUE(letter.windows1251);
    const QByteArray bytes = letter.bytes();
    const std::string expected = toAnsi(u"№ ВХ-7 от 09.03.2026</a> Ирина"_s);
    EXPECT_TRUE(bytes.contains(QByteArray(expected.data(), qsizetype(expected.size()))));
    // Not one byte sequence of UTF-8 Cyrillic.
    EXPECT_FALSE(bytes.contains(u"Ирина"_s.toUtf8()));
    EXPECT_FALSE(bytes.contains(u"№"_s.toUtf8()));
}

// Names are text of the letter, not markup: an HTML template gets them escaped; a plain one as
// they are.
TEST(NoticeLetterEncoding, valuesAreEscapedInHtmlOnly)
{
    const NoticeRecipient odd {41, u"<b>Ира</b> & Ко"_s, QString(), QString()};
    EXPECT_EQ(ExpandNoticeLetter("<p>~F</p>", kDocument, odd, kJobs, u"h"_s).text,
        u"<p>&lt;b&gt;Ира&lt;/b&gt; &amp; Ко</p>"_s);
    EXPECT_EQ(ExpandNoticeLetter("~F", kDocument, odd, kJobs, u"h"_s).text, u"<b>Ира</b> & Ко"_s);
}

} // namespace kiv::noticeletter_test
