/*
 * Gives scripts the forms, data modules, the screen and the application object, together with
 * their constants. Most rows point at the platform classes' own members; the helpers above the
 * table cover what needs a check, a narrower type or the class of a live instance. The table is
 * not cached, because its last row stores the application object that exists while the table is
 * being built. RegisterFormsScriptLib therefore first sees to it that this object is there, where
 * a QApplication runs, and then builds and registers the table.
 */
#include "scripthost/forms/formsscriptlib.h"

#include "platform/classes/tstringlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tscrollbox.h"
#include "platform/forms/controls/tbitbtn.h"
#include "platform/forms/controls/tspeedbutton.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tdatamodule.h"
#include "platform/forms/kernel/tscreen.h"
#include "scripthost/forms/controlrows.h"

#include <QApplication>

#include <exception>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// An empty form or data module of the instance's own class: no stored form is read.
template<class T> void createNew(Variant &result, TObject *instance, Variant *args, int high)
{
    // The instance and the argument count are checked before args[0] is read. The instance serves
    // to tell which class to make; it is not changed here.
    T *self = CheckInstance<T>(instance);
    binding::checkArgCount(high, 1);
    auto *owner = binding::FromVariant<TComponent *>(args[0]);
    // The class comes from the instance and not from T. For an instance of a class derived from
    // TForm, createNew<TForm> makes another object of that derived class, where passing T's own
    // class would make a plain TForm.
    result = ObjectToVariant(T::CreateNew(self->ClassType(), owner));
}

// Shows the exception being handled as unhandled ones are shown. Called outside a handler there
// is none, and nothing is shown (rethrowing nothing would end the process).
void handleException(TApplication *self, TObject *sender)
{
    // The exception is looked up on the current thread and counts while its catch block is still
    // running. A script call made after that block has ended finds none and does nothing.
    if (std::current_exception())
        self->HandleException(sender);
}

bool helpCommand(TApplication *self, int command, std::int64_t data)
{
    // The script side uses a fixed 64-bit number, while the platform's parameter is as wide as a
    // pointer. A 64-bit build passes it unchanged; a 32-bit build keeps the low 32 bits, so
    // 4294967297 arrives as 1.
    return self->HelpCommand(command, std::intptr_t(data));
}

// The screen's cursor is a 16-bit value (the Variant conversion's overflow error beyond).
Variant screenCursor(TScreen *self)
{
    // The cast gives the Variant its 16-bit type, the same one the setter converts to, so a value
    // read here can be written back unchanged.
    return Variant(short(self->Cursor()));
}

void setScreenCursor(TScreen *self, const Variant &value)
{
    // The conversion runs before SetCursor, so a value out of range, such as 40000 against the
    // limit of 32767, raises its error and leaves the cursor as it was.
    self->SetCursor(TCursor(VarAsType(value, varSmallint).toInt()));
}

TStringList *screenFonts(TScreen *self)
{
    // The script gets the very list that Fonts returns, not a copy made here. The row has no
    // setter, so the list cannot be exchanged for another.
    return self->Fonts();
}

TBindingRow modalResultConst(const QString &name, int value)
{
    // Modal results are plain integers, so they go through ConstRow as an int, unlike the
    // enumeration constants, which use OrdinalConstRow.
    return ConstRow(name, Variant(value));
}

} // namespace

