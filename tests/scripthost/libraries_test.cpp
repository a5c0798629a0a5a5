// The Classes and data-set libraries over the recording script host: what each registers, in
// which order, under which names; and the order of the standard libraries.
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "foundation/tkiverror.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "scripthost/classesscriptlib.h"
#include "scripthost/dbscriptlib.h"
#include "scripthost/scriptlibs.h"
#include "support/fakeclsroot.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

// Registration runs against a recording host whose log gains one text line per entry made, and the
// fixture's tests compare that log with expected counts, orders and exact lines. SetUp puts the
// host behind the root environment, a test then calls a register function, and the helpers cut the
// same log by kind, by class and by member. The tests without the fixture read the binding tables
// directly, call row callbacks on a real list, or run the standard sequence with stub functions
// that write to a shared list.
class ScriptLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        // The root environment has to exist before RootEnv() can be given the host, and both steps
        // must come before a library registers.
        InitRootEnv();
        RootEnv()->SetHost(host);
    }
    // The fixture still holds its own reference to the host here, so the log outlives the root
    // environment.
    void TearDown() override { DoneRootEnv(); }

    // The log lines by their first word.
    std::map<QString, int> kinds() const
    {
        std::map<QString, int> counts;
        // A kind seen for the first time starts at 0 and becomes 1. A kind that does not occur
        // gets no key, which the size check in expectCounts relies on.
        for (const QString &line : host->log)
            ++counts[line.section(u' ', 0, 0)];
        return counts;
    }

    // GoogleTest builds a new fixture object for each test, so lines logged by one test are not
    // counted in the next.
    std::shared_ptr<FakeClsRoot> host = std::make_shared<FakeClsRoot>();
};

// Filled by position: {5, 21, 17, 10, 6, 10} means 5 classes, 21 procedures, 17 functions, 10
// properties, 6 indexed properties and 10 constants. Reordering the fields would still compile but
// change what the calls expect.
struct Counts
{
    int classes, procedures, functions, properties, indexed, constants;
};

void expectCounts(const std::map<QString, int> &kinds, const Counts &expected)
{
    auto count = [&kinds](const char *kind) {
        // A lookup with find leaves the const map alone and lets an absent kind count as 0 instead
        // of failing.
        const auto found = kinds.find(QString::fromLatin1(kind));
        return found == kinds.end() ? 0 : found->second;
    };
    EXPECT_EQ(count("ClassDescOf"), expected.classes);
    EXPECT_EQ(count("AddProc"), expected.procedures);
    EXPECT_EQ(count("AddFunc"), expected.functions);
    EXPECT_EQ(count("AddProp"), expected.properties);
    EXPECT_EQ(count("AddIndexedProp"), expected.indexed);
    EXPECT_EQ(count("AddConst"), expected.constants);
    // With six non-zero counts above, a size of 6 leaves no room for a seventh kind. An expected
    // count of 0 would fail here, so the helper suits only libraries that register all six kinds.
    EXPECT_EQ(kinds.size(), 6u) << "nothing else is registered";
}

// Classes first, then the rest; answers the class lines.
QStringList classesFirst(const QStringList &log)
{
    QStringList classes;
    bool membersBegun = false;
    for (const QString &line : log) {
        if (line.startsWith(u"ClassDescOf "_s)) {
            // An EXPECT rather than an ASSERT, because a function that returns a value cannot use
            // the fatal form; the scan goes on and reports each late class.
            EXPECT_FALSE(membersBegun) << line.toStdString() << " after a member";
            // The prefix with its space is 12 characters long, so "ClassDescOf TList" leaves
            // "TList".
            classes.append(line.mid(12));
        } else {
            membersBegun = true;
        }
    }
    return classes;
}

// The lines naming members of the class, in order, without their kinds.
QStringList membersOf(const QStringList &log, const QString &className)
{
    QStringList names;
    for (const QString &line : log) {
        // The second word holds class, member and result type: "AddFunc TLIST.EXPAND:TList proc
        // [2]" gives "TLIST.EXPAND:TList", from which the steps below keep "EXPAND".
        const QString name = line.section(u' ', 1, 1);
        // Case is ignored because one class is logged in several spellings, such as TDATASET.EOF
        // and TDataSet.FieldValues. The dot test drops the class's own line, whose second word is
        // the bare class name.
        if (name.section(u'.', 0, 0).compare(className, Qt::CaseInsensitive) == 0
            && name.contains(u'.'))
            names.append(name.section(u'.', 1).section(u':', 0, 0));
    }
    return names;
}

