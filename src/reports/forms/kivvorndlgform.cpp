/*
 * Turns a dialog description (TDlgRep) into a window and connects it to its controller. CreateFor
 * builds the form in one pass: window, header and bottom panel first, then one panel per cell,
 * then placement, scrolling, buttons and frame. Items runs parallel to Rep->Cells, so one index
 * names both the cell and its controls. Control events are mapped to that index by ItemOf and
 * passed to the controller. In the other direction the controller works through TDlgFormWindow,
 * which makes its value changes inside Quietly so that ItemChange does not report them back.
 */
#include "reports/forms/kivvorndlgform.h"

#include "controls/kivutilslib.h"
#include "controls/panelgrad.h"
#include "controls/radiogroupex.h"
#include "platform/classes/tstrings.h"
#include "platform/core/deferredwork.h"
#include "platform/forms/containers/tscrollbox.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tchecklistbox.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tmaskedit.h"
#include "platform/forms/controls/trichedit.h"
#include "platform/forms/controls/tspeedbutton.h"
#include "platform/forms/dialogs/tdialogs.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timage.h"
#include "platform/forms/graphics/tpen.h"
#include "platform/forms/graphics/tpicture.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/keyboard.h"
#include "reports/forms/kivvorncontrols.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The client size the form starts from. createWindow soon narrows the width to kStartWidth, and
// placePanels widens it again as far as the items need.
constexpr int kDesignWidth = 692;
constexpr int kDesignHeight = 483;
constexpr int kStartWidth = 250;
// The widest a caption beside or above a control may get; longer text wraps within it.
constexpr int kCaptionWidth = 250;
constexpr TColor kHeaderFontColor = 0xF0FBFF;
constexpr TColor kFrameColor = 0x800000;
constexpr int kButtonHeight = 25;
constexpr int kButtonMinWidth = 75;
// The height limit of a check list whose cell gives neither Height nor MaxHeight; longer lists
// stop here.
constexpr int kCheckListMaxHeight = 300;

QString dlgText(const AnsiString &text)
{
    return fromAnsi(text);
}

// Colours in the description are optional, and kDlgNoColor marks one that was not given. Test with
// this before using a cell's or a style's colour.
bool given(std::int32_t color)
{
    return color != kDlgNoColor;
}

// A glyph of the widget set's own style.
void setGlyph(TImage *image, QStyle::StandardPixmap which)
{
    const QImage picture
        = QApplication::style()->standardIcon(which).pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_ARGB32);
    image->Picture()->Bitmap()->setImage(picture);
}

// Font of an item's control: colour, name and size when given; bold by the kind's rule.
enum class BoldRule { UnlessNoBold, OnlyWhenGiven };

void applyCellFont(TFont *font, const TDlgCell &cell, BoldRule rule)
{
    if (given(cell.Color))
        font->SetColor(cell.Color);
    if (!cell.FontName.empty())
        font->SetName(dlgText(cell.FontName));
    if (cell.FontSize > 0)
        font->SetSize(cell.FontSize);
    TFontStyles style = font->Style();
    // UnlessNoBold gives bold unless the cell says Bold = false, so a cell without the flag
    // becomes bold. OnlyWhenGiven gives bold for an explicit true, and without the flag the test
    // below leaves the font's inherited bold as it is.
    const bool bold = rule == BoldRule::UnlessNoBold ? !(cell.BoldSet && !cell.Bold)
                                                     : (cell.BoldSet && cell.Bold);
    if (rule == BoldRule::UnlessNoBold || cell.BoldSet) {
        if (bold)
            style.include(fsBold);
        else
            style.exclude(fsBold);
    }
    font->SetStyle(style);
}

// Measures on a canvas of its own, so no control has to be visible or painted for it.
QSize measure(TFont *font, const QString &text)
{
    TCanvas canvas;
    int width = 0;
    int height = 0;
    TextExtentWithFont(&canvas, font, text, width, height);
    return {width, height};
}

const char *buttonName(TButType type)
{
    switch (type) {
    case buttClose:
        return "buttClose";
    case buttBack:
        return "buttBack";
    case buttForward:
        return "buttForward";
    default:
        return "buttOther";
    }
}

} // namespace

void TDlgForm::describe(ClassBuilder<TDlgForm> &c)
{
    // The names equal those createWindow gives the components with SetName; the controls of the
    // single items are not listed, as their number depends on the description.
    c.field(u"imOpenFile"_s, &TDlgForm::imOpenFile);
    c.field(u"imSaveFile"_s, &TDlgForm::imSaveFile);
    c.field(u"imSelectForm"_s, &TDlgForm::imSelectForm);
    c.field(u"SelectFormTimer"_s, &TDlgForm::SelectFormTimer);
    c.field(u"lbTop"_s, &TDlgForm::lbTop);
    c.field(u"pnBottom"_s, &TDlgForm::pnBottom);
    c.method<&TDlgForm::FormShow>(u"FormShow"_s);
    c.method<&TDlgForm::FormCloseQuery>(u"FormCloseQuery"_s);
    c.method<&TDlgForm::FormKeyDown>(u"FormKeyDown"_s);
    c.method<&TDlgForm::ItemChange>(u"ItemChange"_s);
    c.method<&TDlgForm::ItemEnter>(u"ItemEnter"_s);
    c.method<&TDlgForm::ItemExit>(u"ItemExit"_s);
    c.method<&TDlgForm::EditKeyPress>(u"EditKeyPress"_s);
    c.method<&TDlgForm::SideButtonClick>(u"SideButtonClick"_s);
    c.method<&TDlgForm::BottomButtonClick>(u"BottomButtonClick"_s);
    c.method<&TDlgForm::ListMeasureItem>(u"ListMeasureItem"_s);
    c.method<&TDlgForm::ListMouseDown>(u"ListMouseDown"_s);
    c.method<&TDlgForm::ListMouseUp>(u"ListMouseUp"_s);
    c.method<&TDlgForm::SelectFormTimerTimer>(u"SelectFormTimerTimer"_s);
}

// The form keeps plain pointers to rep and controller and does not own them, so both must outlive
// its use of them. They are set before build, which reads Rep from its first line.
TDlgForm *TDlgForm::CreateFor(TDlgRep &rep, TDlgController &controller)
{
    auto *form = TCustomForm::CreateNew<TDlgForm>(Application());
    try {
        form->Rep = &rep;
        form->Controller = &controller;
        form->build();
    } catch (...) {
        // A half-built form has no owner among the callers yet, so it is freed here.
        form->Free();
        throw;
    }
    return form;
}

// --- building

void TDlgForm::build()
{
    const TAStyle &style = Rep->Page->Style;
    createWindow();
    // y is where the next panel goes, height the client height so far. With a header of 30, top
    // margin 5, bottom panel 40 and bottom margin 5, y starts at 35 and height at 80. Two panels
    // 25 high with a Space of 6 then stand at 35 and 66, and height ends at 136.
    int y = style.HeaderHeight + style.MargTop;
    int height = style.HeaderHeight + style.BottomHeight + style.MargTop + style.MargBottom;
    const int count = Rep->Cells.Count();
    // Sized once before the loop: buildItem holds a reference into Items, which growing the vector
    // would invalidate.
    Items.assign(std::size_t(count), {});
    for (int i = 0; i < count; ++i) {
        buildItem(i, y);
        int h = Items[std::size_t(i)].Panel->Height();
        // Space lies between items, so the last cell's Space is not counted.
        if (i < count - 1)
            h += Rep->Cells.Cell(i)->Space;
        height += h;
        y += h;
    }
    // The order of these steps matters. placePanels settles the width and the left edges, and
    // stretchSeparators then overrides them for separators. scrollIfTall may change both client
    // sizes, so the bottom panel is put at the lower edge after it. makeButtons centres its
    // buttons in that panel and may widen the window once more, and drawFrame comes last because
    // it draws to the final width.
    placePanels();
    SetClientHeight(height);
    stretchSeparators();
    scrollIfTall();
    pnBottom->SetBounds(0, ClientHeight() - pnBottom->Height(), ClientWidth(), pnBottom->Height());
    makeButtons();
    if (style.Framed)
        drawFrame();
}

