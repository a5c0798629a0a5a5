#pragma once

#include "platform/core/codepage.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kiv {

// The report engine's own errors: a code, its Russian message format and the raising that
// records the error on the run and, unless asked to go on, ends the run quietly.

class TRF;

enum TVornErrCode : int {
    recNoPrepareScript = 0,
    recNoKnowKey = 1,
    recBadGroupFieldName = 2,
    recBadRefreshByGroupNum = 3,
    recNoBasicTable = 4,
    recNoFieldsInHor = 5,
    recNoFieldInHor = 6,
    recNoFieldInHorOrderBy = 7,
    recBadFieldInHorOrderBy = 8,
    recBadDetermineCrossPar = 9,
    recNoCreateDir = 10,
    recNoCreateFile = 11,
    recOccupyRepFile = 12,
    recNoOpenRepQ = 13,
    recNoOpenFile = 14,
    recBadColSpan = 15,
    recNoSequelSwitch = 16,
    recSubLimit = 17,
    recBadRepFormat = 18,
    recBadTypeForField = 19,
    recGeneralError = 20,
    recBadFieldType = 21,
    recNoFieldInFmtStr = 22,
    recNoConstrInFormula = 23,
    recNoStartForAnd = 24,
    recNoAlias = 25,
    recErrInFormula = 26,
    recNoFile = 27,
    recNoLabel = 28,
    recNoFieldInSchemeBody = 29,
    recBadNumInCross = 30,
    recBadBodyColInCross = 31,
};

inline constexpr int kVornErrCodeCount = 32;

// One placeholder value: a text (engine code page) or an integer.
class TVornErrArg
{
public:
    TVornErrArg(std::string_view text)
        : m_text(text)
    { }
    TVornErrArg(const char *text)
        : m_text(text)
    { }
    TVornErrArg(const AnsiString &text)
        : m_text(text)
    { }
    TVornErrArg(int value)
        : m_text(std::to_string(value))
    { }
    const AnsiString &Text() const { return m_text; }

private:
    AnsiString m_text;
};

using TVornErrArgs = std::initializer_list<TVornErrArg>;

// The engine's own texts given with recGeneralError ("Ошибка: %s").
// %1: the line of the quote, %2: " (файл NAME)" for an included file, empty for the main text.
inline constexpr char16_t kVornUnclosedQuote[]
    = u"кавычка в строке %1%2 не закрыта: весь текст после неё стал одним словом";

// The code's format as the engine's text ("%s" and "%d" placeholders); empty for a code outside
// the table.
AnsiString VornErrorFormat(TVornErrCode code);
// The format with its placeholders filled in order ("%s" and "%d" alike take the next value's
// text, a missing value is empty; "%%" is one "%").
AnsiString FormatVornError(TVornErrCode code, TVornErrArgs args);

// Sets VornStopped, records the error at the cursor of the run's token list and hands it to the
// run's OnError or writes it to the log after an empty line; unless goOn, pauses (when the run
// pauses on errors), runs the end actions chosen by ONEXIT and raises the silent abort.
void VornError(TRF *run, TVornErrCode code, TVornErrArgs args, bool goOn = false);

} // namespace kiv