TEST_F(ScriptLibrary, ClassesRegistersThePartsTable)
{
    RegisterClassesScriptLib();
    // The four member kinds add up to 54. The lists below account for 15 + 5 + 9 + 24 = 53, and
    // TPERSISTENT.ASSIGN is the last one.
    expectCounts(kinds(), {5, 21, 17, 10, 6, 10});
    EXPECT_EQ(classesFirst(host->log),
        (QStringList {
            u"TList"_s, u"TComponent"_s, u"TStrings"_s, u"TStringList"_s, u"TPersistent"_s}));
    // The class name matches in any case, but the member names are compared exactly, hence "Items"
    // among the capitals.
    EXPECT_EQ(membersOf(host->log, u"TLIST"_s),
        (QStringList {u"ADD"_s, u"CLEAR"_s, u"DELETE"_s, u"EXCHANGE"_s, u"EXPAND"_s, u"FIRST"_s,
            u"INDEXOF"_s, u"INSERT"_s, u"LAST"_s, u"MOVE"_s, u"REMOVE"_s, u"PACK"_s, u"CAPACITY"_s,
            u"COUNT"_s, u"Items"_s}));
    EXPECT_EQ(membersOf(host->log, u"TSTRINGLIST"_s),
        (QStringList {u"Create"_s, u"FIND"_s, u"SORT"_s, u"DUPLICATES"_s, u"SORTED"_s}));
    EXPECT_EQ(membersOf(host->log, u"TCOMPONENT"_s),
        (QStringList {u"FINDCOMPONENT"_s, u"GETPARENTCOMPONENT"_s, u"HASPARENT"_s,
            u"INSERTCOMPONENT"_s, u"REMOVECOMPONENT"_s, u"COMPONENTCOUNT"_s, u"COMPONENTINDEX"_s,
            u"OWNER"_s, u"COMPONENTS"_s}));
    EXPECT_EQ(membersOf(host->log, u"TSTRINGS"_s).size(), 24);
    const QStringList lines[] = {
        {u"AddFunc TLIST.ADD proc [0]"_s},
        {u"AddFunc TLIST.EXPAND:TList proc [2]"_s},
        {u"AddIndexedProp TLIST.Items:TObject 1 proc proc"_s},
        {u"AddIndexedProp TSTRINGS.Names 1 proc nil"_s},
        {u"AddIndexedProp TSTRINGS.Values 1 proc proc"_s},
        {u"AddFunc TSTRINGS.ADDOBJECT proc [0 0]"_s},
        {u"AddProp TSTRINGS.COUNT proc nil"_s},
        {u"AddProc TSTRINGS.LOADFROMFILE proc [0]"_s},
        {u"AddFunc TSTRINGLIST.Create proc [2]"_s},
        {u"AddFunc TSTRINGLIST.FIND proc [0 1]"_s},
        {u"AddProp TSTRINGLIST.DUPLICATES proc proc"_s},
        {u"AddFunc TCOMPONENT.FINDCOMPONENT:TComponent proc [0]"_s},
        {u"AddProp TCOMPONENT.OWNER:TComponent proc nil"_s},
        {u"AddIndexedProp TCOMPONENT.COMPONENTS:TComponent 1 proc nil"_s},
        {u"AddProc TPERSISTENT.ASSIGN proc [0]"_s},
        {u"AddConst ssShift 0"_s},
        {u"AddConst ssDouble 6"_s},
        {u"AddConst dupError 2"_s},
    };
    // Whole lines are compared, so a nil in place of a proc or a different bracket list fails, and
    // the message names the missing line.
    for (const QStringList &line : lines)
        EXPECT_TRUE(host->log.contains(line.front())) << line.front().toStdString();
}

