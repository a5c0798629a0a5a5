#pragma once

// The layout records of a report part that the key handlers fill while the key text is read:
// grouping levels, cross tables, packed fields, column unions and row spans, column-list
// references and marking rules. Plain data here; their behaviour belongs to the units that
// build, group, pack, cross, span and mark.

#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"
#include "platform/core/variant.h"
#include "reports/language/kivvorncore.h"

#include <QHash> // std::hash of QString

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kiv {

class TRF;
class TCol;
struct TDef;
class TCompileCode;
class TFormatCommands;
class TVornField;
struct TPackField;
struct TCellProp; // the output library's cell properties

// Calculated fields (CALCFIELD): name, type, formula ("CONST:" and a value for a constant) and
// when the value is computed.
struct TCalcFieldDef
{
    AnsiString Name;
    TFieldType Type = ftString;
    AnsiString Formula;
    TTypeSource Source = tsCalcLast;
};

// Number columns (PP, GP): the reference "@." and the name, the caption and the alignments.
struct TNumberColumn
{
    AnsiString Ref;
    AnsiString Caption;
    THAlign HAlign = haNoSet;
    TVAlign VAlign = vaNoSet;
};

// Grouping levels.

// A ROWSIF rule: its formula, its result at the last group start, and its INLEVEL changes
// (mode, target: a level number, -1 Body).
struct TRowsIfRule
{
    std::shared_ptr<TCompileCode> Formula;
    bool Holds = false;
    std::vector<std::pair<TRowHideType, int>> Changes;
};

// A ROWSLESS rule; Parts is the FORPARTS bit set (HText1 1 ... TText2 1024).
struct TRowsLessRule
{
    TRowHideType Mode = rhtNone;
    int Count = 0;
    int Parts = 0;
};

// A head or tail text before or after the table part for the first, a continued and the last
// horizontal page: its text and compiled format, or an insertion.
struct TGroupTextSlot
{
    AnsiString Text;
    std::shared_ptr<TFormatCommands> Format;
    std::shared_ptr<void> Insertion;
};

// A style key under HEAD or TAIL, read again by the build: the key, the token of its first
// argument and its sides (1 left, 2 top, 4 right, 8 bottom).
struct TGroupStyleRule
{
    int Key = 0;
    int ArgPos = 0;
    int Sides = 0;
};

class TGroupBy
{
public:
    // Key
    AnsiString FieldsText;
    std::vector<TCol *> KeyCols;
    // Breaks
    TRowGrpConstrMeasure MinMeasure = rgmRows;
    int MinCount = 0;
    TRowGrpConstrMeasure MaxMeasure = rgmRows;
    int MaxCount = 0;
    TRowGrpConstrAction MaxMode = rgaNewGroup;
    bool ContinueNextPart = false;
    bool NewTable = false;
    TBreakType BreakKind = btNone;
    int BreakOffset = 0; // rows before (-) or after (+) the group's end
    int BreakProc = 0; // the output format's break routine, chosen at the prepare stage
    std::shared_ptr<TFormatCommands> SheetNameFormat;
    // Counters
    int GroupNoAll = 0, GroupNoExist = 0, GroupNoVisible = 0;
    int RowNoAll = 0, RowNoExist = 0, RowNoVisible = 0;
    bool HadExist = false, HadVisible = false;
    // Layers
    bool ShowHead = false, ShowNumCols = false, ShowTotalInHead = false;
    bool ShowTail = false, TailShowsHead = false;
    bool UseTotal = false;
    AnsiString HeadSepTop, HeadSepBottom, TailSepTop, TailSepBottom;
    bool HasLegend = false;
    std::shared_ptr<TFormatCommands> LegendFormat;
    int LegendFrom = 0, LegendTo = 0; // column numbers from 1; 0 not given
    // NUMCOLS: the numbers' style over the head style, and NCSEPS.
    std::shared_ptr<TCellProp> NumColsCellProp;
    AnsiString NumColsSepTop, NumColsSepBottom;
    // The style sub-keys of HEAD and TAIL in the order read: key number and its arguments.
    std::vector<std::pair<int, std::vector<AnsiString>>> HeadStyleKeys, TailStyleKeys;
    std::array<TGroupTextSlot, 12> TextSlots;
    // The style keys of HEAD and TAIL (at most kMaxStyleRules each).
    static constexpr int kMaxStyleRules = 200;
    std::vector<TGroupStyleRule> HeadStyleRules, TailStyleRules;
    // LEGEND's cell style (LEG keys).
    std::shared_ptr<TCellProp> LegendCellProp;
    // Where HTEXT1, HTEXT2, TTEXT1 and TTEXT2 go: 0 before the table, 1 a row of the table
    // through the page's text row, any other value inside the open table as written.
    std::array<int, 4> TextPlacement {};
    // The columns a head or tail text spans: the n-th and m-th visible (0 automatic), and the
    // column indexes the layout found (-1 none).
    int TextColFrom = 0, TextColTo = 0;
    int FirstTextCol = -1, LastTextCol = -1;
    bool ShowGroupText = false;
    bool HasTailFrames = false;
    TCol *CaptionCol = nullptr;
    // Visibility
    TRowHideType RowsMode = rhtNone;
    TGroupLayer FromLayer = glBody;
    int FromBodyRows = 0;
    TGroupLayer ToLayer = glTText2;
    int ToBodyRows = 0;
    std::vector<TRowsIfRule> RowsIfRules;
    std::array<TRowsLessRule, 4> HeadLessRules, TailLessRules;
    std::array<TRowHideType, 10> LayerVisibility {};
    bool InOutline = false;
    std::array<int, 10> LayerOutline {};
    // Packs
    int PackVarCount = 0;
    std::vector<TPackField *> LevelPackVars;
    // The cell properties of the level's texts.
    std::shared_ptr<TCellProp> TextCellProp, TextCellPropBase;

    // The defaults of a level that GROUPBY creates.
    void Reset() { *this = TGroupBy(); }
    // Empties a text slot; a compiled text another slot shares stays with that slot.
    void FreeFrameSlot(int index) { TextSlots.at(std::size_t(index)) = TGroupTextSlot(); }
};

class TGroupBys
{
public:
    explicit TGroupBys(TRF *owner)
        : Owner(owner)
    { }

    TRF *Owner;
    int EachRowLevel = -1;
    std::vector<std::unique_ptr<TGroupBy>> Items;

    int Count() const { return int(Items.size()); }
    TGroupBy *GetItem(int index) const { return Items.at(std::size_t(index)).get(); }
    TGroupBy *Add()
    {
        Items.push_back(std::make_unique<TGroupBy>());
        return Items.back().get();
    }
};

// Cross tables.

enum THorSigns : int {
    hsAutoEqual,
    hsEqual,
    hsNoEqual,
    hsMore1,
    hsMore0,
    hsLess1,
    hsLess0,
    hsInt11,
    hsInt00,
    hsInt10,
    hsInt01,
    hsInvInt11,
    hsInvInt00,
    hsInvInt10,
    hsInvInt01,
    hsElse,
    hsElseAuto
};
enum TCrossDirection : int { cdRightDown, cdDownRight };

struct TCrossCaseCond
{
    THorSigns Sign = hsAutoEqual;
    Variant Value1, Value2;
    std::vector<Variant> ValueList;
};

// A case definition as written, kept until the prepare stage.
struct TCrossCaseStringCond
{
    THorSigns Sign = hsAutoEqual;
    AnsiString Value1, Value2;
};
struct TSaveDetermineCrossCase
{
    std::vector<TCrossCaseStringCond> Conds;
    AnsiString Captions;
};

class THors;

// One head entry of a cross table with its own copies of the body columns.
class THor
{
public:
    THors *Owner = nullptr;
    std::vector<TCrossCaseCond> Conds;
    std::vector<TCol *> BodyCols;
    std::vector<TCol *> HorCalcCols;
    bool Active = true;
    bool FixedCase = false;
    int RecordCount = 0;
};

// One cross table; the first entry is the template with the body columns of the key text.
class THors
{
public:
    TRF *Owner = nullptr;
    std::vector<std::unique_ptr<THor>> Items;
    bool LastLess = false;
    bool Initialized = false;
    bool TemplatePending = false;
    bool AutoDetect = true;
    int MainHeadCount = 1;
    int HeadCount = 0;
    int BodyCount = 0;
    int CalcCount = 0;
    bool ArrangeXYXY = true;
    bool ArrangeGiven = false;
    bool OrderAsc = true;
    bool FirstMatchOnly = false;
    int CrossIndex = 0;
    int DataIndex = 0;
    std::vector<TVornField *> HeadFields;
    std::vector<TCol *> HeadCols;
    std::vector<int> OrderByIdx;
    std::shared_ptr<TCompileCode> HeadFormula;
    std::vector<TSaveDetermineCrossCase> SavedCases;
    std::vector<std::shared_ptr<TFormatCommands>> HeadFormats;
    std::vector<Variant> HeadValues;
    bool SingleLine = false;
    int MinCols = -1, MaxCols = -1, MinRows = -1, MaxRows = -1;
    TCrossDirection Direction = cdRightDown;
    bool FillEmpty = true;
    bool MixedAuto = false;
    int AutoPos = -1;
    bool BinarySearch = false;
    bool HasOrderBy = false;
    bool HeadFormatsUsed = false;
    THor *LastHor = nullptr;
    bool RecordPending = false;
    std::uint8_t PlaceState = 0;
    int UsedHeadCount = 0, BlockCols = 0, BlockRows = 0;
    AnsiString HeadText, BodyText, OrderByText;

    int Count() const { return int(Items.size()); }
    THor *GetItem(int index) const { return Items.at(std::size_t(index)).get(); }
    THor *Add()
    {
        Items.push_back(std::make_unique<THor>());
        Items.back()->Owner = this;
        return Items.back().get();
    }
};

// Packed fields (PACK, PACKVAR).

enum TPackFormType : int { ftFirst, ftSum, ftAverage };

struct TPackField
{
    AnsiString Fields;
    TPackFormType Aggregate = ftFirst;
    bool Glue = false;
    bool Inverse = false;
    std::shared_ptr<TFormatCommands> StartFormat;
    std::shared_ptr<TFormatCommands> FinalFormat;
    int BetweenCount = 0;
    std::array<int, 3> BetweenEvery {};
    std::array<AnsiString, 3> BetweenText;
    bool FirstAndLast = false;
    AnsiString RangeSep = "-";
    int EqualHide = ehNone;
    bool EmptyHide = false;
    double RangeMax = 0.0;
    bool RangeMode = false;
    std::shared_ptr<TFormatCommands> ElemFormat;
    AnsiString *Target = nullptr;
    AnsiString VarName;
    TDef *Def = nullptr;
    Variant Acc;
    AnsiString ColName;
    TCol *Col = nullptr;
    AnsiString ElemText;
    Variant Last;
    int SeenCount = 0;
    std::vector<Variant> Seen;
    // Seen as sets while it holds texts alone or numbers alone (EQUALHIDE All stays linear);
    // SeenMixed: other values came, Seen is searched in order.
    std::unordered_set<QString> SeenTexts;
    std::unordered_set<double> SeenNumbers;
    bool SeenMixed = false;
    int Count = 0;
    int RangeLen = 0;
};

// The defaults of the table; Fields, VarName, Def and Acc stay.
inline void InitPackField(TPackField &field)
{
    TPackField fresh;
    fresh.Fields = std::move(field.Fields);
    fresh.VarName = std::move(field.VarName);
    fresh.Def = field.Def;
    fresh.Acc = std::move(field.Acc);
    field = std::move(fresh);
}

// Column unions (COLSPAN) and row spans (ROWSPAN).

enum TTypeUnionCol : int { ucSimple, ucCrossHead };

struct TSpecFieldData;

struct TUnionColData
{
    TCol *FromCol = nullptr;
    TCol *ToCol = nullptr;
    TTypeUnionCol Kind = ucSimple;
    int CrossIndex = -1;
    bool Valid = false;
    AnsiString FromRef, ToRef;
    int FromNum = -1, ToNum = -1;
    std::shared_ptr<TFormatCommands> CaptionFormat;
    AnsiString Sep = "--";
    int SubRows = 1;
    std::shared_ptr<TCellProp> OwnCellProp;
    std::shared_ptr<TCellProp> Style;
    std::shared_ptr<TSpecFieldData> FromHotRef, ToHotRef;
};

class TUnionCols
{
public:
    std::vector<TUnionColData> Items;
    int Count() const { return int(Items.size()); }
    TUnionColData &Add() { return Items.emplace_back(); }
};

struct TRowSpanPrevProp
{
    TRowSpanType Mode = rstSpan;
    bool ChangeText = true;
    bool HideBorders = false;
    AnsiString Fields;
    AnsiString HiddenText;
    bool HasSpanStyle = false;
    std::shared_ptr<TCellProp> SpanCellProp;
    int BreakLevel = -1;
    int KeyLevel = -1;
};

struct TRowSpanProp
{
    TRowSpanType Mode = rstNoSet;
    bool HideBorders = false;
    bool ChangeText = true;
    std::shared_ptr<TFormatCommands> HiddenTextFormat;
    bool HasSpanStyle = false;
    std::shared_ptr<TCellProp> SpanCellProp;
    int BreakLevel = -1;
    int EndLevel = -1;
    bool SpanForced = false;
    int KeyLevel = -1;
    bool SpanStarts = false;
    int SpanRowsLeft = 0;
};

// Column-list references with "~" (deferred to every layout).

enum TSpecFieldType : int { sftByHeadVal, sftByNum, sftLast, sftByFormula };

struct TSpecFieldData
{
    int KeyNo = 0;
    int Scope = 0;
    TSpecFieldType RefType = sftByHeadVal;
    AnsiString RefTable, RefField;
    Variant HeadValue;
    AnsiString Selector;
    int SelNum = 0;
    std::shared_ptr<TCompileCode> SelFormula;
    std::vector<AnsiString> KeyArgs;
    AnsiString PrevItem;
    bool AfterRef = false;
};

class TSpecFields
{
public:
    std::vector<TSpecFieldData> Items;
    int Count() const { return int(Items.size()); }
    TSpecFieldData &Add() { return Items.emplace_back(); }
};

// Marking rules (MARK).

struct TMarkCaseRec
{
    static constexpr int kMaxValues = 20;
    int ValueCount = 0;
    std::array<Variant, kMaxValues> Values;
    AnsiString Fields;
    std::vector<int> Levels;
    std::uint32_t Layers = 0; // one bit per report section, HTEXT1 0 ... TTEXT2 10
    std::shared_ptr<TCellProp> CellProp; // none: every property unset
    bool CurColOnly = false;
    int RowMode = 0; // 0 none, 1 hide, 3 delete, 4 show
    int MarkLevel = -1;
};

struct TMarkCase
{
    TMarkCaseRec Rec;
};

class TMark
{
public:
    int Level = -1; // FORLEVEL; -1 a row mark
    std::shared_ptr<TCompileCode> Formula;
    AnsiString ForFields;
    std::vector<TMarkCase> Cases;
    bool HasElse = false;
    TMarkCaseRec ElseCase;
};

// The part's marking flags and the level whose body-layer case styles the body rows.
struct TMarkFlags
{
    bool HasMarks = false;
    bool HasForMarks = false;
    bool HasRowMarks = false;
    bool HasRowMarksNoFor = false;
    bool HasLevelMarks = false;
    bool HasLevelMarksNoFor = false;
    int BodyMarkLevel = -1;
};
class TMarks
{
public:
    std::vector<std::unique_ptr<TMark>> Items;
    TMarkFlags Flags;
    // While the key text is read: the rule and case being defined (no case under ELSE), the
    // properties the style sub-keys write into, and a side key's kind and value.
    TMark *DefMark = nullptr;
    TMarkCaseRec *DefCase = nullptr;
    TCellProp *DefProp = nullptr;
    int DefSides = 0;
    AnsiString DefSideValue;
    int Count() const { return int(Items.size()); }
    TMark *GetItem(int index) const { return Items.at(std::size_t(index)).get(); }
    TMark *Add()
    {
        Items.push_back(std::make_unique<TMark>());
        return Items.back().get();
    }
};

} // namespace kiv
