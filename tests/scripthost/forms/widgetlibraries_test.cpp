// The script host's widget libraries over the recording host: what each registers, in which
// order, under which names; the rows' instance checks; the record the widget start-up fills.
#include "app/forms/widgetstartup.h"
#include "app/tstartup.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "scripthost/forms/controlsscriptlib.h"
#include "scripthost/forms/dbctrlsscriptlib.h"
#include "scripthost/forms/dialogsscriptlib.h"
#include "scripthost/forms/extctrlsscriptlib.h"
#include "scripthost/forms/formsscriptlib.h"
#include "scripthost/forms/registrationlog.h"
#include "scripthost/forms/stdctrlsscriptlib.h"
#include "scripthost/scriptlibs.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

// Checks the Controls, StdCtrls and ExtCtrls libraries against a recording host, and the record
// through which the program finds its widget libraries. The fixture needs only the root
// environment with the host installed; each of its tests registers one library and compares the
// log by counts, names and sample lines. The two tests outside the fixture register nothing: one
// walks the binding tables themselves, the other looks at the function pointers that adding the
// widget start-up steps leaves in the record.
class WidgetScriptLibrary : public RegistrationLogTest
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        RootEnv()->SetHost(host);
    }
    void TearDown() override { DoneRootEnv(); }
};

TEST_F(WidgetScriptLibrary, ControlsRegistersItsTableAsWritten)
{
    RegisterControlsScriptLib();
    // A complete comparison: 3 + 14 + 4 + 26 + 19 = 66 lines, and a kind not named here would fail
    // it.
    EXPECT_EQ(kinds(),
        (std::map<QString, int> {{u"ClassDescOf"_s, 3}, {u"AddProc"_s, 14}, {u"AddFunc"_s, 4},
            {u"AddProp"_s, 26}, {u"AddConst"_s, 19}}));
    expectClassesFirst(host->log);
    EXPECT_EQ(names(u"ClassDescOf"_s),
        (QStringList {u"TControl"_s, u"TWinControl"_s, u"TCustomControl"_s}));
    EXPECT_EQ(names(u"AddFunc"_s),
        (QStringList {u"TCONTROL.PERFORM"_s, u"TWINCONTROL.CANFOCUS"_s,
            u"TWINCONTROL.CONTAINSCONTROL"_s, u"TWINCONTROL.FOCUSED"_s}));
    // These names are in mixed case in the table and the host logs them unchanged. The lookup is
    // case-sensitive, so TWINCONTROL.TEXT would not be found in place of TWINControl.TEXT.
    const QStringList properties = names(u"AddProp"_s);
    for (const QString &name : {u"TControl.CAPTION"_s, u"TWINControl.TEXT"_s,
             u"TWINControl.ALIGN"_s, u"TWINCONTROL.HELPCONTEXT"_s, u"TWINControl.TABORDER"_s})
        EXPECT_TRUE(properties.contains(name)) << name.toStdString();
    // Cursor constants are negative, which the log must show with the sign. clNavy is 128 in the
    // blue byte: 128 * 65536 = 8388608.
    expectLines(host->log,
        {u"AddFunc TCONTROL.PERFORM proc [0 0 0]"_s, u"AddProc TCONTROL.SETBOUNDS proc [0 0 0 0]"_s,
            u"AddProc TCONTROL.HIDE proc [2]"_s, u"AddProc TWINCONTROL.SCALEBY proc [0 0]"_s,
            u"AddProp TWINCONTROL.CONTROLCOUNT proc nil"_s,
            u"AddProp TWINCONTROL.SHOWING proc nil"_s, u"AddProp TControl.CAPTION proc proc"_s,
            u"AddConst clNavy 8388608"_s, u"AddConst crSize -22"_s, u"AddConst crDrag -12"_s,
            u"AddConst alClient 5"_s, u"AddConst dmAutomatic 1"_s, u"AddConst mbMiddle 2"_s});
}

