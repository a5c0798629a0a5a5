// The routine libraries over the recording script host: the counts of each kind, the order of the
// names and their help texts; and money rounding reached through the root's late-bound view, as
// the operation class tyRound reaches it.
#include "env/trootenv.h"
#include "platform/core/dispatchlike.h"
#include "scriptharness.h"
#include "scripthost/dialogutilsscriptlib.h"
#include "scripthost/mathscriptlib.h"
#include "scripthost/roundsumscriptlib.h"
#include "scripthost/systemscriptlib.h"
#include "scripthost/sysutilsscriptlib.h"
#include "support/fakeclsroot.h"

#include <array>
#include <gtest/gtest.h>
#include <map>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

// Remembers each help text with the registration line it went on.
class CaptionLog : public FakeItem
{
public:
    explicit CaptionLog(const QStringList &log)
        : m_log(log)
    { }
    void SetCaption(const QString &text) override
    {
        // The registration must be logged before its caption is set, since the last log line
        // supplies the name: after "AddFunc DlgYN proc ..." the second word gives "DlgYN = " and
        // then the text. An empty log would break last().
        lines.append(m_log.last().section(u' ', 1, 1) + u" = "_s + text);
    }
    QStringList lines;

private:
    // A reference, so lines logged after construction are seen; the log must outlive this object.
    const QStringList &m_log;
};

// Gives each test a new root environment with a recording host in it. The Register functions then
// write to host->log, which kinds() and names() take apart by words, while help texts collect in
// captions.
class RoutineLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        RootEnv()->SetHost(host);
        // The host is given the address of the fixture's own member, through which the help texts
        // reach captions.lines.
        host->answer = &captions;
    }
    void TearDown() override { DoneRootEnv(); }

    // Tallies the first word of each log line. A kind that was not registered has no entry, so
    // comparing the whole map also rules out unexpected kinds.
    std::map<QString, int> kinds() const
    {
        std::map<QString, int> counts;
        for (const QString &line : host->log)
            ++counts[line.section(u' ', 0, 0)];
        return counts;
    }
    // Takes the second word of each line in log order, repeats included, so a comparison checks
    // order and duplicates too.
    QStringList names() const
    {
        QStringList found;
        for (const QString &line : host->log)
            found.append(line.section(u' ', 1, 1));
        return found;
    }

    std::shared_ptr<FakeClsRoot> host = std::make_shared<FakeClsRoot>();
    // Declared after host because its initialiser reads host->log, and members are initialised in
    // order of declaration.
    CaptionLog captions {host->log};
};

TEST_F(RoutineLibrary, RoundSumRegistersFiveFunctionsOfValueParameters)
{
    RegisterRoundSumScriptLib();
    // Each 0 stands for a parameter passed by value. Comparing the whole log also fixes the order
    // and shows that nothing else is registered.
    EXPECT_EQ(host->log,
        (QStringList {u"AddFunc ROUNDSUM1 proc [0 0]"_s, u"AddFunc ROUNDSUM2 proc [0 0]"_s,
            u"AddFunc ROUNDSUM3 proc [0 0]"_s, u"AddFunc ROUNDSUM4 proc [0 0]"_s,
            u"AddFunc ROUNDSUM proc [0 0 0]"_s}));
}