TEST_F(ScriptLibrary, DataSetRegistersThePartsTable)
{
    RegisterDBScriptLib();
    // Here the member kinds add up to 113, which the sizes below use up: 3 + 11 + 25 + 27 + 47.
    // The field classes derived for single data types therefore register no members of their own.
    expectCounts(kinds(), {21, 36, 19, 57, 1, 38});
    EXPECT_EQ(classesFirst(host->log),
        (QStringList {u"TDataSource"_s, u"TField"_s, u"TDataSet"_s, u"TParams"_s, u"TParam"_s,
            u"TStringField"_s, u"TIntegerField"_s, u"TSmallintField"_s, u"TWordField"_s,
            u"TFloatField"_s, u"TCurrencyField"_s, u"TBCDField"_s, u"TBooleanField"_s,
            u"TDateTimeField"_s, u"TDateField"_s, u"TTimeField"_s, u"TBlobField"_s,
            u"TBytesField"_s, u"TVarBytesField"_s, u"TMemoField"_s, u"TGraphicField"_s}));
    const QStringList lines[] = {
        {u"AddProc TDATASET.APPENDRECORD proc [3]"_s},
        {u"AddProc TDATASET.INSERTRECORD proc [3]"_s},
        {u"AddFunc TDATASET.LOCATE proc [0 0 0]"_s},
        {u"AddFunc TDATASET.LOOKUP proc [0 0 0]"_s},
        {u"AddFunc TDATASET.tryPOST proc [2]"_s},
        {u"AddFunc TDATASET.FIELDBYNAME:TField proc [0]"_s},
        {u"AddIndexedProp TDataSet.FieldValues 1 proc proc"_s},
        {u"AddProp TDATASET.EOF proc nil"_s},
        {u"AddProp TDATASET.BOOKMARK proc proc"_s},
        {u"AddProp TDATASET.DATASOURCE:TDataSource proc nil"_s},
        {u"AddProp TDATASOURCE.DATASET:TDataSet proc proc"_s},
        {u"AddProc TField.RefreshLookupList proc [2]"_s},
        {u"AddProp TFIELD.AsLargeInt proc proc"_s},
        {u"AddProp TFIELD.OLDVALUE proc nil"_s},
        {u"AddProp TPARAM.ISNULL proc nil"_s},
        {u"AddFunc TPARAM.CREATE proc [0 0]"_s},
        {u"AddFunc TPARAMS.CREATEPARAM proc [0 0 0]"_s},
        {u"AddFunc TPARAMS.PARAMBYNAME:TParam proc [0]"_s},
        {u"AddConst ftUnknown 0"_s},
        {u"AddConst ftTypedBinary 21"_s},
        {u"AddConst ixExpression 4"_s},
        {u"AddConst ixCaseInsensitive 3"_s},
        {u"AddConst ptResult 4"_s},
        {u"AddConst ukDelete 2"_s},
        {u"AddConst upWhereKeyOnly 2"_s},
    };
    for (const QStringList &line : lines)
        EXPECT_TRUE(host->log.contains(line.front())) << line.front().toStdString();
    EXPECT_EQ(membersOf(host->log, u"TDATASOURCE"_s),
        (QStringList {u"EDIT"_s, u"ISLINKEDTO"_s, u"DATASET"_s}));
    EXPECT_EQ(membersOf(host->log, u"TPARAMS"_s).size(), 11);
    EXPECT_EQ(membersOf(host->log, u"TPARAM"_s).size(), 25);
    EXPECT_EQ(membersOf(host->log, u"TFIELD"_s).size(), 27);
    EXPECT_EQ(membersOf(host->log, u"TDATASET"_s).size(), 47);
}

// Each member row checks its instance against the class its name is registered under, and every
// constant is a 64-bit ordinal.
TEST(ScriptLibraryTable, RowsCheckTheClassBeforeTheDotAndConstantsAre64Bit)
{
    for (const TBindingTable *table : {&ClassesScriptTable(), &DBScriptTable()}) {
        for (const TBindingRow &row : *table) {
            SCOPED_TRACE(row.name.toStdString());
            if (row.kind == TBindingKind::Const) {
                EXPECT_EQ(VarType(row.value), varInt64);
                continue;
            }
            // Class rows name no member, and a row without a native class has nothing to compare
            // with.
            if (row.kind == TBindingKind::Class || !row.nativeClass)
                continue;
            // Both sides are upper-cased because rows spell the class as TLIST or TField alike.
            EXPECT_EQ(
                SplitMemberName(row.name).ClassName.toUpper(), row.nativeClass->name().toUpper());
        }
    }
}

TEST_F(ScriptLibrary, HelpTextsGoOnlyOnEntriesThatWereMade)
{
    const TBindingTable table {
        ConstRow(u"Answer"_s, Variant(42)).withHelp(u"Ответ"_s),
        HandProcRow(u"Nothing"_s, nullptr, [](Variant &, TObject *, Variant *, int) {}, {})
            .withHelp(u"Ничего"_s),
    };
    RegisterBindingTable(table);
    // No answer has been set on the host yet, so the help texts have no item to go to; both rows
    // must still be registered, in table order.
    EXPECT_EQ(host->log, (QStringList {u"AddConst Answer 42"_s, u"AddProc Nothing proc [2]"_s}));

    FakeItem made;
    host->answer = &made;
    // Only the second row is registered again, so the caption can come from that row's help text
    // alone.
    RegisterBindingTable({table[1]});
    EXPECT_EQ(made.caption, u"Ничего"_s);
}

// The result refers into the table, which must outlive it. Names are matched exactly, and a
// missing row throws because there is no row to refer to.
const TBindingRow &rowNamed(const TBindingTable &table, const QString &name)
{
    for (const TBindingRow &row : table) {
        if (row.name == name)
            return row;
    }
    throw std::runtime_error("no row " + name.toStdString());
}