TEST_F(WidgetScriptLibrary, StdCtrlsRegistersItsTableAsWritten)
{
    RegisterStdCtrlsScriptLib();
    // 15 + 9 + 8 + 57 + 21 = 110 lines in all.
    EXPECT_EQ(kinds(),
        (std::map<QString, int> {{u"ClassDescOf"_s, 15}, {u"AddProc"_s, 9}, {u"AddFunc"_s, 8},
            {u"AddProp"_s, 57}, {u"AddConst"_s, 21}}));
    expectClassesFirst(host->log);
    // TButton has two rows in the table and is logged twice, so the 15 lines hold 14 different
    // names. Dropping the second row would change both this list and the count above.
    EXPECT_EQ(names(u"ClassDescOf"_s),
        (QStringList {u"TMemo"_s, u"TEdit"_s, u"TLabel"_s, u"TButton"_s, u"TComboBox"_s,
            u"TScrollBar"_s, u"TListBox"_s, u"TCustomListBox"_s, u"TRadioButton"_s, u"TCheckBox"_s,
            u"TCustomComboBox"_s, u"TButton"_s, u"TCustomEdit"_s, u"TGroupBox"_s,
            u"TCustomLabel"_s}));
    // The constructors follow an order of their own, not that of the classes. TCUSTOMMEMO.CREATE
    // is among them although the class list above has no TCustomMemo.
    EXPECT_EQ(names(u"AddFunc"_s),
        (QStringList {u"TGROUPBOX.CREATE"_s, u"TCUSTOMLABEL.CREATE"_s, u"TCUSTOMEDIT.CREATE"_s,
            u"TCUSTOMMEMO.CREATE"_s, u"TBUTTON.CREATE"_s, u"TRADIOBUTTON.CREATE"_s,
            u"TCUSTOMLISTBOX.CREATE"_s, u"TSCROLLBAR.CREATE"_s}));
    // The alignment numbers are not in left-to-right order: taRightJustify is 1 and taCenter is 2.
    expectLines(host->log,
        {u"AddFunc TCUSTOMEDIT.CREATE proc [0]"_s, u"AddProc TBUTTON.CLICK proc [2]"_s,
            u"AddProc TCUSTOMCOMBOBOX.SELECTALL proc [2]"_s,
            u"AddProp TEDIT.PASSWORDCHAR proc proc"_s, u"AddProp TCUSTOMMEMO.LINES proc proc"_s,
            u"AddProp TSCROLLBAR.LARGECHANGE proc proc"_s, u"AddConst taCenter 2"_s,
            u"AddConst taRightJustify 1"_s, u"AddConst ecLowerCase 2"_s,
            u"AddConst csOwnerDrawVariable 4"_s, u"AddConst cbGrayed 2"_s,
            u"AddConst lbOwnerDrawVariable 2"_s});
}

TEST_F(WidgetScriptLibrary, ExtCtrlsRegistersItsTableAsWritten)
{
    RegisterExtCtrlsScriptLib();
    // 16 + 1 + 9 + 2 + 19 = 47 lines in all.
    EXPECT_EQ(kinds(),
        (std::map<QString, int> {{u"ClassDescOf"_s, 16}, {u"AddProc"_s, 1}, {u"AddFunc"_s, 9},
            {u"AddProp"_s, 2}, {u"AddConst"_s, 19}}));
    expectClassesFirst(host->log);
    EXPECT_EQ(names(u"ClassDescOf"_s),
        (QStringList {u"TBevel"_s, u"TPanel"_s, u"TPageControl"_s, u"TTabSheet"_s, u"TTabControl"_s,
            u"TSplitter"_s, u"TProgressBar"_s, u"TShape"_s, u"TPaintBox"_s, u"TImage"_s,
            u"TTimer"_s, u"TCustomPanel"_s, u"TPage"_s, u"TNotebook"_s, u"TCustomRadioGroup"_s,
            u"TRadioGroup"_s}));
    // Equal numbers under one prefix are intended: bsRaised and bsSingle are both 1, as they are
    // separate constants with the same value.
    expectLines(host->log,
        {u"AddProc TSHAPE.STYLECHANGED proc [0]"_s, u"AddProp TPAINTBOX.CANVAS proc nil"_s,
            u"AddProp TIMAGE.CANVAS proc nil"_s, u"AddFunc TTIMER.CREATE proc [0]"_s,
            u"AddConst stCircle 5"_s, u"AddConst bsRightLine 5"_s, u"AddConst bsRaised 1"_s,
            u"AddConst bvRaised 2"_s, u"AddConst bsNone 0"_s, u"AddConst bsSingle 1"_s});
}

