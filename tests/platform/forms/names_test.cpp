/*
 * Checks that the names used in form texts and scripts lead to the right classes, properties,
 * handlers and constants. One test reads a form from a data file beside the executable and writes
 * it back; the others carry their input in tables. Classes and constants are looked up by string
 * in registries, where a missing entry shows up as null. Reading a broken text must raise an error
 * with the line and leave the global widget and form counts as they were.
 */
#include "platform/classes/classregistry.h"
#include "platform/classes/twriter.h"
#include "platform/classes/typeinfo.h"
#include "platform/forms/controls/tmaskedit.h"
#include "platform/forms/controls/trichedit.h"
#include "platform/forms/kernel/formsconsts.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/messagebox.h"
#include "support/probeform.h"
#include "support/testenv.h"
#include "support/textcompare.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The text is taken while the writer is still alive, so this relies on WriteRootComponent having
// put everything into the stream by the time it returns.
QString writeText(TComponent *root)
{
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(root);
    return output.DataString();
}

// Every class of the layer with a few properties each and handlers bound to published methods,
// as our writer writes it.
QString everyClassText()
{
    QFile file(kivtest::besideExecutable(KIV_FORMS_TEST_DATA "/everyclass.txt"));
    // A file that cannot be opened gives an empty text, which the test reports before it tries to
    // read a form from it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TEST(Names, aFormWithEveryClassReadsAndWritesBackByteForByte)
{
    const QString text = everyClassText();
    ASSERT_FALSE(text.isEmpty());
    OwnedPtr<TProbeForm> form = readForm(text);
    // Reading must also fill the form's own field, with the same object that a search by name
    // finds.
    EXPECT_EQ(form->Button1, form->FindComponent(u"Button1"_s));
    const QString written = writeText(form.get());
    kivtest::expectSameLines(written, text);
}

// The reader's error names the line; what was built is freed (the sanitizer build checks that).
TEST(Names, aBadFormTextFailsWithTheLineAndLeavesNothing)
{
    const struct
    {
        const char *name;
        const char *text;
        const char *line;
    } rows[] = {
        {"unknownClass",
            "object F: TProbeForm\n  object P: TPanel\n  end\n  object X: TNoSuchControl\n  "
            "end\nend\n",
            "4"},
        {"unknownProperty",
            "object F: TProbeForm\n  object P: TPanel\n    Colour = clRed\n  end\nend\n", "3"},
        {"badValue",
            "object F: TProbeForm\n  object P: TPanel\n    Align = alSideways\n  end\nend\n", "3"},
        {"unknownHandler",
            "object F: TProbeForm\n  object B: TButton\n    OnClick = NoSuchHandler\n  end\nend\n",
            "3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Deletes still pending from earlier work have to run before the counts are taken. If they
        // ran during the row, they would lower the later count and could hide a leak.
        flushDeletes();
        const qsizetype widgets = QApplication::allWidgets().size();
        const qsizetype forms = Screen()->FormCount();
        try {
            readForm(QString::fromLatin1(row.text));
            ADD_FAILURE() << "read without an error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(row.line)))
                << e.message().toStdString();
        }
        // Parts of the abandoned form may be waiting for a deferred delete; they go before the
        // counts are compared.
        flushDeletes();
        EXPECT_EQ(QApplication::allWidgets().size(), widgets);
        EXPECT_EQ(Screen()->FormCount(), forms);
    }
}

TEST(Names, classNamesAndTheirIntermediateAncestors)
{
    const struct
    {
        const char *className;
        // Some of the ancestors, not the full chain: a row may leave levels out, as TFrame does
        // after TScrollingWinControl.
        std::vector<const char *> ancestors;
    } rows[] = {
        {"TForm", {"TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent"}},
        {"TFrame", {"TCustomFrame", "TScrollingWinControl"}},
        {"TPanel", {"TCustomPanel", "TCustomControl", "TWinControl"}},
        {"TLabel", {"TCustomLabel", "TGraphicControl", "TControl"}},
        {"TMemo", {"TCustomMemo", "TCustomEdit", "TWinControl"}},
        {"TRichEdit", {"TCustomRichEdit", "TCustomMemo", "TCustomEdit"}},
        {"TMaskEdit", {"TCustomEdit"}},
        {"TComboBox", {"TCustomComboBox", "TWinControl"}},
        {"TCheckListBox", {"TCustomListBox", "TWinControl"}},
        {"TCheckBox", {"TCustomCheckBox", "TButtonControl", "TWinControl"}},
        {"TRadioGroup", {"TCustomRadioGroup", "TCustomGroupBox", "TCustomControl"}},
        {"TBitBtn", {"TButton", "TCustomButton", "TButtonControl"}},
        {"TScrollBox", {"TScrollingWinControl", "TWinControl"}},
        {"TImageList", {"TCustomImageList", "TComponent"}},
        {"TDataModule", {"TComponent"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.className);
        const ClassInfo *cls = GetClass(QString::fromLatin1(row.className));
        // The walk below starts at cls->parent(), so a missing class has to end the test here.
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->name(), QString::fromLatin1(row.className));
        for (const char *ancestor : row.ancestors) {
            // The search starts at the parent, so a class does not count as its own ancestor. It
            // looks through the whole chain, and the order of the names in the row does not
            // matter.
            bool found = false;
            for (const ClassInfo *up = cls->parent(); up; up = up->parent())
                found = found || up->name() == QString::fromLatin1(ancestor);
            EXPECT_TRUE(found) << ancestor;
        }
    }
}

TEST(Names, valuesThatACarelessRegistrationGetsWrong)
{
    // These values are easy to get wrong by listing names in a natural order: taRightJustify comes
    // before taCenter, ssDouble is 6 while ssLeft is 3, so two values lie between them, and
    // crHourglass is negative.
    const struct
    {
        const char *name;
        std::int64_t value;
    } rows[] = {
        {"taLeftJustify", 0},
        {"taRightJustify", 1},
        {"taCenter", 2},
        {"mbYes", 0},
        {"mbHelp", 10},
        {"ssShift", 0},
        {"ssAlt", 1},
        {"ssCtrl", 2},
        {"ssLeft", 3},
        {"ssDouble", 6},
        {"crDefault", 0},
        {"crHourglass", -11},
        {"bsNone", 0},
        {"alClient", 5},
        {"mrOk", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const TNamedConst *found = FindFormsConst(QString::fromLatin1(row.name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->value, row.value);
    }
    // Each comparison adds 0 or 1. Case is ignored, so a second entry spelled differently would be
    // counted as well.
    int bsNone = 0;
    for (const TNamedConst &named : FormsConsts())
        bsNone += named.name.compare(u"bsNone"_s, Qt::CaseInsensitive) == 0;
    EXPECT_EQ(bsNone, 1);
    // An unknown name is answered with null, not with an exception.
    EXPECT_EQ(FindFormsConst(u"bsNoSuchThing"_s), nullptr);
}

} // namespace
} // namespace kiv