void TDlgForm::createWindow()
{
    // Sets up all that buildItem relies on: the glyph images, the form's font and its colour,
    // which the item panels copy. Items built before this would miss them.
    const TAStyle &style = Rep->Page->Style;
    SetClientWidth(kDesignWidth);
    SetClientHeight(kDesignHeight);
    Font()->SetName(u"MS Sans Serif"_s);
    Font()->SetHeight(-11);

    imOpenFile = TImage::Create(this);
    imOpenFile->SetName(u"imOpenFile"_s);
    setGlyph(imOpenFile, QStyle::SP_DialogOpenButton);
    imSaveFile = TImage::Create(this);
    imSaveFile->SetName(u"imSaveFile"_s);
    setGlyph(imSaveFile, QStyle::SP_DialogSaveButton);
    imSelectForm = TImage::Create(this);
    imSelectForm->SetName(u"imSelectForm"_s);
    setGlyph(imSelectForm, QStyle::SP_FileDialogListView);
    // Hidden on the form: they serve as the store from which buildItem copies the side buttons'
    // glyphs.
    for (TImage *image : {imOpenFile, imSaveFile, imSelectForm}) {
        image->SetVisible(false);
        image->SetParent(this);
    }
    SelectFormTimer = TTimer::Create(this);
    SelectFormTimer->SetName(u"SelectFormTimer"_s);
    SelectFormTimer->SetEnabled(false);
    SelectFormTimer->SetInterval(1);
    SelectFormTimer->SetOnTimer(MakeMethod<&TDlgForm::SelectFormTimerTimer>(this));

    // Brings the number into the range of the enumeration before the cast, so an odd value in the
    // description cannot give an invalid border style.
    const int border = std::clamp(style.BorderStyle, 0, int(TFormBorderStyle::bsSizeToolWin));
    SetBorderStyle(TFormBorderStyle(border));
    OnShow = MakeMethod<&TDlgForm::FormShow>(this);
    OnCloseQuery = MakeMethod<&TDlgForm::FormCloseQuery>(this);
    OnKeyDown = MakeMethod<&TDlgForm::FormKeyDown>(this);
    SetAutoScroll(true);
    // With key preview the form sees a key before the focused control does; FormKeyDown depends on
    // it.
    SetKeyPreview(true);
    if (given(style.BgColor))
        SetColor(style.BgColor);
    if (style.FontSize >= 0)
        Font()->SetSize(style.FontSize);
    if (!style.FontName.empty())
        Font()->SetName(dlgText(style.FontName));
    // Built from an empty set, so a given style replaces the font's whole style: a value with the
    // italic bit alone also takes bold and underline away.
    if (style.FontStyleSet) {
        TFontStyles styles;
        if (style.FontStyle & dfsBold)
            styles.include(fsBold);
        if (style.FontStyle & dfsItalic)
            styles.include(fsItalic);
        if (style.FontStyle & dfsUnderline)
            styles.include(fsUnderline);
        Font()->SetStyle(styles);
    }
    SetPosition(poScreenCenter);
    SetClientWidth(kStartWidth);

    lbTop = TLabel::Create(this);
    lbTop->SetName(u"lbTop"_s);
    lbTop->SetParent(this);
    lbTop->SetAlign(alTop);
    lbTop->SetCaption(QString());
    // The label must paint its own background, or HeaderColor would not show.
    lbTop->SetTransparent(false);
    TFontStyles bold = lbTop->Font()->Style();
    bold.include(fsBold);
    lbTop->Font()->SetStyle(bold);
    if (style.Coloured)
        lbTop->SetColor(style.HeaderColor);
    lbTop->Font()->SetColor(kHeaderFontColor);
    lbTop->Font()->SetSize(12);
    // Without auto-size the label keeps HeaderHeight and the full width, in which the caption is
    // centred.
    lbTop->SetAutoSize(false);
    lbTop->SetAlignment(taCenter);
    lbTop->SetLayout(tlCenter);
    lbTop->SetHeight(style.HeaderHeight);
    if (style.CaptionSet) {
        // Border style 0 has no title bar, so the caption goes into the header label, in its own
        // colour. With the other styles it goes into the title bar and the header label stays
        // empty.
        if (style.BorderStyle == 0) {
            lbTop->SetCaption(dlgText(style.Caption));
            lbTop->Font()->SetColor(style.HeaderCaptionColor);
        } else {
            SetCaption(dlgText(style.Caption));
        }
    }

    pnBottom = TPanelGrad::Create(this);
    pnBottom->SetName(u"pnBottom"_s);
    pnBottom->SetParent(this);
    pnBottom->SetBevelOuter(bvNone);
    pnBottom->SetBevelInner(bvNone);
    pnBottom->SetAlign(alNone);
    pnBottom->SetCaption(QString());
    pnBottom->SetHeight(style.BottomHeight);
    if (style.Coloured)
        pnBottom->SetColor(style.BottomColor);
    // WindowColor is a fallback of the coloured style: a BgColor in the description was set above
    // and wins. This has to happen before the items are built, since they take the form's colour.
    if (style.Coloured && !given(style.BgColor))
        SetColor(style.WindowColor);
}

