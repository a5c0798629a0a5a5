/*
 * Keeps the properties of the common dialogs and carries them to the message presenter and back.
 * The file, colour and font dialogs block in Execute: they pack a request, fire OnShow, ask the
 * presenter, take the answer over if it was confirmed, and fire OnClose. The find and replace
 * dialogs return from Execute once their window is up, and the user's later actions arrive in
 * received. The defaults registered in the describe functions repeat the initial values of the
 * fields in the header, so the two have to change together.
 */
#include "platform/forms/dialogs/tdialogs.h"

#include "platform/classes/tstringlist.h"
#include "platform/classes/weakref.h"
#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/graphics/tfont.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {

namespace {

// Each dialog shown gets a number of its own, so that a handle is never 0 and never reused.
qintptr nextDialogHandle()
{
    // Shared by the find and replace dialogs of the whole program; the first handle is 1.
    static qintptr last = 0;
    return ++last;
}

} // namespace

void TCommonDialog::describe(ClassBuilder<TCommonDialog> &c)
{
    c.prop(QStringLiteral("Ctl3D"), &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D)
        .defaultValue(true);
    c.prop(
         QStringLiteral("HelpContext"), &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext)
        .defaultValue(0);
    c.prop(QStringLiteral("OnClose"), &TCommonDialog::OnClose);
    c.prop(QStringLiteral("OnShow"), &TCommonDialog::OnShow);
}

TCommonDialog::TCommonDialog(TComponent *owner)
    : TComponent(owner)
{ }

void TCommonDialog::DoShow()
{
    OnShow(this);
}

void TCommonDialog::DoClose()
{
    OnClose(this);
}

