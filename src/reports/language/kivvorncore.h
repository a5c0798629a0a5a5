#pragma once

#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/language/kivvornreports.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kiv {

// What every report unit shares: the engine's enumerations, the output-format table, length
// units, the width of marked-up cell texts, report formulas through the script engine, and the
// preparation of the query components the data keys run.

class TRF;
class TDataSet;
class TEntryItem;

// The engine's enumerations, members in order from 0 (TRepType is kivvornreports.h's).
// clang-format off
enum TTypeSource : int { tsData, tsCalcLast, tsCalcForAllRow_AfterGroup, tsCalcForAllRow_BeforeGroup, tsCalcInternal, tsCalcInCrossBodyForEachRec, tsCalcConst };
inline constexpr int kTypeSourceCount = 7;
enum THorType : int { htSimpleField, htHorMainHead, htHorHead, htHorBody };
inline constexpr int kHorTypeCount = 4;
enum TLogOperKind : int { lokInsert, lokUpdate, lokDelete };
inline constexpr int kLogOperKindCount = 3;
enum TVornResult : int { rrOk, rrErr, rrCancelByUser };
inline constexpr int kVornResultCount = 3;
enum TVornProgressState : int { rpsPrepare, rpsPreview, rpsBuild, rpsNone };
inline constexpr int kVornProgressStateCount = 4;
enum TCrossElse : int { ceNone, ceElseAuto, ceElseAllInOne };
inline constexpr int kCrossElseCount = 3;
enum TRecAction : int { raNone, raNext, raFirst };
inline constexpr int kRecActionCount = 3;
enum TDlgShowKind : int { skShowModal, skShowAndGo, skKeepAfterShow, skOkAndBack, skOkAndForward, skOkAndExit };
inline constexpr int kDlgShowKindCount = 6;
enum TBitSomething : int { bs1, bs2, bs3, bs4, bs5, bs6, bs7, bs8, bs9, bs10, bs11, bs12, bs13, bs14, bs15, bs16, bs17, bs18, bs19, bs20, bs21, bs22, bs23, bs24, bs25, bs26, bs27, bs28, bs29, bs30, bs31, bs32, bs33, bs34, bs35, bs36, bs37, bs38, bs39, bs40, bs41, bs42, bs43, bs44, bs45, bs46, bs47, bs48, bs49, bs50, bs51, bs52, bs53, bs54, bs55, bs56, bs57, bs58, bs59, bs60, bs61, bs62, bs63, bs64, bs65, bs66, bs67, bs68, bs69, bs70, bs81, bs82, bs83, bs84, bs85, bs86, bs87, bs88, bs89, bs90, bs91, bs92, bs93, bs94, bs95, bs96, bs97, bs98, bs99, bs100 };
inline constexpr int kBitSomethingCount = 90;
enum TExcludeAutoWidth : int { eawHead, eawTotal };
inline constexpr int kExcludeAutoWidthCount = 2;
enum TRepPartFinishState : int { fsInBuild, fsAlreadyPrintAllTotal, fsCompletelyFinish };
inline constexpr int kRepPartFinishStateCount = 3;
enum TPrintLayerType : int { pltStart, pltText, pltTable, pltTechnical, pltBreak, pltRTFSectionOrNewFile };
inline constexpr int kPrintLayerTypeCount = 6;
enum TRowGrpConstrMeasure : int { rgmRows, rgmSubRows };
inline constexpr int kRowGrpConstrMeasureCount = 2;
enum TRowGrpConstrAction : int { rgaNewGroup, rgaHide, rgaDelIfCantHide, rgaDel, rgaShow };
inline constexpr int kRowGrpConstrActionCount = 5;
enum TRowHideType : int { rhtNone, rhtHide, rhtDelIfCantHide, rhtDel, rhtShow };
inline constexpr int kRowHideTypeCount = 5;
enum TRowExistKind : int { rekNone, rekAll, rekExist, rekVisible };
inline constexpr int kRowExistKindCount = 4;
enum TTtlType : int { ttNone, ttSum, ttSumExist, ttSumVisible, ttAverage, ttAverageExist, ttAverageNotNull, ttAverageNotZero, ttCount, ttCountExist, ttCountNotNull, ttCountNotZero, ttCalcNotShow };
inline constexpr int kTtlTypeCount = 13;
enum THideIfColCond : int { hicNone, hicAllNotExistVal, hicAllNullVal, hicAllZeroVal };
inline constexpr int kHideIfColCondCount = 4;
enum TEqualHideType : int { ehNone, ehNear, ehAll };
inline constexpr int kEqualHideTypeCount = 3;
enum TLineStyle : int { lsNone, lsSolid, lsHair, lsDotted, lsDotDotDash, lsDotDash, lsDashed, lsDotDashSlanted, lsDouble, lsWave, lsDoubleWave, lsTriple, lsThickThin, lsThinThick, lsThinThickThin, lsThickSpaceThin, lsThinSpaceThick, lsThinSpaceThickSpaceThin, lsEmboss, lsEngrave };
inline constexpr int kLineStyleCount = 20;
enum THAlign : int { haNoSet, haNone, haLeft, haCenter, haRight };
inline constexpr int kHAlignCount = 5;
enum TVAlign : int { vaNoSet, vaNone, vaTop, vaMiddle, vaBottom };
inline constexpr int kVAlignCount = 5;
enum TWrap : int { wNoSet, wWrap, wNoWrap };
inline constexpr int kWrapCount = 3;
enum TCellSplitType : int { cstNoSet, cstNone, cstBreak, cstWrap };
inline constexpr int kCellSplitTypeCount = 4;
enum TRowSpanType : int { rstNone, rstSpan, rstHideText, rstNoSet };
inline constexpr int kRowSpanTypeCount = 4;
enum TBreakType : int { btNone, btPage, btSheet, btFile };
inline constexpr int kBreakTypeCount = 4;
enum TProtectRepOption : int { proContents, proReadOnly, proRemarks, proChangeStyles, proStructure, proWindows, proSelectUnlock, proNoSelection, proAllowFormatCells, proAllowSizeCols, proAllowSizeRows, proAllowInsertCols, proAllowInsertRows, proAllowInsertHyperlinks, proAllowDeleteCols, proAllowDeleteRows, proAllowSort, proAllowFilter, proAllowUsePivotTables, proAllowObjects, proAllowScenarios };
inline constexpr int kProtectRepOptionCount = 21;
enum TWidthType : int { wtNum, wtPercent };
inline constexpr int kWidthTypeCount = 2;
enum TGroupLayer : int { glHText1, glHHead, glHNumCols, glHTotal, glHText2, glBody, glTText1, glTHead, glTNumCols, glTTotal, glTText2, glNone };
inline constexpr int kGroupLayerCount = 12;
enum TRestoreValKind : int { rvkAllways, rvkOnlyBack, rvkOnlyForward, rvkNo };
inline constexpr int kRestoreValKindCount = 4;
enum TSequelType : int { stNone, stFirst, stSequel, stLast };
inline constexpr int kSequelTypeCount = 4;
enum TMeasUnit : int { muChar, muTwip, muPoint, muMM, muCM, muInch };
inline constexpr int kMeasUnitCount = 6;
// clang-format on

