#pragma once

#include "platform/core/codepage.h"
#include "platform/core/datetime.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndlgrules.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv {

// The parameter dialogs of a report: the description the dialog keys fill while the key loop
// walks them, the run's page list that lets a chain of dialogs go Back and Next, and the items.
// The window is an IDlgWindow (kivvorndlgcontroller.h); nothing here knows of widgets.

class TRF;
class IDlgWindow;
class TDlgController;
class TDlgRep;

// Colours are $BBGGRR; this one means "not given".
inline constexpr std::int32_t kDlgNoColor = 0x1FFFFFFF;

enum TDlgFontStyle : int { dfsBold = 1, dfsItalic = 2, dfsUnderline = 4 };

enum TDlgCellKind : int {
    dckEdit = 1,
    dckRadioGroup = 2,
    dckComboBox = 3,
    dckCheckListBox = 4,
    dckText = 5,
    dckSeparator = 6,
};

// Appearance and layout of a page; copied whole from one page to the next. The member
// initialisers are the "KIV4" look with every other field at its reset value.
struct TAStyle
{
    int BorderStyle = 0; // 0 none (own header), 3 dialog frame
    int HeaderHeight = 49;
    int BottomHeight = 49;
    bool Framed = true;
    bool Coloured = true;
    std::int32_t HeaderColor = 0xA88C39;
    std::int32_t HeaderCaptionColor = 0xFFFFFF;
    std::int32_t WindowColor = 0xF7F5C8;
    std::int32_t BottomColor = 0xA88C39;

    bool CaptionSet = false;
    AnsiString Caption;
    std::int32_t FontColor = kDlgNoColor;
    std::int32_t BgColor = kDlgNoColor;
    std::int32_t CapColor = kDlgNoColor;
    int FontSize = -1;
    AnsiString FontName;
    bool FontStyleSet = false;
    int FontStyle = 0;
    int Width = -1;
    int MinWidth = 0;
    int MaxWidth = INT_MAX;
    int MargTop = 20;
    int MargBottom = 20;
    int MargLeft = 30;
    int MargRight = 30;
    int Space = 10;
    bool DateHint = true;
    int Align = 2;
    int Alignment = 2;
    bool Wrap = true;
    int GroupAlign = 2;
    bool Relate = true;
    bool RelBase = true;

    // "KIV4" and "DEFAULT" set the first five fields (and the four colours for "KIV4"); false
    // for any other word (the words compared upper-cased).
    bool SetLook(std::string_view word);
};

struct TDlgResVal
{
    int KeyPos = 0;
    AnsiString Value;
};