// Each call builds a fresh table. Keeping it in a static, as the neighbouring libraries do, would
// freeze the "Application" row at whatever Application() returned the first time. The TForm rows
// bind members of TCustomForm and name TForm as the class they are published for. Some names carry
// a class after a colon, as in "TSCREEN.FORMS:TForm"; that part belongs to the row's name string
// and must be kept when a row is edited.
TBindingTable FormsScriptTable()
{
    return {
        ClassRow<TForm>(),
        ClassRow<TApplication>(),
        ClassRow<TScreen>(),
        ClassRow<TScrollBox>(),
        ClassRow<TDataModule>(),
        ClassRow<TMainMenu>(),
        ClassRow<TPopupMenu>(),
        ClassRow<TBitBtn>(),
        ClassRow<TSpeedButton>(),
        ClassRow<TScrollBox>(),
        ClassRow<TMenuItem>(),

        ConstructorRow<TForm>(u"TFORM.CREATE"_s),
        HandFuncRow(u"TFORM.CREATENEW"_s, TForm::classInfo(), &createNew<TForm>, {0}),
        ProcRow<&TCustomForm::Cascade, TForm>(u"TFORM.CASCADE"_s),
        ProcRow<&TCustomForm::Tile, TForm>(u"TFORM.TILE"_s),
        ProcRow<&TCustomForm::Next, TForm>(u"TFORM.NEXT"_s),
        ProcRow<&TCustomForm::Previous, TForm>(u"TFORM.PREVIOUS"_s),
        ProcRow<&TCustomForm::Close, TForm>(u"TFORM.CLOSE"_s),
        FuncRow<&TCustomForm::CloseQuery, TForm>(u"TFORM.CLOSEQUERY"_s),
        ProcRow<&TCustomForm::FocusControl, TForm>(u"TFORM.FOCUSCONTROL"_s),
        ProcRow<&TCustomForm::Hide, TForm>(u"TFORM.HIDE"_s),
        ProcRow<&TCustomForm::Release, TForm>(u"TFORM.RELEASE"_s),
        ProcRow<&TCustomForm::Show, TForm>(u"TFORM.SHOW"_s),
        FuncRow<&TCustomForm::ShowModal, TForm>(u"TFORM.SHOWMODAL"_s),
        PropRow<&TCustomForm::Active, nullptr, void, TForm>(u"TFORM.ACTIVE"_s),
        PropRow<&TCustomForm::ActiveMDIChild, nullptr, void, TForm>(u"TFORM.ACTIVEMDICHILD"_s),
        PropRow<&TCustomForm::ModalResult, &TCustomForm::SetModalResult, void, TForm>(
            u"TFORM.MODALRESULT"_s),
        PropRow<&TCustomForm::MDIChildCount, nullptr, void, TForm>(u"TFORM.MDICHILDCOUNT"_s),
        ConstructorRow<TDataModule>(u"TDATAMODULE.CREATE"_s),
        HandFuncRow(
            u"TDATAMODULE.CREATENEW"_s, TDataModule::classInfo(), &createNew<TDataModule>, {0}),

        PropRow<&TScreen::ActiveControl>(u"TSCREEN.ACTIVECONTROL"_s),
        PropRow<&TScreen::ActiveForm>(u"TSCREEN.ACTIVEFORM"_s),
        PropRow<&screenCursor, &setScreenCursor>(u"TSCREEN.CURSOR"_s),
        PropRow<&TScreen::DataModuleCount>(u"TSCREEN.DATAMODULECOUNT"_s),
        PropRow<&TScreen::FormCount>(u"TSCREEN.FORMCOUNT"_s),
        PropRow<&TScreen::Height>(u"TSCREEN.HEIGHT"_s),
        PropRow<&TScreen::Width>(u"TSCREEN.WIDTH"_s),
        PropRow<&TScreen::PixelsPerInch>(u"TSCREEN.PIXELSPERINCH"_s),
        PropRow<&screenFonts>(u"TSCREEN.FONTS"_s),
        IndexedPropRow<&TScreen::Forms>(u"TSCREEN.FORMS:TForm"_s),

        ProcRow<&TApplication::BringToFront>(u"TAPPLICATION.BRINGTOFRONT"_s),
        ProcRow<&handleException>(u"TAPPLICATION.HANDLEEXCEPTION"_s),
        ProcRow<&TApplication::HandleMessage>(u"TAPPLICATION.HANDLEMESSAGE"_s),
        ProcRow<&TApplication::ProcessMessages>(u"TAPPLICATION.PROCESSMESSAGES"_s),
        ProcRow<&TApplication::Terminate>(u"TAPPLICATION.TERMINATE"_s),
        FuncRow<&helpCommand>(u"TAPPLICATION.HELPCOMMAND"_s),
        FuncRow<&TApplication::HelpContext>(u"TAPPLICATION.HELPCONTEXT"_s),
        FuncRow<&TApplication::MainForm>(u"TAPPLICATION.MAINFORM:TForm"_s),
        PropRow<&TApplication::Active>(u"TAPPLICATION.ACTIVE"_s),
        PropRow<&TApplication::ExeName>(u"TAPPLICATION.EXENAME"_s),
        PropRow<&TApplication::HelpFile, &TApplication::SetHelpFile>(u"TAPPLICATION.HELPFILE"_s),
        PropRow<&TApplication::Hint, &TApplication::SetHint>(u"TAPPLICATION.HINT"_s),
        PropRow<&TApplication::Title, &TApplication::SetTitle>(u"TAPPLICATION.TITLE"_s),
        PropRow<&TApplication::HintColor, &TApplication::SetHintColor>(u"TAPPLICATION.HINTCOLOR"_s),
        PropRow<&TApplication::HintPause, &TApplication::SetHintPause>(u"TAPPLICATION.HINTPAUSE"_s),
        PropRow<&TApplication::HintShortPause, &TApplication::SetHintShortPause>(
            u"TAPPLICATION.HINTSHORTPAUSE"_s),
        PropRow<&TApplication::HintHidePause, &TApplication::SetHintHidePause>(
            u"TAPPLICATION.HINTHIDEPAUSE"_s),
        PropRow<&TApplication::ShowHint, &TApplication::SetShowHint>(u"TAPPLICATION.SHOWHINT"_s),
        PropRow<&TApplication::ShowMainForm, &TApplication::SetShowMainForm>(
            u"TAPPLICATION.SHOWMAINFORM"_s),
        PropRow<&TApplication::UpdateFormatSettings, &TApplication::SetUpdateFormatSettings>(
            u"TAPPLICATION.UPDATEFORMATSETTINGS"_s),

        OrdinalConstRow(u"caNone"_s, caNone),
        OrdinalConstRow(u"caHide"_s, caHide),
        OrdinalConstRow(u"caFree"_s, caFree),
        OrdinalConstRow(u"caMinimize"_s, caMinimize),
        OrdinalConstRow(u"fsNormal"_s, fsNormal),
        OrdinalConstRow(u"fsMDIChild"_s, fsMDIChild),
        OrdinalConstRow(u"fsMDIForm"_s, fsMDIForm),
        OrdinalConstRow(u"fsStayOnTop"_s, fsStayOnTop),
        modalResultConst(u"mrNone"_s, mrNone),
        modalResultConst(u"mrOk"_s, mrOk),
        modalResultConst(u"mrCancel"_s, mrCancel),
        modalResultConst(u"mrAbort"_s, mrAbort),
        modalResultConst(u"mrRetry"_s, mrRetry),
        modalResultConst(u"mrIgnore"_s, mrIgnore),
        modalResultConst(u"mrYes"_s, mrYes),
        modalResultConst(u"mrNo"_s, mrNo),
        modalResultConst(u"mrAll"_s, mrAll),
        OrdinalConstRow(u"bsNone"_s, std::int64_t(TFormBorderStyle::bsNone)),
        OrdinalConstRow(u"bsSingle"_s, std::int64_t(TFormBorderStyle::bsSingle)),
        OrdinalConstRow(u"bsSizeable"_s, std::int64_t(TFormBorderStyle::bsSizeable)),
        OrdinalConstRow(u"bsDialog"_s, std::int64_t(TFormBorderStyle::bsDialog)),
        OrdinalConstRow(u"bsToolWindow"_s, std::int64_t(TFormBorderStyle::bsToolWindow)),
        OrdinalConstRow(u"bsSizeToolWin"_s, std::int64_t(TFormBorderStyle::bsSizeToolWin)),
        OrdinalConstRow(u"sbHorizontal"_s, sbHorizontal),
        OrdinalConstRow(u"sbVertical"_s, sbVertical),
        ConstRow(u"Application:TApplication"_s, ObjectToVariant(Application())),
    };
}

// The cast yields null when there is no application object and also when it is a bare
// QCoreApplication, as in a console program. The forms layer is then not made, and the library is
// registered all the same. When Application() is already there, the layer is left alone.
void RegisterFormsScriptLib()
{
    // The libraries register before the start-up's "forms" step; "Application" must hold the
    // application object, so its layer is made now (the step then finds it made, and its undo
    // frees it as usual).
    if (!Application() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        InitFormsLayer();
    // This must come after the step above, since building the table reads Application(). The table
    // is a temporary that ends with this statement, so nothing may keep a reference to it
    // afterwards.
    RegisterBindingTable(FormsScriptTable());
}

} // namespace kiv
