// The routine libraries over the recording script host: the counts of each kind, the order of the
// names and their help texts; and money rounding reached through the root's late-bound view, as
// the operation class tyRound reaches it.
#include "env/trootenv.h"
#include "platform/core/dispatchlike.h"
#include "scriptharness.h"
#include "scripthost/dialogutilsscriptlib.h"
#include "scripthost/roundsumscriptlib.h"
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
        lines.append(m_log.last().section(u' ', 1, 1) + u" = "_s + text);
    }
    QStringList lines;

private:
    const QStringList &m_log;
};

class RoutineLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        RootEnv()->SetHost(host);
        host->answer = &captions;
    }
    void TearDown() override { DoneRootEnv(); }

    std::map<QString, int> kinds() const
    {
        std::map<QString, int> counts;
        for (const QString &line : host->log)
            ++counts[line.section(u' ', 0, 0)];
        return counts;
    }
    QStringList names() const
    {
        QStringList found;
        for (const QString &line : host->log)
            found.append(line.section(u' ', 1, 1));
        return found;
    }

    std::shared_ptr<FakeClsRoot> host = std::make_shared<FakeClsRoot>();
    CaptionLog captions {host->log};
};

TEST_F(RoutineLibrary, RoundSumRegistersFiveFunctionsOfValueParameters)
{
    RegisterRoundSumScriptLib();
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
    for (const Case &c : {Case {2.5, 1, 1, 3}, Case {0.15, -100, 3, 0.15},
             Case {-1234.5648, -100, 1, -1234.56}, Case {2.5, 1, 7, 2.5}}) {
        const std::array<Variant, 3> arguments {
            Variant(c.value), Variant(c.limit), Variant(c.mode)};
        EXPECT_DOUBLE_EQ(view->invoke(u"RoundSum"_s, arguments).toDouble(), c.expected) << c.value;
    }
}

} // namespace
} // namespace kiv
