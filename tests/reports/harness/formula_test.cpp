#include "platform/core/exceptions.h"
#include "reportharness.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornmain.h"
#include "startedsystem.h"

#include <gtest/gtest.h>
#include <memory>

namespace kiv::reporttest {
namespace {

using namespace Qt::StringLiterals;

// Report formulas compiled and run by the script engine of the started system.
class ReportFormula : public testing::Test
{
protected:
    ReportFormula()
    {
        run->OnError = [this](const TVornErr *error) {
            errors.append(error ? fromAnsi(error->Text) : QString());
        };
    }

    StartedSystem started;
    std::unique_ptr<TRF> run = std::make_unique<TRF>();
    QStringList errors;
};

TEST_F(ReportFormula, CompiledFormulasRun)
{
    struct Case
    {
        const char *formula;
        bool xmlText;
        Variant expected;
    };
    const Case cases[] = {
        {"1+2", false, Variant(3)},
        {"result := 6 * 7", false, Variant(42)},
        {"Result := 'a' + 'b'", false, Variant(u"ab"_s)},
        {"&apos;a&quot;b&apos;", true, Variant(u"a\"b"_s)},
        {"&apos;x&apos;", true, Variant(u"x"_s)},
        // Only formulas read from XML text are decoded.
        {"Length('&apos;')", false, Variant(6)},
    };
    for (const Case &c : cases) {
        run->XmlText = c.xmlText;
        std::unique_ptr<TCompileCode> code;
        ASSERT_NO_THROW(code = CompileFormula(run.get(), c.formula))
            << c.formula << ' ' << errors.join(u'|').toStdString();
        ASSERT_NE(code->CodeRef(), nullptr) << c.formula;
        EXPECT_EQ(code->Execute(), c.expected) << c.formula;
        // Twice: the compiled code stays.
        EXPECT_EQ(code->Execute(), c.expected) << c.formula;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(ReportFormula, ABadFormulaIsErrorTwentySix)
{
    EXPECT_THROW(CompileFormula(run.get(), "1 +* 2"), EAbort);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"Ошибка в формуле: "_s)) << errors[0].toStdString();
    EXPECT_TRUE(VornStopped);

    Variant result(7);
    CalcFormula(result, run.get(), "2*3");
    EXPECT_EQ(result, Variant(6));
    errors.clear();
    EXPECT_THROW(CalcFormula(result, run.get(), "NoSuchName + 1"), EAbort);
    EXPECT_EQ(result, Variant(6));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"Ошибка в формуле: "_s));
}

// The script compiler's faults are its own English: a report writer read "Syntax error in  (1):
// Operator delimeter expected." under "Ошибка в формуле". Now the fault in Russian, the line of
// the formula and the formula itself, when it is compiled and when it is calculated at once.
TEST_F(ReportFormula, ACompileErrorIsToldInRussianWithTheLineAndTheFormula)
{
    struct Case
    {
        const char *formula;
        const char16_t *message;
    };
    const Case cases[] = {
        {"1 +* 2",
            u"Ошибка в формуле: ожидается конец выражения или «;» (строка 1 формулы «1 +* 2»)"},
        {"NoSuchName + 1",
            u"Ошибка в формуле: не найдено имя NoSuchName (строка 1 формулы «NoSuchName + 1»)"},
        {"'abc",
            u"Ошибка в формуле: строка в кавычках не закрыта до конца формулы (строка 1 формулы "
            u"«'abc»)"},
        {"1 +\r\n  Length('a'\r\n  + 'b'",
            u"Ошибка в формуле: ожидается «)» (строка 3 формулы «1 + Length('a' + 'b'»)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        for (const bool compiled : {true, false}) {
            errors.clear();
            Variant result;
            if (compiled)
                EXPECT_THROW(CompileFormula(run.get(), c.formula), EAbort);
            else
                EXPECT_THROW(CalcFormula(result, run.get(), c.formula), EAbort);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0], QString::fromUtf16(c.message));
        }
    }
}

} // namespace
} // namespace kiv::reporttest