// The class library's own exceptions pass through the callbacks unchanged, the list as the
// failing operation leaves it.
TEST(ScriptLibraryTable, PlatformExceptionsPassUnchanged)
{
    OwnedPtr<TStringList> list(TStringList::Create());
    // The single "a" in a sorted list set to dupError makes the later add of "a" a duplicate to be
    // refused.
    list->Add(u"a"_s);
    list->SetSorted(true);
    list->SetDuplicates(dupError);
    Variant result;
    Variant text[] = {Variant(u"a"_s)};
    // The trailing 0 is the index of the last argument, so a one-element array passes 0.
    EXPECT_THROW(
        rowNamed(ClassesScriptTable(), u"TSTRINGS.ADD"_s).proc(result, list.get(), text, 0),
        EStringListError);
    EXPECT_EQ(list->Count(), 1);
    // With one string in the list only index 0 exists, so 3 is out of range.
    Variant index[] = {Variant(3)};
    EXPECT_THROW(
        rowNamed(ClassesScriptTable(), u"TSTRINGS.DELETE"_s).proc(result, list.get(), index, 0),
        EStringListError);
    // A nil source raises the program's own error type, not the list's.
    Variant nil[] = {ObjectToVariant(nullptr)};
    EXPECT_THROW(
        rowNamed(ClassesScriptTable(), u"TSTRINGS.ADDSTRINGS"_s).proc(result, list.get(), nil, 0),
        TKIVError);
    // Neither the failed delete nor the failed ADDSTRINGS may have changed the list.
    EXPECT_EQ(list->Count(), 1);
}

// Global because the stubs below are lambdas without captures, stored as plain function pointers,
// and so cannot carry a list of their own.
QStringList g_called;

TEST(StdScriptLibraries, RegisterInTheirOrderSkippingNil)
{
    TStdScriptLibraries libraries;
    libraries.RegisterClassesScriptLib = [] { g_called.append(u"Classes"_s); };
    libraries.RegisterControlsScriptLib = [] { g_called.append(u"Controls"_s); };
    libraries.RegisterDBScriptLib = [] { g_called.append(u"DB"_s); };
    libraries.RegisterDBCtrlsScriptLib = [] { g_called.append(u"DBCtrls"_s); };
    libraries.RegisterDialogsScriptLib = [] { g_called.append(u"Dialogs"_s); };
    libraries.RegisterExtCtrlsScriptLib = [] { g_called.append(u"ExtCtrls"_s); };
    libraries.RegisterFormsScriptLib = [] { g_called.append(u"Forms"_s); };
    libraries.RegisterMathScriptLib = [] { g_called.append(u"Math"_s); };
    libraries.RegisterStdCtrlsScriptLib = [] { g_called.append(u"StdCtrls"_s); };
    libraries.RegisterSystemScriptLib = [] { g_called.append(u"System"_s); };
    libraries.RegisterSysUtilsScriptLib = [] { g_called.append(u"SysUtils"_s); };
    libraries.RegisterRoundSumScriptLib = [] { g_called.append(u"RoundSum"_s); };
    libraries.RegisterDialogUtilsScriptLib = [] { g_called.append(u"DialogUtils"_s); };
    // The list outlives the test body, so a repeated run in the same process would otherwise start
    // with old names.
    g_called.clear();
    RegisterStdScriptLibraries(libraries);
    EXPECT_EQ(g_called,
        (QStringList {u"Classes"_s, u"Controls"_s, u"DB"_s, u"DBCtrls"_s, u"Dialogs"_s,
            u"ExtCtrls"_s, u"Forms"_s, u"Math"_s, u"StdCtrls"_s, u"System"_s, u"SysUtils"_s,
            u"RoundSum"_s, u"DialogUtils"_s}));

    // Two entries from the middle are emptied: the other eleven must still run, in unchanged
    // order.
    libraries.RegisterControlsScriptLib = nullptr;
    libraries.RegisterSystemScriptLib = nullptr;
    g_called.clear();
    RegisterStdScriptLibraries(libraries);
    EXPECT_EQ(g_called,
        (QStringList {u"Classes"_s, u"DB"_s, u"DBCtrls"_s, u"Dialogs"_s, u"ExtCtrls"_s, u"Forms"_s,
            u"Math"_s, u"StdCtrls"_s, u"SysUtils"_s, u"RoundSum"_s, u"DialogUtils"_s}));

    // The default set must point at the real register functions. Only addresses are compared and
    // nothing is called, so no root environment is needed.
    EXPECT_EQ(StdScriptLibraries().RegisterClassesScriptLib, &RegisterClassesScriptLib);
    EXPECT_EQ(StdScriptLibraries().RegisterDBScriptLib, &RegisterDBScriptLib);
}

} // namespace
} // namespace kiv