// One row of the output-format table, indexed by TRepType.
struct TPropRepType
{
    std::u16string_view Caption;
    bool CanHide; // hiding rows and columns is possible, so "hide, else delete" hides
    std::string_view Name; // the word of key text and of the variable "RepFormat"
    std::string_view Ext; // the default extension, also the variable "RepExt"
    std::string_view Ext2; // of the per-sheet files of a workbook
    TRepType WriterType; // whose writer produces it; rtNone: no document
    std::string_view Alias; // the format name the writer works under
};
inline constexpr int kRepTypeCount = 8;
extern const std::array<TPropRepType, kRepTypeCount> kRepTypes;
// The row by name (exact, upper case), or -1.
int RepTypeByName(std::string_view name);

// The engine version as written: "4.01.01".
inline constexpr double kEngineVersion = 4.0101;
AnsiString VornVersionText();

// The names of the units ("CH", "TW", "PT", "MM", "CM", "IN") and the factor from one to
// another (CH, which depends on the character width, has none: 0).
std::string_view MeasUnitName(TMeasUnit unit);
double MeasUnitFactor(TMeasUnit from, TMeasUnit to);
// charWidth is in twips.
double ConvertLength(double value, TMeasUnit from, TMeasUnit to, double charWidth);
// A number with "." and an optional unit suffix in any case; a bad number raises EConvertError.
double LengthToUnits(
    std::string_view text, TMeasUnit defaultUnit, TMeasUnit wanted, double charWidth);