// The values last entered on a page, by the items' key positions.
class TDlgResVals
{
public:
    const TDlgResVal *Find(int keyPos) const;
    void Set(int keyPos, const AnsiString &value);
    int Count() const { return int(m_items.size()); }
    const TDlgResVal &Item(int index) const { return m_items.at(std::size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<TDlgResVal> m_items;
};

struct TDlgMem
{
    int PageId = 0;
    TAStyle Style;
    bool Last = false;
    int BackMode = 0; // 1 BACK, 2 NOBACK
    int ForwardMode = 0; // 2 NOFORWARD
    int ExitMode = 0; // 2 NOEXIT
    int Kind = skShowModal;
    TDlgResVals Values;
    int FocusIndex = 0;
    bool RulesMaySetValues = true;
    bool Shown = true;
};

// The run's pages in the order they were reached.
class TDlgMems
{
public:
    int CurrentIndex = -1;
    bool Forward = true;
    bool Revisit = false;
    TDlgRep *Rep = nullptr;

    int Count() const { return int(m_pages.size()); }
    TDlgMem *Page(int index);
    const TDlgMem *Page(int index) const;
    TDlgMem *Current() { return Page(CurrentIndex); }

    // The page for the DIALOG key at pageId: the next index, reused (the same key again:
    // Revisit) or, for another key, with every later page dropped; appended past the end.
    TDlgMem &NextPage(int pageId, bool shown);
    // Back: the latest earlier page that was shown and is not ShowAndGo; the list is set to
    // reach it again and tokenPos to its DIALOG key. False (nothing changed) when none.
    bool GoBack(std::int32_t &tokenPos);
    void MarkForward() { Forward = true; }

private:
    std::vector<std::unique_ptr<TDlgMem>> m_pages;
};

// A bounded list: what comes beyond the capacity is refused (false), never stored.
template<typename T> class TDlgList
{
public:
    explicit TDlgList(std::size_t capacity)
        : m_capacity(capacity)
    { }
    bool Add(T value)
    {
        if (m_items.size() >= m_capacity)
            return false;
        m_items.push_back(std::move(value));
        return true;
    }
    void Clear() { m_items.clear(); }
    std::size_t Capacity() const { return m_capacity; }
    int Count() const { return int(m_items.size()); }
    const T &operator[](int index) const { return m_items.at(std::size_t(index)); }
    T &operator[](int index) { return m_items.at(std::size_t(index)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::size_t m_capacity;
    std::vector<T> m_items;
};

using TDlgPair = std::pair<AnsiString, AnsiString>;

inline constexpr std::size_t kDlgReplaceCapacity = 256;
inline constexpr std::size_t kDlgMayCapacity = 256;
inline constexpr std::size_t kDlgItemCapacity = 10000;
inline constexpr std::size_t kDlgVarFieldCapacity = 10;

// One item of a dialog. Built by the item keys, read by the controller and the window.
class TDlgCell
{
public:
    TDlgCell(int kind, int keyPos, const TAStyle &page);

    int Kind;
    bool IsInput;
    int KeyPos;

    AnsiString Caption;
    int CapPlace = 0;
    AnsiString CapFont;
    int CapSize = 0;
    bool CapBoldSet = false;
    bool CapBold = false;
    std::int32_t CapColor;

    int Align;
    int Alignment;
    bool Wrap;
    bool Relate;
    bool RelBase;
    int Space;
    int ItemSpace = 8;
    int Width = -1;
    int Height = -1;
    int MaxWidth = -1;
    int MaxHeight = -1;
    int Border = 0;

    AnsiString FontName;
    int FontSize = 0;
    bool BoldSet = false;
    bool Bold = false;
    std::int32_t Color = kDlgNoColor;
    std::int32_t BgColor = kDlgNoColor;
    AnsiString Hint;

    int ValueType = 1;
    AnsiString Mask;
    AnsiString Def;
    AnsiString DefTest;
    bool DefTestSet = false;
    bool DefHistory = false;
    int ItemIndex = -1;
    TDateTime DefDate;
    bool DayEntry = true;
    bool DateHint;

    AnsiString VarName;
    AnsiString InvVarName;
    TDlgList<TDlgPair> Replaces {kDlgReplaceCapacity};
    TDlgList<TDlgPair> InvReplaces {kDlgReplaceCapacity};
    AnsiString ResultFormula;

    TDlgList<AnsiString> MayList {kDlgMayCapacity};
    TDlgList<AnsiString> NoMayList {kDlgMayCapacity};

    TDlgList<TDlgPair> Items {kDlgItemCapacity}; // (value, name)
    int Cols = 1;
    int Mode = 0; // ComboBox: 0 List, 1 Edit

    bool Enabled = true;
    AnsiString EnablesList;
    bool EnablesAreEnabled = false;
    int RestoreVal = 0; // 0 Always, 1 OnlyBack, 2 OnlyForward, 3 No
    std::unique_ptr<TDlgWhens> Whens;

    bool ButtonShown = false;
    int OpenWidth = -1;
    int OpenHeight = -1;
    bool OpenFlat = false;
    AnsiString OpenHint;
    bool OpenIsOpen = true;
    int OpenResult = 4; // 0 Name, 1 NameExt, 2 Dir, 3 DirName, 4 DirNameExt, 5 FileText
    AnsiString DefaultExt;
    AnsiString FileName;
    AnsiString Filter;
    AnsiString InitialDir;
    int FilterIndex = -1;
    std::uint32_t OpenOptions = 0; // bit N: option N of kDlgOpenOptionNames

    AnsiString LookupListID;
    AnsiString LookupParams;
    AnsiString LookupCaption;
    TDlgList<TDlgPair> VarFields {kDlgVarFieldCapacity};
    AnsiString LookupKeyField;
    AnsiString LookupNameField;

    bool Valid = false;
    bool ListFits = false;
    // The value was started from the remembered one (a CheckListBox reads its checks from it).
    bool FromHistory = false;
};

class TDlgCells
{
public:
    TDlgRep *Rep = nullptr;
    int FocusIndex = -1;
    int ChangeDepth = 0;

    int Count() const { return int(m_cells.size()); }
    TDlgCell *Cell(int index);
    const TDlgCell *Cell(int index) const;
    int IndexOf(const TDlgCell *cell) const;
    // Appends an item and makes it the description's current one.
    TDlgCell &AddCell(int kind, int keyPos);

private:
    std::vector<std::unique_ptr<TDlgCell>> m_cells;
};

enum TButType : int { buttClose, buttBack, buttForward, buttOther };

struct TDlgButton
{
    TButType ButtonType = buttOther;
    AnsiString Caption;
    int TextWidth = 0; // set by the window: caption width + 10
    int GapLeft = 5;
    int GapRight = 5;
    bool Enabled = true;
    bool Visible = true;
};

// The buttons of the bottom panel for a page, in the order they are made (none for ShowAndGo).
std::vector<TDlgButton> DlgButtonsFor(const TDlgMem &page);

// One dialog description, from its DIALOG key to the end of its SHOW (or, kept, to the next
// DIALOG, CLOSE or the end of the run).
class TDlgRep
{
public:
    // Selects the page for pageId in the run's page list (made when the run has none) and
    // styles it: "KIV4" for the first page, the previous page's style for later ones.
    TDlgRep(TRF &run, int pageId);
    ~TDlgRep();
    TDlgRep(const TDlgRep &) = delete;
    TDlgRep &operator=(const TDlgRep &) = delete;

    TRF *Run;
    TDlgMem *Page = nullptr;
    TDlgCells Cells;
    std::vector<TDlgButton> Buttons;
    std::unique_ptr<TDlgController> Controller;
    std::unique_ptr<IDlgWindow> Form;

    bool FormCapSet = false;
    bool FormFontStyleSet = false;
    std::int32_t FormColor = kDlgNoColor;
    std::int32_t FormBgColor = kDlgNoColor;
    std::int32_t FormCapColor = kDlgNoColor;
    int FormFontSize = -1;
    AnsiString FormCaption;
    AnsiString FormFontName;
    int FormFontStyle = 0;
    TDlgCell *CurrentCell = nullptr;
    int CurrentKind = 0;
    bool Keep = false;

    // STYLE: "KIV4"/"DEFAULT" set the page's look; any other text the FORM font style by its
    // letters B, I, U (each letter switches its style).
    void SetStyle(std::string_view text);
    // FORM's start: its own fields back to "not given".
    void ResetForm();
    // FORM's end: what FORM gave, copied into the page.
    void ApplyForm();

    // The last button of the type, or none.
    TDlgButton *Button(TButType type);
    // Cut from its run (which is going): no run, no page; the window only shows its state.
    void Detach();
};

} // namespace kiv
