/*
 * Checks the translation of class library edit masks into Qt input masks, and the removal of
 * literals from edited text. `ConvertEditMask` yields the Qt mask, the flag for saving literals
 * and the blank character; `StripMaskLiterals` then needs that same Qt mask to tell literals from
 * typed characters.
 */
#include "platform/core/varianttesting.h"
#include "platform/forms/controls/editmask.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// In "!90:00;1;_" the leading "!" disappears, 9 and 0 trade places to give "09:99", the 1 keeps
// the literals and "_" becomes the blank. A mask without the last two fields keeps literals and
// uses "_".
TEST(EditMask, classLibraryMasksBecomeQtMasks)
{
    const struct Row
    {
        const char *name;
        const char16_t *mask;
        const char16_t *inputMask;
        bool saveLiterals;
        QChar blank;
    } rows[] = {
        {"date with the settings' separator", u"!99/99/0000;1;_", u"00.00.9999;_", true, u'_'},
        {"time", u"!90:00;1;_", u"09:99;_", true, u'_'},
        {"digits swap their meaning", u"0099", u"9900;_", true, u'_'},
        {"letters and alphanumerics", u"LlAaCc", u"AaNnXx;_", true, u'_'},
        {"sign digit stays", u"#000", u"#999;_", true, u'_'},
        {"case switches", u">LL<ll<>LL", u">AA<aa!AA;_", true, u'_'},
        {"literals stripped, blank space", u"(000) 000-0000;0; ", u"(999) 999-9999; ", false, u' '},
        {"escaped class characters", u"\\A\\0-0", u"\\A\\0-9;_", true, u'_'},
        {"Qt specials of ours are escaped", u"No.0 Hx[b]{d};1;*",
            u"\\No.9 \\H\\x\\[\\b\\]\\{\\d\\};*", true, u'*'},
        {"an escaped field separator", u"0\\;0;0;_", u"9\\;9;_", false, u'_'},
        {"empty", u"", u"", true, u'_'},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QtEditMask converted = ConvertEditMask(QString::fromUtf16(row.mask));
        EXPECT_EQ(converted.inputMask, QString::fromUtf16(row.inputMask));
        EXPECT_EQ(converted.saveLiterals, row.saveLiterals);
        EXPECT_EQ(converted.blank, row.blank);
    }
}

TEST(EditMask, aConvertedMaskWorksInALineEditAndLiteralsStripOnRequest)
{
    const QtEditMask converted = ConvertEditMask(u"!99/99/0000;0;_"_s);
    QLineEdit edit;
    // The line edit puts the dots in itself, so eight digits are enough to fill the mask.
    edit.setInputMask(converted.inputMask);
    edit.setText(u"15032024"_s);
    EXPECT_EQ(edit.text(), u"15.03.2024"_s);
    EXPECT_EQ(StripMaskLiterals(edit.text(), converted.inputMask), u"15032024"_s);
    EXPECT_EQ(StripMaskLiterals(u"(12) 3"_s, ConvertEditMask(u"(00) 0"_s).inputMask), u"123"_s);
}

} // namespace
} // namespace kiv