void TOpenDialog::describe(ClassBuilder<TOpenDialog> &c)
{
    c.prop(QStringLiteral("DefaultExt"), &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    c.prop(QStringLiteral("FileName"), &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    c.prop(QStringLiteral("Filter"), &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    c.prop(QStringLiteral("FilterIndex"), &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex)
        .defaultValue(1);
    c.prop(QStringLiteral("InitialDir"), &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    c.prop(QStringLiteral("Options"), &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .defaultValue(TOpenOptions {ofHideReadOnly, ofEnableSizing});
    c.prop(QStringLiteral("Title"), &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

TOpenDialog::TOpenDialog(TComponent *owner)
    : TCommonDialog(owner)
    , m_files(std::make_unique<TStringList>())
    , m_historyList(std::make_unique<TStringList>())
{ }

// Defined here because the header only forward-declares TStringList, and unique_ptr needs the full
// type to delete it.
TOpenDialog::~TOpenDialog() = default;

// The list belongs to the dialog. A confirmed Execute clears and refills this same object, so a
// caller who wants to keep the names has to copy them.
TStrings *TOpenDialog::Files() const
{
    return m_files.get();
}

TStrings *TOpenDialog::HistoryList() const
{
    return m_historyList.get();
}

void TOpenDialog::SetHistoryList(TStrings *list)
{
    // The list object stays the same, so a pointer got from HistoryList shows the new contents.
    m_historyList->Assign(list);
}

// Takes a snapshot of the properties; the virtual saving() is what tells a save dialog from an
// open one here.
FileDialogRequest TOpenDialog::request() const
{
    FileDialogRequest made;
    made.save = saving();
    made.title = m_title;
    made.fileName = m_fileName;
    made.initialDir = m_initialDir;
    made.defaultExt = m_defaultExt;
    made.filters = parseFileFilter(m_filter);
    // An index outside 1 to the number of filters is offered as 1: with three filters, 0 and 4
    // both become 1. The property itself is not changed.
    made.filterIndex
        = m_filterIndex >= 1 && m_filterIndex <= made.filters.size() ? m_filterIndex : 1;
    made.options = m_options;
    made.history = m_historyList->toStringList();
    return made;
}

bool TOpenDialog::Execute()
{
    // Taken before OnShow fires, so what a handler changes there does not reach this showing.
    // TFindDialog does it the other way round.
    const FileDialogRequest asked = request();
    DoShow();
    FileDialogAnswer answer;
    // A confirmation without names counts as a cancel; first() below therefore has a name to
    // return.
    const bool confirmed = messagePresenter().fileDialog(asked, answer) && !answer.names.isEmpty();
    if (confirmed) {
        m_files->Clear();
        for (const QString &name : std::as_const(answer.names))
            m_files->Add(name);
        m_fileName = answer.names.first();
        // Without filters the returned index says nothing, so the property keeps its value. The
        // filters shown are tested, not the property, which a handler may have changed since.
        if (!asked.filters.isEmpty())
            m_filterIndex = answer.filterIndex;
        m_options.set(ofReadOnly, answer.readOnly);
        // The current folder belongs to the whole process: relative paths used anywhere in it
        // resolve against the new one from here on.
        if (!m_options.contains(ofNoChangeDir))
            QDir::setCurrent(QFileInfo(m_fileName).absolutePath());
    }
    // Fires after a cancel too. After a confirmation the properties are already set, so a handler
    // reads the new choice.
    DoClose();
    return confirmed;
}

void TColorDialog::describe(ClassBuilder<TColorDialog> &c)
{
    c.prop(QStringLiteral("Color"), &TColorDialog::Color, &TColorDialog::SetColor)
        .type(TypeInfoOfColor())
        .defaultValue(clBlack);
    c.prop(QStringLiteral("CustomColors"), &TColorDialog::CustomColors,
        &TColorDialog::SetCustomColors);
    c.prop(QStringLiteral("Options"), &TColorDialog::Options, &TColorDialog::SetOptions)
        .defaultValue(TColorDialogOptions {});
}

TColorDialog::TColorDialog(TComponent *owner)
    : TCommonDialog(owner)
    , m_customColors(std::make_unique<TStringList>())
{ }

TColorDialog::~TColorDialog() = default;

TStrings *TColorDialog::CustomColors() const
{
    return m_customColors.get();
}

void TColorDialog::SetCustomColors(TStrings *colors)
{
    // Copies the entries into the dialog's own list; the caller keeps the one given.
    m_customColors->Assign(colors);
}

bool TColorDialog::Execute()
{
    ColorDialogRequest asked;
    asked.color = m_color;
    asked.options = m_options;
    asked.customColors = m_customColors->toStringList();
    DoShow();
    // The presenter writes to a local, so m_color changes on confirmation alone.
    TColor chosen = m_color;
    const bool confirmed = messagePresenter().colorDialog(asked, chosen);
    if (confirmed)
        m_color = chosen;
    DoClose();
    return confirmed;
}

void TFontDialog::describe(ClassBuilder<TFontDialog> &c)
{
    c.prop(QStringLiteral("Font"), &TFontDialog::Font, &TFontDialog::SetFont);
    c.prop(QStringLiteral("Device"), &TFontDialog::Device, &TFontDialog::SetDevice)
        .defaultValue(fdScreen);
    c.prop(QStringLiteral("MinFontSize"), &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize)
        .defaultValue(0);
    c.prop(QStringLiteral("MaxFontSize"), &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize)
        .defaultValue(0);
    c.prop(QStringLiteral("Options"), &TFontDialog::Options, &TFontDialog::SetOptions)
        .defaultValue(TFontDialogOptions {fdEffects});
}

TFontDialog::TFontDialog(TComponent *owner)
    : TCommonDialog(owner)
    , m_font(std::make_unique<TFont>())
{ }

// Defined here for the same reason as the other destructors: TFont is incomplete in the header.
TFontDialog::~TFontDialog() = default;

void TFontDialog::SetFont(TFont *font)
{
    // Copies into the dialog's own font, so the pointer that Font returns stays the same.
    m_font->Assign(font);
}

bool TFontDialog::Execute()
{
    FontDialogRequest asked;
    // The font travels as plain values, with the style set spread over four flags; a confirmed
    // answer is put together again the same way below.
    asked.font.name = m_font->Name();
    asked.font.height = m_font->Height();
    asked.font.color = m_font->Color();
    const TFontStyles styles = m_font->Style();
    asked.font.bold = styles.contains(fsBold);
    asked.font.italic = styles.contains(fsItalic);
    asked.font.underline = styles.contains(fsUnderline);
    asked.font.strikeOut = styles.contains(fsStrikeOut);
    asked.options = m_options;
    asked.minFontSize = m_minFontSize;
    asked.maxFontSize = m_maxFontSize;
    DoShow();
    // Starts as the font asked with, so a value the presenter leaves alone comes back unchanged.
    FontChoice chosen = asked.font;
    const bool confirmed = messagePresenter().fontDialog(asked, chosen);
    if (confirmed) {
        m_font->SetName(chosen.name);
        m_font->SetHeight(chosen.height);
        m_font->SetColor(chosen.color);
        // Built from an empty set, so a style the user switched off is dropped.
        TFontStyles chosenStyles;
        chosenStyles.set(fsBold, chosen.bold);
        chosenStyles.set(fsItalic, chosen.italic);
        chosenStyles.set(fsUnderline, chosen.underline);
        chosenStyles.set(fsStrikeOut, chosen.strikeOut);
        m_font->SetStyle(chosenStyles);
    }
    DoClose();
    return confirmed;
}

void TFindDialog::describe(ClassBuilder<TFindDialog> &c)
{
    c.prop(QStringLiteral("FindText"), &TFindDialog::FindText, &TFindDialog::SetFindText);
    c.prop(QStringLiteral("Options"), &TFindDialog::Options, &TFindDialog::SetOptions)
        .defaultValue(TFindOptions {frDown});
    c.prop(QStringLiteral("OnFind"), &TFindDialog::OnFind);
}

TFindDialog::TFindDialog(TComponent *owner)
    : TCommonDialog(owner)
{ }

TFindDialog::~TFindDialog() = default;

void TFindDialog::BeforeDestruction()
{
    // The window goes with the component; its closing reaches nobody.
    m_dialog.reset();
    m_handle = 0;
    // The base comes last, when no window is left that could report to this component.
    TCommonDialog::BeforeDestruction();
}

// Serves the replace dialog too: m_replaceText lives in this class, and replacing() decides which
// window is built.
FindDialogRequest TFindDialog::request() const
{
    FindDialogRequest made;
    made.replace = replacing();
    made.findText = m_findText;
    made.replaceText = m_replaceText;
    made.options = m_options;
    made.position = m_position;
    return made;
}

bool TFindDialog::Execute()
{
    // A window still on screen is brought forward and keeps its handle; OnShow does not fire again
    // and the changed properties are not handed to it.
    if (Handle()) {
        m_dialog->activate();
        return true;
    }
    // A dialog the user closed goes now, outside its own events.
    m_dialog.reset();
    DoShow();
    // The window's sink may be called when the component is gone; the weak reference then gives
    // null and the event is dropped.
    const WeakRef<TFindDialog> self(this);
    // The request is made after OnShow, so texts and options set by its handler reach the window.
    m_dialog = messagePresenter().showFindDialog(request(), [self](const FindDialogEvent &event) {
        if (TFindDialog *dialog = self.get())
            dialog->received(event);
    });
    // Without a presenter window the handle is 0 and Execute answers false.
    m_handle = m_dialog ? nextDialogHandle() : 0;
    return m_dialog != nullptr;
}

void TFindDialog::CloseDialog()
{
    if (!Handle())
        return;
    // The place is remembered before closing, so the next Execute opens the window there.
    m_position = m_dialog->position();
    // The window session closes without reporting back, which is why OnClose is fired by hand
    // below. m_dialog is kept, not freed, because this may be called from a handler of that
    // window's own event.
    m_dialog->close();
    m_handle = 0;
    DoClose();
}

// Takes in what the user did in the window. The texts and options are stored before the handler
// fires, so OnFind and OnReplace read what was typed.
void TFindDialog::received(const FindDialogEvent &event)
{
    if (event.kind == FindDialogEvent::Closed) {
        if (m_dialog)
            m_position = m_dialog->position();
        // Cleared before OnClose, so the handler already sees a closed dialog and may call Execute
        // again.
        m_handle = 0;
        DoClose();
        return;
    }
    m_findText = event.findText;
    m_options = event.options;
    // The replacement text is taken over for a replace request; a find pressed in the replace
    // window leaves ReplaceText as it was.
    if (event.kind == FindDialogEvent::Replace) {
        m_replaceText = event.replaceText;
        Replace();
    } else {
        Find();
    }
}

void TFindDialog::Find()
{
    OnFind(this);
}

// Asks the window whether it is visible instead of relying on m_handle alone. A nonzero result
// also means that m_dialog exists, and the other methods use it as that test.
qintptr TFindDialog::Handle() const
{
    return m_dialog && m_dialog->shown() ? m_handle : 0;
}

int TFindDialog::Left() const
{
    // While the window is shown the user may have dragged it, so its live place counts; otherwise
    // the remembered one does.
    return Handle() ? m_dialog->position().x : m_position.x;
}

int TFindDialog::Top() const
{
    return Handle() ? m_dialog->position().y : m_position.y;
}

void TFindDialog::SetLeft(int left)
{
    // Top() is read live, so the other coordinate survives: a window dragged to (100, 50) goes to
    // (300, 50) with SetLeft(300).
    moveTo({left, Top()});
}

void TFindDialog::SetTop(int top)
{
    moveTo({Left(), top});
}

void TFindDialog::moveTo(DialogPosition position)
{
    // Stored even when nothing is shown, so that the next request carries it.
    m_position = position;
    if (Handle())
        m_dialog->move(position);
}

void TReplaceDialog::describe(ClassBuilder<TReplaceDialog> &c)
{
    c.prop(QStringLiteral("ReplaceText"), &TReplaceDialog::ReplaceText,
        &TReplaceDialog::SetReplaceText);
    c.prop(QStringLiteral("OnReplace"), &TReplaceDialog::OnReplace);
}

// Replaces the empty version of the base. "Заменить" and "Заменить все" both end here, and the
// handler tells them apart by frReplace or frReplaceAll in Options.
void TReplaceDialog::Replace()
{
    OnReplace(this);
}

} // namespace kiv