TEST_F(RoutineLibrary, DialogUtilsRegistersItsRoutinesThenTheDataSetProperties)
{
    RegisterDialogUtilsScriptLib();
    const std::map<QString, int> expected {
        {u"AddProc"_s, 1}, {u"AddFunc"_s, 23}, {u"AddIndexedProp"_s, 6}};
    EXPECT_EQ(kinds(), expected);
    EXPECT_EQ(names(),
        (QStringList {u"DlgYN"_s, u"SelectFile"_s, u"SelectFiles"_s, u"CheckNameList"_s,
            u"CheckFieldNameList"_s, u"KIVDefaultDate"_s, u"SetKIVDefaultDate"_s, u"BeginOfYear"_s,
            u"BeginOfMonth"_s, u"BeginOfNextMonth"_s, u"EndOfMonth"_s, u"EndOfPrevMonth"_s,
            u"SqrPow"_s, u"GetMonthStr"_s, u"BuildDateString"_s, u"fname2name"_s, u"GetWord"_s,
            u"RefreshLookups"_s, u"BuildCurrencyString"_s, u"BuildCurrencyNumString"_s,
            u"str2md5"_s, u"dsp"_s, u"tooem"_s, u"fromoem"_s, u"TDataSet.F"_s,
            u"TDataSet.AsFloat"_s, u"TDataSet.AsString"_s, u"TDataSet.AsInteger"_s,
            u"TDataSet.AsBoolean"_s, u"TDataSet.AsDateTime"_s}));
    EXPECT_TRUE(host->log.contains(u"AddIndexedProp TDataSet.AsFloat 1 proc proc"_s));
    EXPECT_TRUE(host->log.contains(u"AddFunc GetWord proc [0 0 0]"_s));
    EXPECT_TRUE(host->log.contains(u"AddFunc KIVDefaultDate proc [2]"_s));
    // Of the 30 rows (1 + 23 + 6), 22 carry a help text.
    EXPECT_EQ(captions.lines.size(), 22);
    for (const QString &line :
        {u"DlgYN = Запрос в виде Yes/No"_s, u"SelectFiles = Выбор файла по расширению"_s,
            u"SetKIVDefaultDate = Дата по умолчанию"_s,
            u"SqrPow = Число в любой степени (Result := Exp(Ln(Value) * Pow))"_s,
            u"GetMonthStr = Дата в виде строки \"месяц ГГГГ\""_s,
            u"BuildDateString = Дата в виде строки \"ДД месяца ГГГГ г.\""_s,
            u"RefreshLookups = Обновляет Lookup-поля, связанные с заданным"_s,
            u"BuildCurrencyNumString = Сумма со знаком = вместо копеек"_s,
            u"dsp = Возвражает IDispatch для заданного объекта"_s})
        EXPECT_TRUE(captions.lines.contains(line)) << line.toStdString();
}

TEST_F(RoutineLibrary, SystemRegistersItsRoutinesAndPiInOrder)
{
    RegisterSystemScriptLib();
    // The 39 rows include pi, which stands fifth among the names, between the output routines and
    // the string ones.
    const std::map<QString, int> expected {
        {u"AddProc"_s, 15}, {u"AddFunc"_s, 23}, {u"AddConst"_s, 1}};
    EXPECT_EQ(kinds(), expected);
    EXPECT_EQ(names(),
        (QStringList {u"Halt0"_s, u"Halt"_s, u"Print"_s, u"PrintError"_s, u"pi"_s, u"SetLength"_s,
            u"Length"_s, u"Insert"_s, u"Pos"_s, u"Copy"_s, u"Delete"_s, u"TOBJECT.FREE"_s,
            u"TOBJECT.CLEANUPINSTANCE"_s, u"TOBJECT.CLASSNAME"_s, u"TOBJECT.CLASSNAMEIS"_s,
            u"TOBJECT.INSTANCESIZE"_s, u"TOBJECT.DISPATCH"_s, u"TOBJECT.DEFAULTHANDLER"_s,
            u"IORESULT"_s, u"MOVE"_s, u"PARAMCOUNT"_s, u"PARAMSTR"_s, u"RANDOMIZE"_s, u"UPCASE"_s,
            u"VARCLEAR"_s, u"VARTYPE"_s, u"VARASTYPE"_s, u"VARISEMPTY"_s, u"VARISNULL"_s,
            u"VARTOSTR"_s, u"VARFROMDATETIME"_s, u"VARTODATETIME"_s, u"VARARRAYOF"_s,
            u"VARARRAYDIMCOUNT"_s, u"VARARRAYLOWBOUND"_s, u"VARARRAYHIGHBOUND"_s, u"VARARRAYREF"_s,
            u"VARISARRAY"_s, u"UNIQUESTRING"_s}));
    // A 1 marks a parameter passed by reference: the target string is the second one of Insert but
    // the first of Delete and SetLength.
    for (const QString &line : {u"AddProc Print proc [3]"_s, u"AddProc SetLength proc [1 0]"_s,
             u"AddProc Insert proc [0 1 0]"_s, u"AddProc Delete proc [1 0 0]"_s,
             u"AddProc TOBJECT.DISPATCH proc [1]"_s, u"AddProc MOVE proc [0 1 0]"_s,
             u"AddProc VARCLEAR proc [1]"_s, u"AddFunc Pos proc [0 0]"_s,
             u"AddFunc TOBJECT.CLASSNAME proc [2]"_s})
        EXPECT_TRUE(host->log.contains(line)) << line.toStdString();
}