// Each member row checks its instance against the class its name is registered under; the
// constants carry the sizes their tables give them.
TEST(WidgetScriptLibraryTable, RowsCheckTheClassBeforeTheDotAndConstantsHaveTheirSizes)
{
    // The exceptions to the rule that a constant is a 64-bit integer: the colour is 32 bits wide
    // and the cursors 16. A constant added to a table with another size has to be added here.
    const std::map<QString, int> sized {{u"clNavy"_s, varInteger}, {u"crDefault"_s, varSmallint},
        {u"crArrow"_s, varSmallint}, {u"crCross"_s, varSmallint}, {u"crSize"_s, varSmallint},
        {u"crIBeam"_s, varSmallint}, {u"crHourglass"_s, varSmallint}, {u"crDrag"_s, varSmallint}};
    // Pointers to the tables, so that they are walked without being copied.
    for (const TBindingTable *table :
        {&ControlsScriptTable(), &StdCtrlsScriptTable(), &ExtCtrlsScriptTable()}) {
        for (const TBindingRow &row : *table) {
            SCOPED_TRACE(row.name.toStdString());
            if (row.kind == TBindingKind::Const) {
                const auto found = sized.find(row.name);
                // A name missing from the map is expected as varInt64: alClient is, while crSize
                // is found and expected as varSmallint.
                EXPECT_EQ(VarType(row.value), found == sized.end() ? varInt64 : found->second);
                continue;
            }
            if (row.kind == TBindingKind::Class)
                continue;
            // These tables have no plain routines, so a row that is neither class nor constant
            // must name a class. The test stops at one that does not, because the name is read
            // next.
            ASSERT_NE(row.nativeClass, nullptr);
            EXPECT_EQ(
                SplitMemberName(row.name).ClassName.toUpper(), row.nativeClass->name().toUpper());
        }
    }
}

// The widget start-up fills its six libraries before any step runs; the headless ones stay.
TEST(WidgetScriptLibraryRecord, TheWidgetStartupHandsItsLibrariesOver)
{
    // A copy, so that clearing the fields below does not change it; the headless libraries are
    // compared with it at the end.
    const TStdScriptLibraries before = StdScriptLibraries();
    // The six fields are emptied first. Otherwise values left by an earlier test in the same
    // process could make the checks pass.
    StdScriptLibraries().RegisterControlsScriptLib = nullptr;
    StdScriptLibraries().RegisterDBCtrlsScriptLib = nullptr;
    StdScriptLibraries().RegisterDialogsScriptLib = nullptr;
    StdScriptLibraries().RegisterExtCtrlsScriptLib = nullptr;
    StdScriptLibraries().RegisterFormsScriptLib = nullptr;
    StdScriptLibraries().RegisterStdCtrlsScriptLib = nullptr;
    {
        // The steps are added but never started, so whatever is in the record afterwards was put
        // there by adding them.
        TStartup startup;
        AddWidgetStartupSteps(startup);
    }
    // A reference to the live record, not a copy like the one above.
    const TStdScriptLibraries &filled = StdScriptLibraries();
    EXPECT_EQ(filled.RegisterControlsScriptLib, &RegisterControlsScriptLib);
    EXPECT_EQ(filled.RegisterDBCtrlsScriptLib, &RegisterDBCtrlsScriptLib);
    EXPECT_EQ(filled.RegisterDialogsScriptLib, &RegisterDialogsScriptLib);
    EXPECT_EQ(filled.RegisterExtCtrlsScriptLib, &RegisterExtCtrlsScriptLib);
    EXPECT_EQ(filled.RegisterFormsScriptLib, &RegisterFormsScriptLib);
    EXPECT_EQ(filled.RegisterStdCtrlsScriptLib, &RegisterStdCtrlsScriptLib);
    // Three of the headless libraries stand for the rest: their fields must be as they were,
    // whether set or null.
    EXPECT_EQ(filled.RegisterClassesScriptLib, before.RegisterClassesScriptLib);
    EXPECT_EQ(filled.RegisterDBScriptLib, before.RegisterDBScriptLib);
    EXPECT_EQ(filled.RegisterMathScriptLib, before.RegisterMathScriptLib);
}

} // namespace
} // namespace kiv