void TDlgForm::buildItem(int index, int top)
{
    // Makes the controls of one cell, finds their sizes, lays them out inside the item's panel and
    // leaves the geometry in Items for placePanels and stretchSeparators. It also writes into the
    // cell: the colours the controls ended up with replace those given, and SetItemEnabled later
    // restores an item's look from them.
    TDlgCell &cell = *Rep->Cells.Cell(index);
    TDlgItemControls &it = Items[std::size_t(index)];
    it.Panel = TPanelGrad::Create(this);
    it.Panel->SetBevelOuter(bvNone);
    it.Panel->SetBevelInner(bvNone);
    it.Panel->SetCaption(QString());
    it.Panel->SetParent(this);
    it.Panel->SetColor(Color());
    it.Panel->SetTop(top);
    TWinControl *panel = it.Panel;
    const TColor panelColor = Color();

    if (cell.ButtonShown) {
        it.Button = TSpeedButton::Create(this);
        it.Button->SetParent(panel);
        // A cell with a lookup list gets the selection glyph; otherwise the button is a file
        // button with the open or save glyph and its own flat look and hint.
        TImage *glyph = imSelectForm;
        if (cell.LookupListID.empty()) {
            glyph = cell.OpenIsOpen ? imOpenFile : imSaveFile;
            it.Button->SetFlat(cell.OpenFlat);
            it.Button->SetHint(dlgText(cell.OpenHint));
            it.Button->SetShowHint(!cell.OpenHint.empty());
        }
        it.Button->Glyph()->Assign(glyph->Picture()->Bitmap());
        it.Button->OnClick = MakeMethod<&TDlgForm::SideButtonClick>(this);
    }

    // These kinds need a separate caption label. A radio group shows its caption itself, and a
    // separator makes its label in its own case below.
    const bool captioned
        = cell.Kind == dckEdit || cell.Kind == dckComboBox || cell.Kind == dckCheckListBox;
    if (captioned) {
        it.CapLabel = TLabel::Create(this);
        TLabel *label = it.CapLabel;
        label->SetParent(panel);
        label->SetAutoSize(false);
        label->SetWidth(kCaptionWidth);
        TFontStyles style = label->Font()->Style();
        // Captions are bold unless the cell explicitly says otherwise.
        if (cell.CapBoldSet && !cell.CapBold)
            style.exclude(fsBold);
        else
            style.include(fsBold);
        label->Font()->SetStyle(style);
        if (given(cell.CapColor))
            label->Font()->SetColor(cell.CapColor);
        if (!cell.CapFont.empty())
            label->Font()->SetName(dlgText(cell.CapFont));
        if (cell.CapSize > 0)
            label->Font()->SetSize(cell.CapSize);
        const QString text = dlgText(cell.Caption);
        label->SetCaption(text);
        label->SetWordWrap(true);
        // The size of the wrapped text, no wider than the caption's limit; measured as the label
        // draws it (fractional advances round up, or the last word would wrap away).
        const QFontMetrics metrics(label->Font()->toQFont());
        // First the width on one line in a practically endless rectangle, then the height at the
        // limited width. A text 120 wide gets a label of 121 on one line; one 400 wide gets 250
        // and the height of its wrapped lines.
        const int natural = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text).width();
        const int width = text.isEmpty() ? 0 : std::min(natural + 1, kCaptionWidth);
        const int height = text.isEmpty()
            ? 0
            : metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
        label->SetBounds(0, 0, width, height);
        // CapPlace 0 puts the caption to the left of the control, other values above it. One pair
        // of sizes is filled in, and the layout below works from both pairs, so it needs no
        // separate branch for each place.
        if (cell.CapPlace == 0) {
            label->SetAlignment(taRightJustify);
            it.LeftCapW = label->Width();
            it.LeftCapH = label->Height();
        } else {
            label->SetAlignment(taCenter);
            it.TopCapW = label->Width();
            it.TopCapH = label->Height();
        }
        cell.CapColor = label->Font()->Color();
    }

    // Cuts the control to the cell's limits (negative means no limit) and records the result in
    // CtlW and CtlH, from which the layout is computed. A width of 200 with MaxWidth 150 gives
    // 150. Each kind calls it once its own size is set.
    auto capSize = [&](TControl *control) {
        int w = control->Width();
        int h = control->Height();
        if (cell.MaxWidth >= 0)
            w = std::min(w, cell.MaxWidth);
        if (cell.MaxHeight >= 0)
            h = std::min(h, cell.MaxHeight);
        control->SetBounds(control->Left(), control->Top(), w, h);
        it.CtlW = w;
        it.CtlH = h;
    };

    switch (cell.Kind) {
    case dckEdit: {
        it.Edit = TMaskEdit::Create(this);
        TMaskEdit *edit = it.Edit;
        edit->SetParent(panel);
        // The mask goes in before the text, so the default value is entered into an edit that
        // already has its mask.
        edit->SetEditMask(dlgText(cell.Mask));
        if (cell.Border == 1)
            edit->SetBorderStyle(bsNone);
        applyCellFont(edit->Font(), cell, BoldRule::UnlessNoBold);
        // The valid background: BgColor, or white.
        edit->SetColor(given(cell.BgColor) ? cell.BgColor : kDlgValidColor);
        edit->SetWidth(cell.Width >= 0 ? cell.Width : 200);
        if (cell.Height >= 0)
            edit->SetHeight(cell.Height);
        Quietly([&] { edit->SetText(dlgText(cell.Def)); });
        edit->OnChange = MakeMethod<&TDlgForm::ItemChange>(this);
        edit->OnEnter = MakeMethod<&TDlgForm::ItemEnter>(this);
        edit->OnExit = MakeMethod<&TDlgForm::ItemExit>(this);
        edit->OnKeyPress = MakeMethod<&TDlgForm::EditKeyPress>(this);
        it.Control = edit;
        capSize(edit);
        // From here on the cell holds the real colours, even where the description gave none.
        cell.Color = edit->Font()->Color();
        cell.BgColor = edit->Color();
        break;
    }
    case dckRadioGroup: {
        it.Radio = TRadioGroupEx::Create(this);
        TRadioGroupEx *radio = it.Radio;
        radio->SetParent(panel);
        radio->SetCaption(dlgText(cell.Caption));
        radio->SetColumns(std::max(cell.Cols, 1));
        for (const TDlgPair &item : cell.Items)
            radio->Items()->Add(dlgText(item.second));
        applyCellFont(radio->Font(), cell, BoldRule::OnlyWhenGiven);
        if (given(cell.BgColor))
            radio->SetColor(cell.BgColor);
        radio->SetWidth(cell.Width >= 0 ? cell.Width : 400);
        if (cell.Height >= 0) {
            radio->SetHeight(cell.Height);
        } else {
            // Rows are rounded up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows. With a line
            // height of 13 the group is 13 + 12 + 3 * 21 = 88 high.
            const int rows
                = (cell.Items.Count() + std::max(cell.Cols, 1) - 1) / std::max(cell.Cols, 1);
            const int line = textMeasurer().lineHeight(radio->Font()->toQFont());
            radio->SetHeight(line + 12 + std::max(rows, 1) * (line + 8));
        }
        radio->OnClick = MakeMethod<&TDlgForm::ItemChange>(this);
        // The focus is on the single radio buttons and not on the group, so each button reports
        // entering and leaving; ItemOf leads it back to the item.
        for (int b = 0; b < radio->ButtonCount(); ++b) {
            radio->Buttons(b)->OnEnter = MakeMethod<&TDlgForm::ItemEnter>(this);
            radio->Buttons(b)->OnExit = MakeMethod<&TDlgForm::ItemExit>(this);
        }
        it.Control = radio;
        capSize(radio);
        cell.Color = radio->Font()->Color();
        cell.BgColor = radio->Color();
        break;
    }
    case dckComboBox: {
        it.Combo = TComboBox::Create(this);
        TComboBox *combo = it.Combo;
        combo->SetParent(panel);
        for (const TDlgPair &item : cell.Items)
            combo->Items()->Add(dlgText(item.second));
        // Mode 0 allows a choice from the list alone. In the other modes the user can type, so
        // only there does Def become the text.
        combo->SetStyle(cell.Mode == 0 ? csDropDownList : csDropDown);
        if (cell.Mode != 0)
            Quietly([&] { combo->SetText(dlgText(cell.Def)); });
        applyCellFont(combo->Font(), cell, BoldRule::OnlyWhenGiven);
        combo->SetColor(given(cell.BgColor) ? cell.BgColor : kDlgValidColor);
        combo->SetWidth(cell.Width >= 0 ? cell.Width : 200);
        combo->OnChange = MakeMethod<&TDlgForm::ItemChange>(this);
        combo->OnEnter = MakeMethod<&TDlgForm::ItemEnter>(this);
        combo->OnExit = MakeMethod<&TDlgForm::ItemExit>(this);
        it.Control = combo;
        capSize(combo);
        cell.Color = combo->Font()->Color();
        cell.BgColor = combo->Color();
        break;
    }
    case dckCheckListBox: {
        it.List = TCheckListBox::Create(this);
        TCheckListBox *list = it.List;
        list->SetParent(panel);
        for (const TDlgPair &item : cell.Items)
            list->Items()->Add(dlgText(item.second));
        list->SetColor(given(cell.BgColor) ? cell.BgColor : panelColor);
        // Below 2 columns the list is given 0, its plain single-column layout.
        list->SetColumns(cell.Cols >= 2 ? cell.Cols : 0);
        list->SetBorderStyle(cell.Border == 2 ? bsSingle : bsNone);
        applyCellFont(list->Font(), cell, BoldRule::UnlessNoBold);
        list->SetWidth(cell.Width >= 0 ? cell.Width : 200);
        // The rows keep the list's standard height, which follows its font.
        const int line = textMeasurer().lineHeight(list->Font()->toQFont());
        // A line height of 13 gives rows of 18, the minimum; a line height of 20 gives 24.
        list->SetItemHeight(std::max(line + 4, 18));
        list->OnMeasureItem = MakeMethod<&TDlgForm::ListMeasureItem>(this);
        // Call this after the border style, item height and measuring handler are set, as
        // ListBoxItemsHeight reads all three. Ten rows of 18 without a border need 180.
        const int needed = ListBoxItemsHeight(list);
        list->SetHeight(cell.Height >= 0 ? cell.Height : needed);
        // A height given by the cell becomes its own limit, so the standard 300 does not cut it.
        // Without one, 20 rows of 18 need 360 and are cut to 300 by capSize.
        if (cell.MaxHeight < 0)
            cell.MaxHeight = cell.Height >= 0 ? cell.Height : kCheckListMaxHeight;
        list->OnClickCheck = MakeMethod<&TDlgForm::ItemChange>(this);
        list->OnMouseDown = MakeMethod<&TDlgForm::ListMouseDown>(this);
        list->OnMouseUp = MakeMethod<&TDlgForm::ListMouseUp>(this);
        list->OnEnter = MakeMethod<&TDlgForm::ItemEnter>(this);
        list->OnExit = MakeMethod<&TDlgForm::ItemExit>(this);
        it.Control = list;
        capSize(list);
        // Compared after capSize, which may have lowered the height: 360 needed against 300 gives
        // false.
        cell.ListFits = needed <= list->Height();
        cell.Color = list->Font()->Color();
        cell.BgColor = list->Color();
        break;
    }
    case dckText: {
        it.Memo = TRichEdit::Create(this);
        TRichEdit *memo = it.Memo;
        memo->SetParent(panel);
        // The text is for reading: Tab passes it by, and FocusTarget gives no target for it.
        memo->SetTabStop(false);
        memo->SetReadOnly(true);
        applyCellFont(memo->Font(), cell, BoldRule::OnlyWhenGiven);
        memo->SetColor(given(cell.BgColor) ? cell.BgColor : panelColor);
        memo->SetAlignment(TAlignment(std::clamp(cell.Alignment, 0, 2)));
        memo->SetWordWrap(cell.Wrap);
        Quietly([&] { LoadRichText(memo, dlgText(cell.Def), cell.BoldSet && cell.Bold); });
        memo->SetBorderStyle(cell.Border == 2 ? bsSingle : bsNone);
        // The size of the text measured bold, unless given.
        memo->SetBounds(0, 0, 700, 500);
        // A copy of the font, so that making it bold for measuring leaves the memo's own font
        // alone.
        TFont font;
        font.Assign(memo->Font());
        TFontStyles bold = font.Style();
        bold.include(fsBold);
        font.SetStyle(bold);
        int width = 0;
        int height = 0;
        TStrings *lines = memo->Lines();
        for (int l = 0; l < lines->Count(); ++l) {
            QString line = lines->Strings(l);
            // A blank line is measured as if it held a letter, so it still counts with a full
            // line's height.
            if (line.trimmed().isEmpty())
                line = u"A"_s;
            const QSize size = measure(&font, line);
            width = std::max(width, size.width() + 2);
            height += size.height() + 2;
        }
        memo->SetWidth(cell.Width >= 0 ? cell.Width : width + 10);
        memo->SetHeight(cell.Height >= 0 ? cell.Height : height + 10);
        it.Control = memo;
        capSize(memo);
        cell.Color = memo->Font()->Color();
        cell.BgColor = memo->Color();
        break;
    }
    case dckSeparator: {
        it.Line = TShape::Create(this);
        TShape *line = it.Line;
        line->SetParent(panel);
        // Without a colour of its own the line is the panel's colour made darker, so it stays
        // visible on any but the darkest panel.
        line->Pen()->SetColor(
            given(cell.BgColor) ? cell.BgColor : AddColorBrightness(panelColor, -60));
        if (given(cell.BgColor))
            line->Brush()->SetColor(cell.BgColor);
        line->SetBounds(0, 0, cell.Width >= 0 ? cell.Width : 1, cell.Height >= 0 ? cell.Height : 1);
        it.Control = line;
        if (!cell.Caption.empty()) {
            it.CapLabel = TLabel::Create(this);
            TLabel *label = it.CapLabel;
            label->SetParent(panel);
            // Where the caption's own colour, font or size is not given, the cell's general one is
            // used.
            const std::int32_t color = given(cell.CapColor) ? cell.CapColor : cell.Color;
            if (given(color))
                label->Font()->SetColor(color);
            const AnsiString &font = !cell.CapFont.empty() ? cell.CapFont : cell.FontName;
            if (!font.empty())
                label->Font()->SetName(dlgText(font));
            if (cell.CapSize > 0)
                label->Font()->SetSize(cell.CapSize);
            else if (cell.FontSize > 0)
                label->Font()->SetSize(cell.FontSize);
            // With neither flag given the caption is bold. Otherwise one flag that is given and
            // true is enough: CapBold false with Bold true is still bold, while Bold false alone
            // is not.
            const bool bold = (!cell.CapBoldSet && !cell.BoldSet)
                || (cell.CapBoldSet && cell.CapBold) || (cell.BoldSet && cell.Bold);
            TFontStyles style = label->Font()->Style();
            if (bold)
                style.include(fsBold);
            else
                style.exclude(fsBold);
            label->Font()->SetStyle(style);
            // The label lies across the line and must cover it, so that the line breaks off around
            // the text.
            label->SetTransparent(false);
            label->SetCaption(dlgText(cell.Caption));
            // Leaves 16 of line on each side of the caption, which is placed 16 from the line's
            // left end: a label 100 wide needs a line of at least 132.
            if (line->Width() < label->Width() + 32)
                line->SetWidth(label->Width() + 32);
            cell.CapColor = label->Font()->Color();
        }
        capSize(line);
        // The line itself may be 1 high; the taller label decides the height of the item.
        if (it.CapLabel)
            it.CtlH = std::max(it.CtlH, it.CapLabel->Height());
        cell.Color = line->Pen()->Color();
        cell.BgColor = line->Brush()->Color();
        break;
    }
    default:
        break;
    }

    // The date hint above a date edit.
    if (cell.Kind == dckEdit
        && !(
            cell.DateHint && (cell.ValueType == 9 || cell.ValueType == 10 || cell.ValueType == 11)))
        cell.DateHint = false;
    // DateHint has just been cleared for edits whose value type takes no hint, so the flag in the
    // cell can be relied on from here on.
    if (cell.Kind == dckEdit && cell.DateHint) {
        it.HintLabel = TLabel::Create(this);
        TLabel *hint = it.HintLabel;
        hint->SetParent(panel);
        hint->Font()->SetSize(8);
        TFontStyles style = hint->Font()->Style();
        style.exclude(fsBold);
        hint->Font()->SetStyle(style);
        hint->SetAutoSize(false);
        hint->SetTransparent(false);
        // The height comes from a digit, because the label has no text yet; SetDateHint fills it
        // in later. The room is reserved even while the hint is hidden, so showing it moves
        // nothing.
        hint->SetHeight(measure(hint->Font(), u"1"_s).height());
        hint->SetVisible(false);
        // Moves a left caption down to the middle of the edit instead of the middle of hint and
        // edit together. With a hint of 13 and an edit of 21, CtlH is 33 and the adjustment 6; a
        // caption 13 high then starts at 10 + 6 = 16, beside an edit that starts at 12.
        it.HintAdjust = hint->Height() / 2;
        it.CtlH = hint->Height() + it.Edit->Height() - 1;
    }

    // The side button's size.
    if (it.Button) {
        int h = cell.OpenHeight >= 0 ? cell.OpenHeight : 21;
        int w = cell.OpenWidth >= 0 ? cell.OpenWidth : 22;
        // A lookup button matches its combo box: as high as the box and one narrower than high. A
        // given height also sets the width: 30 gives 29, unless the width is given too.
        if (cell.Kind == dckComboBox && !cell.LookupListID.empty()) {
            if (cell.OpenHeight < 0)
                h = it.Combo->Height();
            if (cell.OpenWidth < 0)
                w = h - 1;
        }
        it.Button->SetBounds(0, 0, w, h);
    }

    // Caption and control inside the panel.
    if (it.LeftCapW > 0)
        it.LeftCapW += 4;
    // A gap between caption and control: 4 beside a left caption, 2 below a top one, and none
    // where there is no caption.
    if (it.TopCapH > 0)
        it.TopCapH += 2;
    const int x0 = it.LeftCapW;
    const int y0 = it.TopCapH;
    // Centres the lower of left caption and control on the higher one. A caption of 13 beside an
    // edit of 21 gives d = -8, so the caption goes 4 down. A caption of 39 gives d = 18, so the
    // edit goes 9 down.
    int d = it.LeftCapH - it.CtlH;
    if (d < 1) {
        it.LeftCapTop = (-d) / 2 + y0 + it.HintAdjust;
        it.CtlTop = y0;
    } else {
        it.LeftCapTop = y0;
        it.CtlTop = d / 2 + y0 - it.HintAdjust;
    }
    // The same across for a caption above: 60 over a control of 200 gives d = -140, and the
    // caption starts at 70.
    d = it.TopCapW - it.CtlW;
    if (d < 1) {
        it.TopCapLeft = (-d) / 2 + x0;
        it.CtlLeft = x0;
    } else {
        it.TopCapLeft = x0;
        it.CtlLeft = d / 2 + x0;
    }
    if (it.CapLabel && cell.Kind != dckSeparator) {
        if (cell.CapPlace == 0) {
            it.CapLabel->SetLeft(0);
            it.CapLabel->SetTop(it.LeftCapTop);
        } else {
            it.CapLabel->SetLeft(it.TopCapLeft);
            it.CapLabel->SetTop(0);
        }
    }
    int controlTop = it.CtlTop;
    if (it.HintLabel) {
        it.HintLabel->SetBounds(
            it.CtlLeft + 4, it.CtlTop, it.HintLabel->Width(), it.HintLabel->Height());
        // The edit goes below the hint and overlaps it by one pixel, matching the -1 in CtlH
        // above.
        controlTop = it.CtlTop + it.HintLabel->Height() - 1;
    }
    if (cell.Kind == dckSeparator) {
        it.Control->SetLeft(it.CtlLeft);
        // Puts the line at half the item's height: with a label of 13 and a line of 1 it is drawn
        // at 6, behind the middle of the text.
        it.Control->SetTop(it.CtlTop + it.CtlH / 2 - it.Control->Height() / 2);
        if (it.CapLabel)
            it.CapLabel->SetBounds(
                it.Control->Left() + 16, it.CtlTop, it.CapLabel->Width(), it.CapLabel->Height());
    } else if (it.Control) {
        it.Control->SetLeft(it.CtlLeft);
        it.Control->SetTop(controlTop);
    }
    if (it.Button) {
        // CtlW is still the control's width here, so the button lands right beside it. Only then
        // is CtlW widened, and the panel size below takes in both.
        it.Button->SetLeft(it.CtlLeft + it.CtlW);
        it.Button->SetTop(controlTop);
        it.CtlW += it.Button->Width();
        it.CtlH = std::max(it.CtlH, it.Button->Height());
    }

    if (!cell.Hint.empty() && it.Control) {
        it.Control->SetHint(dlgText(cell.Hint));
        it.Control->SetShowHint(true);
    }

    it.Panel->SetWidth(it.LeftCapW + std::max(it.TopCapW, it.CtlW));
    it.Panel->SetHeight(std::max(it.LeftCapTop + it.LeftCapH, it.CtlTop + it.CtlH));
    it.Panel->SetVisible(true);
    // The base is the stretch by which placePanels lines up related items: with RelBase the
    // control alone, otherwise the whole panel. Both ends are inclusive, hence the -1 here and the
    // +1 there.
    if (cell.RelBase && it.Control) {
        it.BaseLeft = it.Control->Left();
        it.BaseRight = it.Control->Left() + it.Control->Width() - 1;
    } else {
        it.BaseLeft = 0;
        it.BaseRight = it.Panel->Width() - 1;
    }
}

