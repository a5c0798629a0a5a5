#pragma once

// Flat ODS data styles: date patterns ("DD.MM.YYYY") and number formats
// ("dec=2,sep=1|...,color=Red") turned into number:date-style and number:*-style XML,
// registered once per distinct text in the run's TextStyles under the name "cf" + count.

#include "platform/core/codepage.h"

#include <string_view>

namespace kiv {

class TRF;
class TRepStyles;

// The body of a date style: day, month, year, hours, minutes and seconds elements (letters
// D M Y h n s, case counts) and text elements; quoted parts are text ("''" is one quote).
AnsiString DatePatternToOdsXml(std::string_view pattern);
// The value of one parameter of a number section (its name searched as plain text, case
// ignored); found tells whether the name occurs.
AnsiString GetSpecParam(std::string_view section, std::string_view name, bool &found);
// One section as a sub-style named name (wrapped) or as bare content; an empty section gives
// nothing unless buildEmpty.
AnsiString BuildNumberPart(std::string_view section, std::string_view name, std::string_view kind,
    bool wrapped, bool buildEmpty);
// The sub-styles P, N, Z of a number format and the main text style name with their maps.
AnsiString BuildNumberStyleSet(std::string_view spec, std::string_view name);
// The name under which body is registered (an equal text already there gives its name).
AnsiString RegisterNumberStyle(TRepStyles &textStyles, const AnsiString &body,
    std::string_view kind, const AnsiString &fixedName);
AnsiString DateStyleName(TRepStyles &textStyles, std::string_view pattern);
// Empty (and nothing registered) for an empty number format.
AnsiString FloatStyleName(TRepStyles &textStyles, std::string_view spec);
// The same over the run's TextStyles.
AnsiString DateStyleName(TRF &run, std::string_view pattern);
AnsiString FloatStyleName(TRF &run, std::string_view spec);

inline constexpr std::string_view kDefaultDatePattern = "DD.MM.YYYY";
inline constexpr std::string_view kDefaultIntegerSpec
    = "dec=0,sep=1|dec=0,sep=1,textBefore=-,color=Red";

} // namespace kiv
