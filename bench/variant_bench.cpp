// The interpreter's value type against yardsticks measured in the same run: plain doubles,
// QString and QVariant doing the same work.
#include "platform/core/variant.h"

#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using kiv::Variant;

// QString shares its characters between copies, so this measures what QVariant adds around a
// shared text, not the duplication of the text. The source is made once, outside the timed loop;
// each iteration makes one copy and destroys it.
void BM_Yardstick_QVariantCopyString(benchmark::State &state)
{
    const QVariant source(QStringLiteral("текст"));
    for (auto _ : state) {
        QVariant copy(source);
        // Without this the unused copy could be optimized away and the loop would time nothing.
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Yardstick_QVariantCopyString);

void BM_VariantCopyInteger(benchmark::State &state)
{
    const Variant source(42);
    for (auto _ : state) {
        Variant copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_VariantCopyInteger);

void BM_VariantCopyString(benchmark::State &state)
{
    // The same text as in the QVariant yardstick, so that the two times differ only by the value
    // type.
    const Variant source(QStringLiteral("текст"));
    for (auto _ : state) {
        Variant copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_VariantCopyString);

void BM_VariantCopyArray(benchmark::State &state)
{
    // Building the array stays outside the loop; only copying and releasing it is timed.
    const Variant source = kiv::VarArrayOf({1, 2, 3});
    for (auto _ : state) {
        Variant copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_VariantCopyArray);

void BM_Yardstick_DoubleAdd(benchmark::State &state)
{
    double sum = 0;
    double step = 1;
    // Hides that the step is the constant 1. Together with the call on the sum below, it keeps the
    // compiler from folding the loop into a single calculation.
    benchmark::DoNotOptimize(step);
    for (auto _ : state) {
        sum += step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Yardstick_DoubleAdd);

void BM_VariantAddIntegers(benchmark::State &state)
{
    Variant sum(0);
    const Variant step(1);
    for (auto _ : state) {
        // The result feeds the next iteration, so the time covers the addition and the assignment
        // back into a live Variant.
        sum = sum + step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VariantAddIntegers);

void BM_VariantAddDoubles(benchmark::State &state)
{
    Variant sum(0.0);
    const Variant step(0.5);
    for (auto _ : state) {
        sum = sum + step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VariantAddDoubles);

void BM_VariantAddIntegerAndDouble(benchmark::State &state)
{
    // Operands of two types, so each addition has to bring 3 and 0.5 together before it can add
    // them.
    const Variant a(3);
    const Variant b(0.5);
    for (auto _ : state) {
        Variant sum = a + b;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VariantAddIntegerAndDouble);

void BM_VariantAddCurrency(benchmark::State &state)
{
    // The braces matter: with parentheses around kiv::Currency() the line would declare a function
    // instead of a variable.
    Variant sum {kiv::Currency()};
    const Variant step {kiv::Currency::fromRaw(1000)};
    for (auto _ : state) {
        sum = sum + step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VariantAddCurrency);

void BM_VariantCompareIntegers(benchmark::State &state)
{
    const Variant a(3);
    const Variant b(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(kiv::VarCompareValue(a, b));
}
BENCHMARK(BM_VariantCompareIntegers);

void BM_VariantCompareIntegerAndDouble(benchmark::State &state)
{
    // Equal in value but of different types, so the comparison cannot rest on the types alone.
    const Variant a(3);
    const Variant b(3.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(kiv::VarCompareValue(a, b));
}
BENCHMARK(BM_VariantCompareIntegerAndDouble);

void BM_Yardstick_QStringCompare(benchmark::State &state)
{
    // The names share their first seven characters, the space included, and differ at the eighth,
    // so a comparison has to read past a common start.
    const QString a = QStringLiteral("Иванов Иван");
    const QString b = QStringLiteral("Иванов Пётр");
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::compare(a, b));
}
BENCHMARK(BM_Yardstick_QStringCompare);

void BM_VariantCompareStrings(benchmark::State &state)
{
    const Variant a(QStringLiteral("Иванов Иван"));
    const Variant b(QStringLiteral("Иванов Пётр"));
    for (auto _ : state)
        benchmark::DoNotOptimize(kiv::VarCompareValue(a, b));
}
BENCHMARK(BM_VariantCompareStrings);

void BM_VariantCompareTextAndNumber(benchmark::State &state)
{
    // The two readings disagree: as numbers 10 is above 9, as text "10" sorts before "9".
    const Variant a(QStringLiteral("10"));
    const Variant b(9);
    for (auto _ : state)
        benchmark::DoNotOptimize(kiv::VarCompareValue(a, b));
}
BENCHMARK(BM_VariantCompareTextAndNumber);

// Concatenation as a script loop does it: s := s + piece, restarted every 64 pieces.
void BM_Yardstick_QStringConcat(benchmark::State &state)
{
    const QString piece = QStringLiteral("строка ");
    QString text;
    int n = 0;
    for (auto _ : state) {
        // The reset and the append below share an iteration, so a round starts with one piece
        // already in place. The first round ends at 63 pieces, later ones at 64, which is 448
        // characters.
        if (++n == 64) {
            text.clear();
            n = 0;
        }
        // Builds a new string from the whole text so far; += could append in place and would
        // measure other work.
        text = text + piece;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Yardstick_QStringConcat);

void BM_VariantConcat(benchmark::State &state)
{
    const Variant piece(QStringLiteral("строка "));
    Variant text(QString {});
    int n = 0;
    for (auto _ : state) {
        if (++n == 64) {
            // Counterpart of clear() in the yardstick, at the same count, so both loops go through
            // the same text lengths.
            text = Variant(QString {});
            n = 0;
        }
        text = text + piece;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_VariantConcat);

void BM_VariantConcatTwoTexts(benchmark::State &state)
{
    const Variant a(QStringLiteral("Иванов"));
    const Variant b(QStringLiteral(" Иван"));
    for (auto _ : state) {
        // Neither operand changes, so every iteration joins 6 and 5 characters into 11, unlike the
        // growing text of BM_VariantConcat.
        Variant joined = a + b;
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(BM_VariantConcatTwoTexts);

} // namespace