// The same truncated to a whole number; a length no int holds raises EConvertError naming it.
int LengthToWholeUnits(
    std::string_view text, TMeasUnit defaultUnit, TMeasUnit wanted, double charWidth);

// A font's measures as the text-size objects of the output library give them: one width per
// character code in their own units, and the height in points.
class TCharMetrics
{
public:
    virtual ~TCharMetrics() = default;
    virtual double CharWidth(unsigned char c) const = 0;
    virtual double FontHeight() const = 0;
};
// The widest line of a cell text; for a rotation of 90 or -90 degrees (lines + 1) x the height
// x 20 instead. RTF lines end at "\par" (its delimiter skipped), control words at a line's
// start are skipped; HTML lines end at "<BR>", tags at a line's start are skipped. Blanks and
// control bytes ending a line do not count.
double RtfTextWidth(const TCharMetrics &sizes, int angle, std::string_view text);
double HtmlTextWidth(const TCharMetrics &sizes, int angle, std::string_view text);
// The sum of the characters' widths.
double TextRangeWidth(const TCharMetrics &sizes, std::string_view text);

// A compiled report formula. Without code (a compile that ended the run quietly) it runs to
// Unassigned.
class TCompileCode
{
public:
    TCompileCode() = default;
    explicit TCompileCode(TEntryItem *code);
    ~TCompileCode();
    TCompileCode(const TCompileCode &) = delete;
    TCompileCode &operator=(const TCompileCode &) = delete;

    TEntryItem *CodeRef() const { return m_code; }
    // Runs the formula once; what it left in Result.
    Variant Execute() const;

private:
    TEntryItem *m_code = nullptr;
};

// The formula as the engine runs it: "Result := f;" unless it mentions RESULT (any case), then
// "f;".
AnsiString WrapFormula(std::string_view formula);
// Compiles through the script engine ("&apos;" and "&quot;" decoded first while the run reads
// XML text). A compile error is error 26, which ends the run; a silent abort during the compile
// gives a formula without code.
std::unique_ptr<TCompileCode> CompileFormula(TRF *run, std::string_view formula);
// Compiles and runs once; result is left as it was when the run is ended quietly.
void CalcFormula(Variant &result, TRF *run, std::string_view formula);
// The engine's one rule for a value used as a condition: a Boolean as it is, a number true when
// not zero, the texts "True" and "False" in any case, Null and Unassigned false; any other value
// is error 26 with the conversion's message.
bool VornBoolean(TRF *run, const Variant &value);

// The run's query (kind 3) and table (kind 1) data sets from the root environment's factory,
// owned by the run's DataSetOwner, closed and bound to the run's connection.
TDataSet *NewQuery(TRF *run);
void PrepareQuery(TRF *run, TDataSet *dataSet);
TDataSet *NewProcQuery(TRF *run, std::string_view tableName);
void PrepareProcQuery(TRF *run, std::string_view tableName, TDataSet *dataSet);

} // namespace kiv
