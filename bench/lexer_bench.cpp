// The script lexer over a large script against yardsticks measured in the same run: one pass
// that only counts lines, and splitting the text at blanks into strings.
#include "script/compiler/tcodereader.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// The text is built once, on the first call, and later calls return the same implicitly shared
// string, so the benchmarks all read identical input without copying it.
QString script()
{
    static const QString text = [] {
        const QString routine = QStringLiteral(
            "procedure TForm1.Button%1Click(Sender: TObject);\n"
            "var i, Сумма: Integer; s: String;\n"
            "begin\n"
            "  { сумма по строкам }\n"
            "  Сумма := 0;\n"
            "  for i := 1 to Grid.RowCount - 1 do // every row\n"
            "    if Grid.Cells[2, i] <> '' then Сумма := Сумма + StrToInt(Grid.Cells[2, i]);\n"
            "  s := 'Итого: ' + IntToStr(Сумма) + #13#10 + \"строк\" ;\n"
            "  if (Сумма >= $0FF) and not Done then ShowMessage(s) else Label1.Caption := 3.14;\n"
            "end;\n\n");
        QString all;
        // `%1` takes the loop index, giving handlers Button0Click to Button199Click, 200 routines
        // in all.
        for (int i = 0; i < 200; ++i)
            all += routine.arg(i);
        return all;
    }();
    return text;
}

void BM_Yardstick_CountLines(benchmark::State &state)
{
    // Fetched before the loop so that building the text is not timed.
    const QString text = script();
    for (auto _ : state)
        benchmark::DoNotOptimize(QStringView(text).count(u'\n'));
    // `size()` counts UTF-16 units of two bytes each, so the rate is over the text in memory, not
    // its UTF-8 source.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_Yardstick_CountLines);

void BM_Yardstick_SplitAtBlanks(benchmark::State &state)
{
    const QString text = script();
    for (auto _ : state) {
        // Only spaces separate: indentation yields empty parts, which are dropped, while line
        // breaks stay inside a piece, as in "3.14;\nend;\n\nprocedure".
        QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_Yardstick_SplitAtBlanks);

void BM_LexerTokens(benchmark::State &state)
{
    const QString text = script();
    for (auto _ : state) {
        // A new reader for each pass, since the previous one has run to `tkEnd`; its construction
        // is timed too.
        kiv::TCodeReader reader(text);
        int count = 0;
        while (reader.ConsumeToken().Code != kiv::tkEnd)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LexerTokens);

// The compiler's way: a look-ahead before nearly every token.
void BM_LexerPeekThenNext(benchmark::State &state)
{
    const QString text = script();
    for (auto _ : state) {
        kiv::TCodeReader reader(text);
        kiv::TToken next;
        int count = 0;
        // The end token is peeked and counted before the loop stops, so `count` is one more than
        // in BM_LexerTokens.
        do {
            reader.PeekToken(next);
            ++count;
        } while (reader.ConsumeToken().Code != kiv::tkEnd);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LexerPeekThenNext);

} // namespace