void TDlgForm::applyWidthLimits()
{
    // Later rules win: MaxWidth over MinWidth, and a fixed Width over both. A client width of 250
    // with MinWidth 300 becomes 300, and with Width 500 it becomes 500. The bottom panel is not
    // aligned by the form, so its width is set along.
    const TAStyle &style = Rep->Page->Style;
    int width = ClientWidth();
    if (width < style.MinWidth)
        width = style.MinWidth;
    if (width > style.MaxWidth)
        width = style.MaxWidth;
    if (style.Width >= 0)
        width = style.Width;
    SetClientWidth(width);
    pnBottom->SetWidth(ClientWidth());
}

void TDlgForm::placePanels()
{
    const TAStyle &style = Rep->Page->Style;
    const int count = int(Items.size());
    // Related items form a group whose bases are lined up with each other; the rest are placed one
    // by one. The first loop finds the group's widest base.
    int maxBase = 0;
    for (int i = 0; i < count; ++i) {
        if (Rep->Cells.Cell(i)->Relate)
            maxBase = std::max(
                maxBase, Items[std::size_t(i)].BaseRight - Items[std::size_t(i)].BaseLeft + 1);
    }
    bool anyRelated = false;
    int minOff = 0;
    for (int i = 0; i < count; ++i) {
        const TDlgCell &cell = *Rep->Cells.Cell(i);
        if (!cell.Relate)
            continue;
        TDlgItemControls &it = Items[std::size_t(i)];
        const int base = it.BaseRight - it.BaseLeft + 1;
        // Align 1 lines the bases up at the right, 2 at the centre, other values at the left.
        // Subtracting BaseLeft refers the offset to the base instead of the panel's edge.
        it.GroupOffset = cell.Align == 1 ? maxBase - base
            : cell.Align == 2            ? (maxBase - base) / 2
                                         : 0;
        it.GroupOffset -= it.BaseLeft;
        minOff = anyRelated ? std::min(minOff, it.GroupOffset) : it.GroupOffset;
        anyRelated = true;
    }
    int maxW = 0;
    int groupW = 0;
    for (int i = 0; i < count; ++i) {
        TDlgItemControls &it = Items[std::size_t(i)];
        if (Rep->Cells.Cell(i)->Relate) {
            // Shifts the group so that its leftmost panel is at 0. Two edits with base starts at
            // 64 and 104 have offsets -64 and -104; after the shift these are 40 and 0, and both
            // edits start at 104.
            it.GroupOffset -= minOff;
            maxW = std::max(maxW, it.GroupOffset + it.Panel->Width());
            groupW = std::max(groupW, it.GroupOffset + it.Panel->Width());
        } else {
            maxW = std::max(maxW, it.Panel->Width());
        }
    }
    // Widens for the widest item but does not narrow, so the starting width stays the least before
    // the limits.
    if (ClientWidth() - style.MargLeft - style.MargRight < maxW)
        SetClientWidth(style.MargLeft + maxW + style.MargRight);
    applyWidthLimits();
    // Read again after the limits, which may have changed the width that right and centre
    // alignment start from.
    const int width = ClientWidth();
    const int groupLeft = style.GroupAlign == 1 ? width - groupW - style.MargRight
        : style.GroupAlign == 2                 ? (width - groupW) / 2
                                                : style.MargLeft;
    for (int i = 0; i < count; ++i) {
        const TDlgCell &cell = *Rep->Cells.Cell(i);
        TDlgItemControls &it = Items[std::size_t(i)];
        if (cell.Relate) {
            it.Panel->SetLeft(groupLeft + it.GroupOffset);
            continue;
        }
        const int w = it.Panel->Width();
        it.Panel->SetLeft(cell.Align == 1 ? width - w - style.MargRight
                : cell.Align == 2
                ? style.MargLeft + (width - style.MargLeft - style.MargRight - w) / 2
                : style.MargLeft);
    }
}