TEST_F(RoutineLibrary, SysUtilsAndMathRegisterTheirRoutinesInOrder)
{
    RegisterSysUtilsScriptLib();
    EXPECT_EQ(kinds(), (std::map<QString, int> {{u"AddProc"_s, 3}, {u"AddFunc"_s, 22}}));
    EXPECT_EQ(names(),
        (QStringList {u"IntToHex"_s, u"IntToStr"_s, u"AnsiUpperCase"_s, u"AnsiLowerCase"_s,
            u"FloatToStr"_s, u"AnsiCompareStr"_s, u"AnsiCompareText"_s, u"Trim"_s, u"TrimLeft"_s,
            u"TrimRight"_s, u"Val"_s, u"Date"_s, u"Time"_s, u"Now"_s, u"StrToDate"_s,
            u"StrToDateTime"_s, u"StrToTime"_s, u"DateToStr"_s, u"DecodeDate"_s, u"EncodeDate"_s,
            u"FormatDateTime"_s, u"StrToInt"_s, u"StrToFloat"_s, u"FormatFloat"_s, u"Abort"_s}));
    EXPECT_TRUE(host->log.contains(u"AddProc Val proc [0 1 1]"_s));
    EXPECT_TRUE(host->log.contains(u"AddProc DecodeDate proc [0 1 1 1]"_s));
    // Without this the counts and names below would include the 25 SysUtils rows. The captions are
    // not reset, so the last check covers both libraries.
    host->log.clear();
    RegisterMathScriptLib();
    EXPECT_EQ(kinds(), (std::map<QString, int> {{u"AddFunc"_s, 7}}));
    EXPECT_EQ(names(),
        (QStringList {u"Abs"_s, u"Ln"_s, u"Exp"_s, u"LnXP1"_s, u"Frac"_s, u"Int"_s, u"Ceil"_s}));
    EXPECT_TRUE(captions.lines.isEmpty());
}

// Halt hands its code to the hook; the default hook would end the process.
TEST(ScriptExitHook, HaltHandsTheCodeToTheHook)
{
    scriptharness::System system;
    std::vector<int> codes;
    // The hook outlives this test, so the earlier one is kept and put back below; the lambda
    // refers to the local codes and must not stay installed once they are gone.
    const TScriptExitHook previous
        = SetScriptExitHook([&codes](int code) { codes.push_back(code); });
    const std::shared_ptr<IDispatchLike> &view = RootEnv()->HostDispatch();
    for (long long code : {300LL, 7LL, -1LL})
        view->invoke(u"Halt"_s, std::array<Variant, 1> {Variant(code)});
    view->invoke(u"Halt0"_s, {});
    SetScriptExitHook(previous);
    // 300 is capped at 255, 7 passes unchanged, -1 becomes 255, and Halt0 takes no argument and
    // gives 0.
    EXPECT_EQ(codes, (std::vector<int> {255, 7, 255, 0}));
    struct Case
    {
        long long code;
        int expected;
    };
    // Codes above 255 are capped, so 256 gives 255 and not 0. Negative ones keep their low eight
    // bits: -2 gives 256 - 2 = 254 and -256 gives 0.
    for (const Case &c : {Case {0, 0}, Case {255, 255}, Case {256, 255}, Case {300, 255},
             Case {-1, 255}, Case {-2, 254}, Case {-256, 0}})
        EXPECT_EQ(HaltExitCode(c.code), c.expected) << c.code;
}

// What tyRound calls: "RoundSum" (value, Limit, Mode) through the root's late-bound view.
TEST(RoundSumLateBound, TheRootsViewReachesTheScriptFunction)
{
    scriptharness::System system;
    const std::shared_ptr<IDispatchLike> &view = RootEnv()->HostDispatch();
    ASSERT_TRUE(view);
    struct Case
    {
        double value, limit;
        int mode;
        double expected;
    };
    // Mode 1 takes 2.5 by 1 to 3; mode 7 is outside 1 to 4, so 2.5 comes back as it was. A limit
    // of -100 rounds to hundredths.
    for (const Case &c : {Case {2.5, 1, 1, 3}, Case {0.15, -100, 3, 0.15},
             Case {-1234.5648, -100, 1, -1234.56}, Case {2.5, 1, 7, 2.5}}) {
        const std::array<Variant, 3> arguments {
            Variant(c.value), Variant(c.limit), Variant(c.mode)};
        // The library registers the name as ROUNDSUM; the view finds it in this spelling too, so
        // the lookup does not depend on case.
        EXPECT_DOUBLE_EQ(view->invoke(u"RoundSum"_s, arguments).toDouble(), c.expected) << c.value;
    }
}

} // namespace
} // namespace kiv
