#include "platform/classes/classregistry.h"
#include "platform/dbcontrols/dbcontrolsstartup.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The step adds the data-aware controls on top of the forms layer's classes and takes back only
// what it added: the forms layer's ancestors of those controls stay creatable by name.
TEST(DBControlsStartup, registersTheControlsAndUndoesOnlyItsOwnNames)
{
    UnregisterDBControlsClasses();
    ASSERT_EQ(GetClass(u"TDBEdit"_s), nullptr)
        << "the forms layer alone names no data-aware control";
    ASSERT_NE(GetClass(u"TMaskEdit"_s), nullptr);
    ASSERT_NE(GetClass(u"TCustomComboBox"_s), nullptr);

    RegisterDBControlsClasses();
    for (const QString &name : {u"TDBEdit"_s, u"TDBText"_s, u"TDBCheckBox"_s, u"TDBComboBox"_s,
             u"TDBListBox"_s, u"TDBRadioGroup"_s, u"TDBMemo"_s, u"TDBImage"_s, u"TDBNavigator"_s,
             u"TDBLookupListBox"_s, u"TDBLookupComboBox"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NE(GetClass(name), nullptr);
    }

    UnregisterDBControlsClasses();
    EXPECT_EQ(GetClass(u"TDBEdit"_s), nullptr);
    EXPECT_EQ(GetClass(u"TDBLookupComboBox"_s), nullptr);
    EXPECT_NE(GetClass(u"TMaskEdit"_s), nullptr);
    EXPECT_NE(GetClass(u"TCustomComboBox"_s), nullptr);
    EXPECT_NE(GetClass(u"TCustomListBox"_s), nullptr);
}

} // namespace
} // namespace kiv