void TDlgForm::stretchSeparators()
{
    // Gives the separators without a width of their own the common width of the items. Positions
    // are taken inside the panels, so this can run only after buildItem has laid all of them out.
    const TAStyle &style = Rep->Page->Style;
    int maxR = 0;
    for (const TDlgItemControls &it : Items)
        maxR = std::max({maxR, it.CtlLeft + it.CtlW, it.TopCapLeft + it.TopCapW});
    for (int i = 0; i < int(Items.size()); ++i) {
        const TDlgCell &cell = *Rep->Cells.Cell(i);
        TDlgItemControls &it = Items[std::size_t(i)];
        if (cell.Kind != dckSeparator || cell.Width >= 0)
            continue;
        it.Panel->SetLeft(style.MargLeft);
        it.Panel->SetWidth(maxR);
        int lineWidth = maxR;
        if (it.Button) {
            // The side button keeps its place at the end: with a common width of 300 and a button
            // of 22, the line is 278 long and the button starts at 278.
            lineWidth -= it.Button->Width();
            it.Button->SetLeft(lineWidth);
        }
        it.Line->SetLeft(0);
        it.Line->SetWidth(std::max(lineWidth, 1));
        if (it.CapLabel)
            it.CapLabel->SetLeft(16);
    }
}

void TDlgForm::makeButtons()
{
    if (Rep->Page->Kind == skShowAndGo)
        return;
    int sum = 0;
    // One button is made per entry, in order, so Buttons and Rep->Buttons share their index; the
    // placement loop below depends on it.
    for (TDlgButton &spec : Rep->Buttons) {
        auto *button = TButton::Create(this);
        button->SetName(QString::fromLatin1(buttonName(spec.ButtonType)));
        button->SetParent(pnBottom);
        button->SetCaption(dlgText(spec.Caption));
        // BottomButtonClick and ButtonOf recognise the button by this tag.
        button->SetTag(spec.ButtonType);
        button->SetEnabled(spec.Enabled);
        // The caption's width plus 10, but at least 75: a caption 40 wide gives 75, one 90 wide
        // gives 100.
        const int width = std::max(
            measure(button->Font(), dlgText(spec.Caption)).width() + 10, kButtonMinWidth);
        spec.TextWidth = width;
        button->SetBounds(0, (pnBottom->ClientHeight() - kButtonHeight) / 2, width, kButtonHeight);
        button->OnClick = MakeMethod<&TDlgForm::BottomButtonClick>(this);
        Buttons.push_back(button);
        sum += width + spec.GapLeft + spec.GapRight;
    }
    // Widens the window when the buttons and their gaps do not fit; the page's width limits still
    // have the last word.
    if (ClientWidth() < sum) {
        SetClientWidth(sum);
        applyWidthLimits();
    }
    pnBottom->SetWidth(ClientWidth());
    // A single button is centred, and its gaps are not used.
    if (Buttons.size() == 1) {
        Buttons.front()->SetLeft((pnBottom->ClientWidth() - Buttons.front()->Width()) / 2);
        return;
    }
    // Places the buttons from right to left. In a panel of 300, two buttons of 75 with GapRight 8
    // and GapLeft 0 start at 217 and 134.
    int position = pnBottom->ClientWidth();
    for (std::size_t i = Buttons.size(); i-- > 0;) {
        const TDlgButton &spec = Rep->Buttons[i];
        Buttons[i]->SetLeft(position - Buttons[i]->Width() - spec.GapRight);
        position = Buttons[i]->Left() - spec.GapLeft;
    }
}

