/*
 * Round-trips a stored text form with data-aware controls through the component reader and writer.
 * The test registers the classes, reads dbcontrols.txt into a probe form, and checks that the
 * controls found their data sources and kept their own properties. It then writes the same form
 * back as text and compares that with what was read, so a property lost or changed on the way in
 * or out shows up as a differing line.
 */
#include "platform/classes/twriter.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/dbcontrols/dbcontrolsstartup.h"
#include "platform/dbcontrols/tdbcheckbox.h"
#include "platform/dbcontrols/tdbcombobox.h"
#include "platform/dbcontrols/tdbedit.h"
#include "platform/dbcontrols/tdbimage.h"
#include "platform/dbcontrols/tdblookup.h"
#include "platform/dbcontrols/tdbnavigator.h"
#include "support/probeform.h"
#include "support/testenv.h"
#include "support/textcompare.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

QString dbnames_write(TComponent *root)
{
    // The writer is given the stream's address, so the stream is declared first and destroyed
    // last.
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(root);
    return output.DataString();
}

// Each data-aware control with its own names set, bound to the form's data sources.
TEST(DBNames, aFormWithEachDataAwareControlReadsBindsAndWritesBackByteForByte)
{
    // Registration comes before reading, because the stored text refers to its components by class
    // name.
    RegisterDbClasses();
    RegisterDBControlsClasses();
    QFile file(kivtest::besideExecutable(KIV_DBCONTROLS_TEST_DATA "/dbcontrols.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    OwnedPtr<TProbeForm> form = readForm(text);
    // The cast does not check the class, so the data file must keep these two names on TDataSource
    // components; the asserts catch a missing one.
    auto *people = static_cast<TDataSource *>(form->FindComponent(u"PeopleSource"_s));
    auto *cities = static_cast<TDataSource *>(form->FindComponent(u"CitySource"_s));
    ASSERT_NE(people, nullptr);
    ASSERT_NE(cities, nullptr);
    for (const char *name : {"DBEdit1", "DBText1", "DBCheckBox1", "DBComboBox1", "DBListBox1",
             "DBRadioGroup1", "DBMemo1", "DBImage1", "DBLookupListBox1", "DBLookupComboBox1"}) {
        SCOPED_TRACE(name);
        // The result is null both for a missing component and for one that is not a
        // TDBFieldControl, so a single assert covers both.
        auto *control
            = dynamic_cast<TDBFieldControl *>(form->FindComponent(QString::fromUtf8(name)));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->DataSource(), people);
        EXPECT_FALSE(control->DataField().isEmpty());
    }
    auto *lookup = static_cast<TDBLookupComboBox *>(form->FindComponent(u"DBLookupComboBox1"_s));
    EXPECT_EQ(lookup->ListSource(), cities);
    EXPECT_EQ(lookup->KeyField(), u"ID"_s);
    auto *nav = static_cast<TDBNavigator *>(form->FindComponent(u"DBNavigator1"_s));
    EXPECT_EQ(nav->DataSource(), people);
    EXPECT_EQ(nav->VisibleButtons(), (TNavButtonSet {nbFirst, nbPrior, nbNext, nbLast, nbPost}));
    auto *check = static_cast<TDBCheckBox *>(form->FindComponent(u"DBCheckBox1"_s));
    EXPECT_EQ(check->ValueChecked(), u"Д;Да"_s);
    auto *group = static_cast<TDBRadioGroup *>(form->FindComponent(u"DBRadioGroup1"_s));
    EXPECT_EQ(group->Values()->Count(), 2);
    EXPECT_TRUE(static_cast<TDBEdit *>(form->FindComponent(u"DBEdit1"_s))->ReadOnly());

    // Written from the live form after the checks above, which read properties but set none.
    const QString written = dbnames_write(form.get());
    kivtest::expectSameLines(written, text);
}

} // namespace
} // namespace kiv
