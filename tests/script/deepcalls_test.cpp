#include "compprep_fixture.h"
#include "platform/core/streamstring.h"
#include "script/code/stackroom.h"

#include <QThread>

#include <functional>
#include <gtest/gtest.h>

namespace kiv::hostingtest {
namespace {

// Recursion that runs away: a routine with a var parameter runs in frame objects, each call a
// new loop on the machine stack; one with value parameters only runs inside its caller's loop.
constexpr char16_t kDeepRoutines[] = u"function ЧерезРамки(N: Integer; var X: Integer): Integer;\n"
                                     u"begin\n  X := N;\n"
                                     u"  if N >= 100000 then Result := N\n"
                                     u"  else Result := ЧерезРамки(N + 1, X)\nend;\n"
                                     u"function ВЦикле(N: Integer): Integer;\n"
                                     u"begin\n"
                                     u"  if N >= 100000 then Result := N\n"
                                     u"  else Result := ВЦикле(N + 1)\nend;\n"
                                     u"function Короткая(N: Integer; var X: Integer): Integer;\n"
                                     u"begin\n  X := N;\n"
                                     u"  if N >= 5 then Result := N\n"
                                     u"  else Result := Короткая(N + 1, X)\nend;\n end.";

class DeepCalls : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        TStringStream package(QString::fromUtf16(kDeepRoutines));
        ASSERT_EQ(root->CompileProgram(&package), QString());
    }

    // Runs the formula on the calling thread: its value as text, or the error's text.
    QString outcome(const QString &text)
    {
        try {
            Variant result;
            root->RunFormula(result, nullptr, text);
            return result.toString();
        } catch (const Exception &e) {
            return e.message();
        }
    }

    // The same on a thread of its own with a machine stack of `stackSize` bytes.
    QString outcomeOnThread(const QString &text, unsigned stackSize)
    {
        QString answer;
        std::unique_ptr<QThread> thread(QThread::create([&] { answer = outcome(text); }));
        thread->setStackSize(stackSize);
        thread->start();
        thread->wait();
        return answer;
    }
};

// Deep recursion ends in the script's error, not in a stack overflow, on the main thread and on
// threads with small stacks, in either kind of call; a short recursion still runs afterwards.
TEST_F(DeepCalls, RunawayRecursionEndsInTheScriptsErrorOnAnyStack)
{
    const QString tooDeep = u"Слишком глубокая вложенность вызовов сценария"_s;
    const QString framed = u"begin Result := ЧерезРамки(1, Result) end;"_s;
    const QString inLoop = u"begin Result := ВЦикле(1) end;"_s;
    const QString shortRun = u"begin Result := Короткая(1, Result) end;"_s;
    struct Case
    {
        const char *name;
        QString text;
        unsigned stack; // 0: the main thread
    };
    const std::vector<Case> cases {
        {"frames, main thread", framed, 0},
        {"frames, 1 MiB thread", framed, 1024 * 1024},
        {"frames, 512 KiB thread", framed, 512 * 1024},
        {"loop, main thread", inLoop, 0},
        {"loop, 512 KiB thread", inLoop, 512 * 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = c.stack ? outcomeOnThread(c.text, c.stack) : outcome(c.text);
        EXPECT_TRUE(message.startsWith(tooDeep)) << message.left(200).toStdString();
        EXPECT_TRUE(message.contains(u"\nЧЕРЕЗРАМКИ."_s, Qt::CaseInsensitive)
            || message.contains(u"\nВЦИКЛЕ."_s, Qt::CaseInsensitive))
            << message.left(200).toStdString();
        const QString after = c.stack ? outcomeOnThread(shortRun, c.stack) : outcome(shortRun);
        EXPECT_EQ(after, u"5"_s);
    }
}

// A thread's room shrinks as its frames grow, and the reserve a script call leaves is a part of
// it. (A thread may get a larger stack than it asked for: the system reuses stacks.)
TEST(StackRoom, TheRoomLeftShrinksWithTheFramesAndKeepsItsReserve)
{
    for (const unsigned size : {256u * 1024, 1024u * 1024, 4096u * 1024}) {
        SCOPED_TRACE(size);
        std::ptrdiff_t outer = 0;
        std::ptrdiff_t inner = 0;
        std::ptrdiff_t reserve = 0;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            outer = StackRoomLeft();
            reserve = StackReserve();
            const std::function<void(int)> dig = [&](int depth) {
                volatile char block[4096];
                block[0] = char(depth);
                if (depth == 0)
                    inner = StackRoomLeft();
                else
                    dig(depth - 1);
                block[1] = block[0];
            };
            dig(16);
        }));
        thread->setStackSize(size);
        thread->start();
        thread->wait();
        EXPECT_GT(outer, std::ptrdiff_t(size / 2));
        EXPECT_LT(inner, outer - 16 * 4096);
        EXPECT_GT(reserve, 0);
        EXPECT_LT(reserve, outer / 2);
    }
}

} // namespace
} // namespace kiv::hostingtest