void TDlgForm::drawFrame()
{
    auto line = [&](TWinControl *parent, TAlign align, int left, int top, int width, int height) {
        TShape *shape = TShape::Create(this);
        shape->SetParent(parent);
        shape->Pen()->SetColor(kFrameColor);
        shape->Brush()->SetColor(kFrameColor);
        // An aligned line gets its length from the parent, so only its thickness is set below.
        // Lines without alignment take the bounds as given.
        if (align != alNone)
            shape->SetAlign(align);
        else
            shape->SetBounds(left, top, width, height);
        if (align == alLeft || align == alRight)
            shape->SetWidth(1);
        if (align == alTop || align == alBottom)
            shape->SetHeight(1);
        FrameLines.push_back(shape);
    };
    // The header's lines get fixed bounds from the width at this moment and do not follow a later
    // change of it.
    const int width = ClientWidth();
    const int header = lbTop->Height();
    line(this, alNone, 0, 0, 1, header);
    line(this, alNone, width - 1, 0, 1, header);
    line(this, alNone, 0, 0, width, 1);
    line(this, alNone, 0, header - 1, width, 1);
    line(pnBottom, alLeft, 0, 0, 0, 0);
    line(pnBottom, alTop, 0, 0, 0, 0);
    line(pnBottom, alRight, 0, 0, 0, 0);
    line(pnBottom, alBottom, 0, 0, 0, 0);
}

// Taller than the screen: the item panels move into a scroll box between the header and the
// bottom panel, which stays in view; the window widens by the scroll bar.
void TDlgForm::scrollIfTall()
{
    TScreen *screen = Screen();
    // Leaves 80 of the screen's height free: on a screen of 1080 a window up to 1000 stays as it
    // is. Without a screen the result is 0 and nothing is moved.
    const int available = screen ? screen->Height() - 80 : 0;
    if (available <= 0 || ClientHeight() <= available)
        return;
    const TAStyle &style = Rep->Page->Style;
    const int header = lbTop->Height();
    sbItems = TScrollBox::Create(this);
    sbItems->SetName(u"sbItems"_s);
    sbItems->SetParent(this);
    sbItems->SetBorderStyle(bsNone);
    sbItems->SetColor(Color());
    for (TDlgItemControls &it : Items) {
        // The position is read before the parent changes. The box begins below the header, so the
        // header's height comes off the top to keep each panel where it was.
        const int left = it.Panel->Left();
        const int top = it.Panel->Top() - header;
        it.Panel->SetParent(sbItems);
        it.Panel->SetBounds(left, top, it.Panel->Width(), it.Panel->Height());
    }
    // The items keep their width beside the scroll bar.
    const int width
        = ClientWidth() + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    SetClientWidth(width);
    SetClientHeight(available);
    sbItems->SetBounds(0, header, width, available - header - style.BottomHeight);
}

// --- lookups

int TDlgForm::ItemOf(const TObject *control) const
{
    // Must come first: controls an item lacks are null, so a null argument would match the first
    // item that lacks one.
    if (!control)
        return -1;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TDlgItemControls &it = Items[i];
        if (control == it.Panel || control == it.CapLabel || control == it.Control
            || control == it.HintLabel || control == it.Button)
            return int(i);
        // Events and focus of a radio group come from its buttons, which are looked up here.
        // Controls outside the items, such as the bottom buttons, give -1.
        if (it.Radio) {
            for (int b = 0; b < it.Radio->ButtonCount(); ++b) {
                if (control == it.Radio->Buttons(b))
                    return int(i);
            }
        }
    }
    return -1;
}

TButton *TDlgForm::ButtonOf(TButType type) const
{
    TButton *found = nullptr;
    for (TButton *button : Buttons) {
        // When several buttons have the type, the last one is returned; without any the result is
        // null.
        if (button->Tag() == type)
            found = button;
    }
    return found;
}

TWinControl *TDlgForm::FocusTarget(int item) const
{
    if (item < 0 || item >= int(Items.size()))
        return nullptr;
    const TDlgItemControls &it = Items[std::size_t(item)];
    if (it.Radio) {
        // A group takes the focus through its checked button, so one with nothing checked has no
        // target.
        const int checked = it.Radio->ItemIndex();
        return checked >= 0 && checked < it.Radio->ButtonCount() ? it.Radio->Buttons(checked)
                                                                 : nullptr;
    }
    if (it.Edit)
        return it.Edit;
    if (it.Combo)
        return it.Combo;
    if (it.List)
        return it.List;
    return nullptr;
}

// --- events

void TDlgForm::FormShow(TObject *)
{
    // The first focus is left to the controller, once the controls are visible and can take it.
    if (Controller && !Controller->Inactive())
        Controller->FocusStep();
}

void TDlgForm::FormCloseQuery(TObject *, bool &canClose)
{
    // Without a controller, as during destruction, the window may close freely.
    canClose = !Controller || Controller->CloseQuery();
}

