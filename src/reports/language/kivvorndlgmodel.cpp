/*
 * Holds a run's dialog pages and the description being built for the current one. Constructing a
 * TDlgRep moves the run's TDlgMems one page on and gives that page a starting style; AddCell then
 * builds items from this style, and ApplyForm writes the collected FORM fields back into it. Pages
 * belong to the run and outlive the description, so entered values survive a step back. GoBack
 * only repositions the list: the page is really re-entered when the next TDlgRep calls NextPage.
 */
#include "reports/language/kivvorndlgmodel.h"

#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndlgcontroller.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"

#include <cmath>

namespace kiv {

// Fonts, margins and layout stay as they were. DEFAULT also leaves the four colour fields at their
// earlier values and only clears Coloured.
bool TAStyle::SetLook(std::string_view word)
{
    const AnsiString upper = StrUpper(word);
    if (upper == "KIV4") {
        BorderStyle = 0;
        HeaderHeight = 49;
        BottomHeight = 49;
        Framed = true;
        Coloured = true;
        HeaderColor = 0xA88C39;
        HeaderCaptionColor = 0xFFFFFF;
        WindowColor = 0xF7F5C8;
        BottomColor = 0xA88C39;
        return true;
    }
    if (upper == "DEFAULT") {
        BorderStyle = 3;
        HeaderHeight = 20;
        BottomHeight = 49;
        Framed = false;
        Coloured = false;
        return true;
    }
    return false;
}

// The pointer refers into the vector, so a later Set that appends, or a Clear, can invalidate it.
const TDlgResVal *TDlgResVals::Find(int keyPos) const
{
    for (const TDlgResVal &value : m_items) {
        if (value.KeyPos == keyPos)
            return &value;
    }
    return nullptr;
}

// Overwrites in place, so a key position occurs at most once and keeps its original rank.
void TDlgResVals::Set(int keyPos, const AnsiString &value)
{
    for (TDlgResVal &item : m_items) {
        if (item.KeyPos == keyPos) {
            item.Value = value;
            return;
        }
    }
    m_items.push_back({keyPos, value});
}

// Out-of-range indexes give null, which covers CurrentIndex while it is still -1 before the first
// page.
TDlgMem *TDlgMems::Page(int index)
{
    return index >= 0 && index < Count() ? m_pages[std::size_t(index)].get() : nullptr;
}

const TDlgMem *TDlgMems::Page(int index) const
{
    return index >= 0 && index < Count() ? m_pages[std::size_t(index)].get() : nullptr;
}

TDlgMem &TDlgMems::NextPage(int pageId, bool shown)
{
    ++CurrentIndex;
    if (CurrentIndex < Count()) {
        TDlgMem &page = *m_pages[std::size_t(CurrentIndex)];
        // The same key keeps the whole stored page, including its Values, and its earlier Shown
        // flag.
        if (page.PageId == pageId) {
            Revisit = true;
        } else {
            // Pages after this one belonged to another path through the dialogs. The resize keeps
            // the current slot, so the reference stays good for the reset below.
            m_pages.resize(std::size_t(CurrentIndex) + 1);
            page = TDlgMem();
            page.Shown = shown;
            Revisit = false;
        }
    } else {
        CurrentIndex = Count();
        m_pages.push_back(std::make_unique<TDlgMem>());
        m_pages.back()->Shown = shown;
        Revisit = false;
    }
    TDlgMem &page = *m_pages[std::size_t(CurrentIndex)];
    page.PageId = pageId;
    return page;
}

bool TDlgMems::GoBack(std::int32_t &tokenPos)
{
    // With pages 0, 1, 2, CurrentIndex 2 and page 1 a ShowAndGo, the loop skips 1 and picks 0;
    // CurrentIndex becomes -1 and the next NextPage lands on 0 with Revisit set.
    for (int i = std::min(CurrentIndex, Count()) - 1; i >= 0; --i) {
        const TDlgMem &page = *m_pages[std::size_t(i)];
        if (!page.Shown || page.Kind == skShowAndGo)
            continue;
        // One short of the target, because NextPage increments before it looks.
        CurrentIndex = i - 1;
        tokenPos = page.PageId;
        Forward = false;
        return true;
    }
    return false;
}

// Page defaults are copied here, so later changes to the page style don't reach items already
// made. The default date is today without its time part.
TDlgCell::TDlgCell(int kind, int keyPos, const TAStyle &page)
    : Kind(kind)
    , IsInput(kind >= dckEdit && kind <= dckCheckListBox)
    , KeyPos(keyPos)
    , CapColor(page.CapColor)
    , Align(page.Align)
    , Alignment(page.Alignment)
    , Wrap(page.Wrap)
    , Relate(page.Relate)
    , RelBase(page.RelBase)
    , Space(page.Space)
    , DefDate(std::floor(Now()))
    , DateHint(page.DateHint)
{ }

TDlgCell *TDlgCells::Cell(int index)
{
    return index >= 0 && index < Count() ? m_cells[std::size_t(index)].get() : nullptr;
}

const TDlgCell *TDlgCells::Cell(int index) const
{
    return index >= 0 && index < Count() ? m_cells[std::size_t(index)].get() : nullptr;
}

int TDlgCells::IndexOf(const TDlgCell *cell) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_cells[std::size_t(i)].get() == cell)
            return i;
    }
    return -1;
}