void TDlgForm::FormKeyDown(TObject *, Word &key, TShiftState shift)
{
    if (!Controller)
        return;
    TDlgKey dlgKey = TDlgKey::Other;
    switch (key) {
    case VK_RETURN:
        dlgKey = TDlgKey::Enter;
        break;
    case VK_UP:
        dlgKey = TDlgKey::Up;
        break;
    case VK_DOWN:
        dlgKey = TDlgKey::Down;
        break;
    case VK_LEFT:
        dlgKey = TDlgKey::Left;
        break;
    case VK_RIGHT:
        dlgKey = TDlgKey::Right;
        break;
    case VK_BACK:
        dlgKey = TDlgKey::Backspace;
        break;
    case VK_F7:
        dlgKey = TDlgKey::F7;
        break;
    default:
        break;
    }
    // Keys without a TDlgKey of their own still go to the controller, as Other with their
    // modifiers.
    const TDlgKeyMods mods {shift.contains(ssCtrl), shift.contains(ssAlt)};
    // A focused button of the bottom panel keeps its plain keys: Enter presses it.
    const bool onItem = ItemOf(ActiveControl()) >= 0;
    if (!onItem && !mods.Ctrl && !mods.Alt)
        return;
    // A key of 0 marks it as handled, so the focused control does not act on it as well.
    if (Controller->KeyDown(dlgKey, mods))
        key = 0;
}

void TDlgForm::ItemChange(TObject *sender)
{
    const int item = ItemOf(sender);
    // Changes made by the program run while m_quiet is set and stop here; otherwise the controller
    // would be told of its own changes.
    if (m_quiet || item < 0 || !Controller)
        return;
    if (Items[std::size_t(item)].List)
        Rep->Cells.FocusIndex = item;
    Controller->ItemChanged(item);
}

void TDlgForm::ItemEnter(TObject *sender)
{
    // Moving between two buttons of one radio group reports leaving and entering the same item,
    // since both buttons map to it.
    const int item = ItemOf(sender);
    if (item >= 0 && Controller)
        Controller->ItemEntered(item);
}

void TDlgForm::ItemExit(TObject *sender)
{
    const int item = ItemOf(sender);
    if (item >= 0 && Controller)
        Controller->ItemLeft(item);
}

void TDlgForm::EditKeyPress(TObject *sender, QChar &key)
{
    const int item = ItemOf(sender);
    if (item < 0 || !Controller)
        return;
    // The controller may replace the typed character; an empty answer keeps it, and of a longer
    // one the first character counts.
    const QString replaced = fromAnsi(Controller->TypedChar(item, toAnsi(QString(key))));
    if (!replaced.isEmpty())
        key = replaced.front();
}

void TDlgForm::SideButtonClick(TObject *sender)
{
    const int item = ItemOf(sender);
    if (item < 0 || !Controller)
        return;
    // The lookup selection is not part of this program: its button does nothing.
    if (!Rep->Cells.Cell(item)->LookupListID.empty())
        return;
    Controller->FileButtonClicked(item);
}

void TDlgForm::BottomButtonClick(TObject *sender)
{
    // The tag holds the button's type from makeButtons. The handler may be assigned to components
    // only, because of the unchecked cast.
    if (Controller)
        Controller->PressButton(TButType(static_cast<TComponent *>(sender)->Tag()));
}

void TDlgForm::ListMeasureItem(TWinControl *control, int, int &height)
{
    // Rows have one height, and ListBoxItemsHeight gets it through this handler too.
    height = static_cast<TCustomListBox *>(control)->ItemHeight();
}

void TDlgForm::ListMouseDown(TObject *sender, TMouseButton button, TShiftState, int x, int y)
{
    auto *list = static_cast<TCheckListBox *>(sender);
    // Remembers the pressed row and its check for ListMouseUp; another button or a place outside
    // the rows gives -1.
    m_pressedRow = button == mbLeft ? list->ItemAtPos(TPoint {x, y}, true) : -1;
    m_pressedChecked = m_pressedRow >= 0 && list->Checked(m_pressedRow);
}

// A click anywhere on a row switches its check. The list's own check box switches it too, after
// this handler; so the row is looked at once the click is handled, and switched only when nothing
// switched it.
void TDlgForm::ListMouseUp(TObject *sender, TMouseButton button, TShiftState, int x, int y)
{
    auto *list = static_cast<TCheckListBox *>(sender);
    const int row = button == mbLeft ? list->ItemAtPos(TPoint {x, y}, true) : -1;
    const int pressed = m_pressedRow;
    const bool was = m_pressedChecked;
    // Forgotten before the tests, so a release that fails them leaves no old press behind.
    m_pressedRow = -1;
    // Press and release must hit the same row, and both the list and the row must be enabled:
    // dragging from one row to another switches nothing.
    if (row < 0 || row != pressed || !list->Enabled() || !list->ItemEnabled(row))
        return;
    // The list may be gone before the deferred call runs. The guarded pointer turns null with its
    // widget, and the call then ends without touching the form.
    const QPointer<QWidget> alive(list->Handle());
    postDeferredCall(list->Handle(), [this, list, row, was, alive] {
        // A check that differs from the one at the press has already been switched by the list
        // itself, and switching again would undo it. The row count is tested because the items may
        // have changed meanwhile.
        if (!alive || row >= list->Items()->Count() || list->Checked(row) != was)
            return;
        // Set quietly and then reported once by hand, so the controller hears of the click a
        // single time.
        Quietly([&] { list->SetChecked(row, !was); });
        ItemChange(list);
    });
}

void TDlgForm::SelectFormTimerTimer(TObject *)
{
    // Nothing opens a lookup selection form, so there is never one to poll.
    SelectFormTimer->SetEnabled(false);
    SelectForm = nullptr;
}

// --- the window

TDlgFormWindow::TDlgFormWindow(TDlgRep &rep, TDlgController &controller)
    : m_form(TDlgForm::CreateFor(rep, controller))
{ }

TDlgFormWindow::~TDlgFormWindow()
{
    // Cuts the form off from the controller before freeing it, so events raised while the window
    // goes down do not reach a controller that may itself be ending.
    m_form->SelectForm = nullptr;
    m_form->Controller = nullptr;
    m_form->OnCloseQuery.clear();
    m_form->Free();
}

const TDlgItemControls *TDlgFormWindow::item(int cell) const
{
    // Null for an index outside the items; the methods below then do nothing or return an empty
    // value.
    return cell >= 0 && cell < int(m_form->Items.size()) ? &m_form->Items[std::size_t(cell)]
                                                         : nullptr;
}

const TDlgCell *TDlgFormWindow::cell(int index) const
{
    return m_form->Rep ? m_form->Rep->Cells.Cell(index) : nullptr;
}

AnsiString TDlgFormWindow::Text(int cell) const
{
    const TDlgItemControls *it = item(cell);
    if (!it)
        return {};
    // Radio groups, check lists and separators have no text and give an empty string.
    if (it->Edit)
        return toAnsi(it->Edit->Text());
    if (it->Combo)
        return toAnsi(it->Combo->Text());
    if (it->Memo)
        return toAnsi(it->Memo->Text());
    return {};
}

void TDlgFormWindow::SetText(int cell, const AnsiString &text)
{
    const TDlgItemControls *it = item(cell);
    if (!it)
        return;
    const QString value = fromAnsi(text);
    m_form->Quietly([&] {
        // A combo box limited to its list ignores the text, as its value is set with SetSelected.
        // A memo is loaded anew with the cell's bold flag.
        if (it->Edit)
            it->Edit->SetText(value);
        else if (it->Combo && it->Combo->Style() != csDropDownList)
            it->Combo->SetText(value);
        else if (it->Memo) {
            const TDlgCell *c = this->cell(cell);
            LoadRichText(it->Memo, value, c && c->BoldSet && c->Bold);
        }
    });
}

int TDlgFormWindow::Selected(int cell) const
{
    const TDlgItemControls *it = item(cell);
    if (it && it->Radio)
        return it->Radio->ItemIndex();
    // For an editable combo box the index tells of the list alone; typed text is read with Text.
    if (it && it->Combo)
        return it->Combo->ItemIndex();
    return -1;
}

void TDlgFormWindow::SetSelected(int cell, int index)
{
    const TDlgItemControls *it = item(cell);
    if (!it)
        return;
    m_form->Quietly([&] {
        if (it->Radio)
            it->Radio->SetItemIndex(index);
        else if (it->Combo)
            it->Combo->SetItemIndex(index);
    });
}

bool TDlgFormWindow::Checked(int cell, int alternative) const
{
    const TDlgItemControls *it = item(cell);
    // An index out of range or an item of another kind counts as not checked.
    return it && it->List && alternative >= 0 && alternative < it->List->Items()->Count()
        && it->List->Checked(alternative);
}