TDlgCell &TDlgCells::AddCell(int kind, int keyPos)
{
    // Fallback for a description that has no page, as after Detach.
    static const TAStyle kNoPage;
    const TAStyle &style = Rep && Rep->Page ? Rep->Page->Style : kNoPage;
    // Cells are held by pointer, so CurrentCell and returned references stay valid while the list
    // grows.
    m_cells.push_back(std::make_unique<TDlgCell>(kind, keyPos, style));
    TDlgCell &cell = *m_cells.back();
    if (Rep) {
        Rep->CurrentCell = &cell;
        Rep->CurrentKind = kind;
    }
    return cell;
}

// The full kinds get Back, Forward and Close; an skOkAnd... kind gets a single "Ok" whose type
// decides what it does. Last changes only the Forward caption, and only for the full kinds.
std::vector<TDlgButton> DlgButtonsFor(const TDlgMem &page)
{
    std::vector<TDlgButton> buttons;
    const int kind = page.Kind;
    if (kind == skShowAndGo)
        return buttons;
    const bool full = kind == skShowModal || kind == skKeepAfterShow;
    if (full || kind == skOkAndBack)
        buttons.push_back({buttBack, kind == skOkAndBack ? "Ok" : toAnsi(u"<< Назад"), 0, 5, 5});
    if (full || kind == skOkAndForward) {
        const AnsiString caption = kind == skOkAndForward ? AnsiString("Ok")
            : page.Last                                   ? toAnsi(u"Готово")
                                                          : toAnsi(u"Далее >>");
        buttons.push_back({buttForward, caption, 0, 5, 5});
    }
    if (full || kind == skOkAndExit)
        buttons.push_back({buttClose, kind == skOkAndExit ? "Ok" : toAnsi(u"Выход"), 0, 5, 13});
    return buttons;
}

TDlgRep::TDlgRep(TRF &run, int pageId)
    : Run(&run)
{
    Cells.Rep = this;
    if (!run.DlgMems)
        run.DlgMems = std::make_unique<TDlgMems>();
    TDlgMems &mems = *run.DlgMems;
    mems.Rep = this;
    // Must be read before NextPage, which advances CurrentIndex.
    const bool firstPage = mems.CurrentIndex < 0;
    Page = &mems.NextPage(pageId, DlgShowing(run));
    // A wizard keeps the look and layout of its previous page.
    if (firstPage || mems.CurrentIndex < 1) {
        Page->Style = TAStyle();
    } else if (const TDlgMem *previous = mems.Page(mems.CurrentIndex - 1)) {
        Page->Style = previous->Style;
    }
}

// The window goes before the controller, and both while the cells and the page still exist. A
// newer description may already have registered itself in the list, so Rep is cleared only if it
// still points here.
TDlgRep::~TDlgRep()
{
    Form.reset();
    Controller.reset();
    if (Run && Run->DlgMems && Run->DlgMems->Rep == this)
        Run->DlgMems->Rep = nullptr;
}

// A look word changes the page at once, while font letters wait in the FORM fields for ApplyForm.
void TDlgRep::SetStyle(std::string_view text)
{
    if (Page && Page->Style.SetLook(text))
        return;
    FormFontStyleSet = true;
    const AnsiString upper = StrUpper(text);
    // Each letter switches its style.
    for (const char c : upper) {
        // Exclusive or, so repeats cancel: "BIB" gives 1^2^1 = 2, italic alone.
        if (c == 'B')
            FormFontStyle ^= dfsBold;
        else if (c == 'I')
            FormFontStyle ^= dfsItalic;
        else if (c == 'U')
            FormFontStyle ^= dfsUnderline;
    }
}

// FormCaption keeps its old text, which is harmless since ApplyForm reads it only when FormCapSet
// is true.
void TDlgRep::ResetForm()
{
    FormCapSet = false;
    FormFontStyleSet = false;
    FormFontStyle = 0;
    FormColor = kDlgNoColor;
    FormBgColor = kDlgNoColor;
    FormCapColor = kDlgNoColor;
    FormFontSize = -1;
    FormFontName.clear();
}

void TDlgRep::ApplyForm()
{
    if (!Page)
        return;
    TAStyle &style = Page->Style;
    if (FormFontStyleSet) {
        style.FontStyleSet = true;
        style.FontStyle = FormFontStyle;
    }
    if (FormColor != kDlgNoColor)
        style.FontColor = FormColor;
    if (FormBgColor != kDlgNoColor)
        style.BgColor = FormBgColor;
    if (FormCapColor != kDlgNoColor)
        style.CapColor = FormCapColor;
    if (FormFontSize >= 0)
        style.FontSize = FormFontSize;
    if (!FormFontName.empty())
        style.FontName = FormFontName;
    if (FormCapSet) {
        style.CaptionSet = true;
        style.Caption = FormCaption;
    }
}

void TDlgRep::Detach()
{
    // Needs Run, so it comes before Run is cleared; the destructor then finds no run and leaves
    // the list alone.
    if (Run && Run->DlgMems && Run->DlgMems->Rep == this)
        Run->DlgMems->Rep = nullptr;
    for (int i = 0; i < Cells.Count(); ++i) {
        if (TDlgCell *cell = Cells.Cell(i))
            cell->Whens.reset();
    }
    Run = nullptr;
    Page = nullptr;
}

TDlgButton *TDlgRep::Button(TButType type)
{
    for (auto it = Buttons.rbegin(); it != Buttons.rend(); ++it) {
        if (it->ButtonType == type)
            return &*it;
    }
    return nullptr;
}

} // namespace kiv