void TDlgFormWindow::SetChecked(int cell, int alternative, bool checked)
{
    const TDlgItemControls *it = item(cell);
    if (it && it->List && alternative >= 0 && alternative < it->List->Items()->Count())
        m_form->Quietly([&] { it->List->SetChecked(alternative, checked); });
}

int TDlgFormWindow::SelectedRow(int cell) const
{
    const TDlgItemControls *it = item(cell);
    // The highlighted row, which is independent of the rows' checks.
    return it && it->List ? it->List->ItemIndex() : -1;
}

void TDlgFormWindow::SetSelectedRow(int cell, int row)
{
    const TDlgItemControls *it = item(cell);
    if (it && it->List)
        m_form->Quietly([&] { it->List->SetItemIndex(row); });
}

void TDlgFormWindow::SetItemEnabled(int cell, bool enabled)
{
    const TDlgItemControls *it = item(cell);
    const TDlgCell *c = this->cell(cell);
    if (!it || !c || !it->Control)
        return;
    const TColor panelColor = it->Panel->Color();
    // The panel's colour made darker by 50, so disabled text stays readable but faint on its own
    // background.
    const TColor dimmed = AddColorBrightness(panelColor, -50);
    m_form->Quietly([&] {
        // An open list is closed first, so it does not stay open over a disabled box.
        if (!enabled && it->Combo)
            it->Combo->SetDroppedDown(false);
        // A text view is detached while it changes its look.
        TWinControl *parent = it->Memo ? it->Memo->Parent() : nullptr;
        if (it->Memo)
            it->Memo->SetParent(nullptr);
        it->Control->SetEnabled(enabled);
        // A separator has no font or background to change; its pen alone shows the state.
        if (it->Line) {
            it->Line->Pen()->SetColor(enabled ? c->Color : dimmed);
        } else {
            // A disabled control takes the panel's colour and blends in. Enabling restores the
            // colours buildItem stored in the cell.
            it->Control->SetColor(enabled ? c->BgColor : panelColor);
            it->Control->Font()->SetColor(enabled ? c->Color : dimmed);
        }
        if (it->Memo)
            it->Memo->SetParent(parent);
        if (it->CapLabel) {
            it->CapLabel->SetEnabled(enabled);
            it->CapLabel->Font()->SetColor(enabled ? c->CapColor : dimmed);
        }
    });
}

bool TDlgFormWindow::ItemEnabled(int cell) const
{
    const TDlgItemControls *it = item(cell);
    return it && it->Control && it->Control->Enabled();
}

void TDlgFormWindow::SetAlternativeEnabled(int cell, int alternative, bool enabled)
{
    const TDlgItemControls *it = item(cell);
    if (!it)
        return;
    if (it->Radio && alternative >= 0 && alternative < it->Radio->ButtonCount())
        it->Radio->Buttons(alternative)->SetEnabled(enabled);
    else if (it->List && alternative >= 0 && alternative < it->List->Items()->Count())
        it->List->SetItemEnabled(alternative, enabled);
}

bool TDlgFormWindow::AlternativeEnabled(int cell, int alternative) const
{
    const TDlgItemControls *it = item(cell);
    if (it && it->Radio && alternative >= 0 && alternative < it->Radio->ButtonCount())
        return it->Radio->Buttons(alternative)->Enabled();
    if (it && it->List && alternative >= 0 && alternative < it->List->Items()->Count())
        return it->List->ItemEnabled(alternative);
    return false;
}

void TDlgFormWindow::SetItemColors(int cell, std::int32_t background, std::int32_t text)
{
    const TDlgItemControls *it = item(cell);
    // Separators are left out. The colours are not stored in the cell, so a later SetItemEnabled
    // replaces them with the cell's own.
    if (!it || !it->Control || it->Line)
        return;
    if (background != kDlgNoColor)
        it->Control->SetColor(background);
    if (text != kDlgNoColor)
        it->Control->Font()->SetColor(text);
}

void TDlgFormWindow::SetDateHint(int cell, bool visible, const AnsiString &text)
{
    const TDlgItemControls *it = item(cell);
    // buildItem makes a hint label just for date edits, so for other items the call does nothing.
    if (!it || !it->HintLabel)
        return;
    TLabel *hint = it->HintLabel;
    if (!visible) {
        hint->SetVisible(false);
        return;
    }
    const QString caption = fromAnsi(text);
    hint->SetCaption(caption);
    hint->SetWidth(measure(hint->Font(), caption).width() + 4);
    const TColor panelColor = it->Panel->Color();
    hint->SetColor(panelColor);
    // While its edit has the focus the hint stands out more: 120 darker than the panel instead of
    // 60.
    const bool focused = it->Edit && it->Edit->Focused();
    hint->Font()->SetColor(AddColorBrightness(panelColor, focused ? -120 : -60));
    hint->SetVisible(true);
    hint->BringToFront();
}

void TDlgFormWindow::SetButtonEnabled(TButType type, bool enabled)
{
    if (TButton *button = m_form->ButtonOf(type))
        button->SetEnabled(enabled);
}

bool TDlgFormWindow::FocusItem(int cell)
{
    // False tells the caller that the focus did not move: the window is hidden, the item has no
    // focus target, or the target cannot take the focus now.
    TWinControl *target = m_form->FocusTarget(cell);
    if (!m_form->Visible() || !target || !target->CanFocus())
        return false;
    target->SetFocus();
    return true;
}

bool TDlgFormWindow::FocusButton(TButType type)
{
    TButton *button = m_form->ButtonOf(type);
    if (!m_form->Visible() || !button || !button->CanFocus())
        return false;
    button->SetFocus();
    return true;
}

bool TDlgFormWindow::IsVisible() const
{
    return m_form->Visible();
}

void TDlgFormWindow::ShowModal()
{
    m_form->ShowModal();
}

void TDlgFormWindow::ShowModeless()
{
    m_form->SetFormStyle(fsStayOnTop);
    m_form->Show();
}

void TDlgFormWindow::Close()
{
    // Closing asks FormCloseQuery first, so the controller can still refuse.
    m_form->Close();
}

bool TDlgFormWindow::ChooseFile(const TDlgCell &cell, AnsiString &fileName)
{
    TOpenDialog *dialog = cell.OpenIsOpen ? TOpenDialog::Create(m_form)
                                          : static_cast<TOpenDialog *>(TSaveDialog::Create(m_form));
    // Frees the dialog on every way out: chosen, cancelled or by an exception.
    struct Freed
    {
        TOpenDialog *dialog;
        ~Freed() { dialog->Free(); }
    } freed {dialog};
    dialog->SetDefaultExt(fromAnsi(cell.DefaultExt));
    dialog->SetFileName(fromAnsi(cell.FileName));
    dialog->SetFilter(fromAnsi(cell.Filter));
    if (cell.FilterIndex >= 0)
        dialog->SetFilterIndex(cell.FilterIndex);
    dialog->SetInitialDir(fromAnsi(cell.InitialDir));
    TOpenOptions options;
    // Bit n of the mask stands for the option with the number n: a mask of 5 sets options 0 and 2.
    for (int bit = 0; bit <= int(ofAutoPreview); ++bit) {
        if (cell.OpenOptions & (1u << unsigned(bit)))
            options.include(TOpenOption(bit));
    }
    dialog->SetOptions(options);
    // When the user cancels, fileName keeps the caller's value.
    if (!dialog->Execute())
        return false;
    fileName = toAnsi(dialog->FileName());
    return true;
}

void InstallDlgWindow()
{
    // The factory's caller owns the window; the description and the controller stay the caller's
    // and must live longer than it.
    SetDlgWindowFactory([](TDlgRep &rep, TDlgController &controller) {
        return std::make_unique<TDlgFormWindow>(rep, controller);
    });
}

void RemoveDlgWindow()
{
    // Takes the factory back; windows already made stay with their owners.
    SetDlgWindowFactory(nullptr);
}

} // namespace kiv
