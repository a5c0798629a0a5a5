/*
 * Brings the forms layer up and takes it down around the two globals g_screen and g_application.
 * InitFormsLayer creates both, then hooks termination, registers classes, constants and the global
 * name resolver, loads the translation and starts action updates. DoneFormsLayer withdraws those
 * registrations before freeing the objects, so that nothing registered here is left pointing at
 * them. A set g_application marks the layer as running, which makes a repeated Init, or a Done
 * without Init, a no-op.
 */
#include "platform/forms/kernel/formsstartup.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/forms/actions/actionupdates.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tbevel.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tnotebook.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tscrollbox.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/containers/tstatusbar.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/controls/tbitbtn.h"
#include "platform/forms/controls/tcalendar.h"
#include "platform/forms/controls/tchecklistbox.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tcustomlistbox.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/controls/tlistview.h"
#include "platform/forms/controls/tmaskedit.h"
#include "platform/forms/controls/tprogressbar.h"
#include "platform/forms/controls/trichedit.h"
#include "platform/forms/controls/tscrollbar.h"
#include "platform/forms/controls/tspeedbutton.h"
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/dialogs/tdialogs.h"
#include "platform/forms/graphics/timage.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/tpaintbox.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/formsconsts.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tclipboard.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tcustomframe.h"
#include "platform/forms/kernel/tdatamodule.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/terminateapplication.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

#include <initializer_list>

namespace kiv {

extern TApplication *g_application;
extern TScreen *g_screen;

namespace {

// Owned here while installed; null when the translation was not found or has been unloaded.
QTranslator *g_translator = nullptr;

std::initializer_list<const ClassInfo *> formsClasses()
{
    // Has to be static: the returned initializer_list is copied as a mere view, and the array
    // behind it lives as long as this variable.
    static const std::initializer_list<const ClassInfo *> classes {TForm::classInfo(),
        TFrame::classInfo(), TDataModule::classInfo(), TPanel::classInfo(), TLabel::classInfo(),
        TEdit::classInfo(), TMaskEdit::classInfo(), TMemo::classInfo(), TRichEdit::classInfo(),
        TComboBox::classInfo(), TListBox::classInfo(), TCheckListBox::classInfo(),
        TCheckBox::classInfo(), TRadioButton::classInfo(), TRadioGroup::classInfo(),
        TGroupBox::classInfo(), TButton::classInfo(), TBitBtn::classInfo(),
        TSpeedButton::classInfo(), TShape::classInfo(), TBevel::classInfo(), TImage::classInfo(),
        TPaintBox::classInfo(), TSplitter::classInfo(), TScrollBar::classInfo(),
        TProgressBar::classInfo(), TScrollBox::classInfo(), TCalendar::classInfo(),
        TImageList::classInfo(), TTimer::classInfo(), TPageControl::classInfo(),
        TTabSheet::classInfo(), TTabControl::classInfo(), TTreeView::classInfo(),
        TListView::classInfo(), TPage::classInfo(), TNotebook::classInfo(),
        // Common dialogs.
        TOpenDialog::classInfo(), TSaveDialog::classInfo(), TColorDialog::classInfo(),
        TFontDialog::classInfo(), TFindDialog::classInfo(), TReplaceDialog::classInfo(),
        // Actions, menus and bars.
        TActionList::classInfo(), TAction::classInfo(), TMainMenu::classInfo(),
        TPopupMenu::classInfo(), TMenuItem::classInfo(), TToolBar::classInfo(),
        TToolButton::classInfo(), TStatusBar::classInfo()};
    return classes;
}

TComponent *findFormOrDataModule(const QString &name)
{
    // The resolver may be asked while there is no screen, and then answers that nothing was found.
    return g_screen ? g_screen->findByName(name) : nullptr;
}

void loadTranslation()
{
    // The unique_ptr frees the translator on the early return; ownership passes to g_translator
    // once it is installed.
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Language, prefix and base name combine into a file such as qtbase_ru.qm. Failure is just a
    // warning: start-up goes on with Qt's own texts untranslated.
    if (!translator->load(
            QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("Qt's Russian translation was not found in %s", qPrintable(folder));
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    g_translator = translator.release();
}

void unloadTranslation()
{
    if (!g_translator)
        return;
    // installTranslator takes no ownership, so the translator is removed from the application
    // first and deleted by hand after.
    QCoreApplication::removeTranslator(g_translator);
    delete g_translator;
    g_translator = nullptr;
}

} // namespace

void RegisterFormsClasses()
{
    RegisterClasses(formsClasses());
}

// The layer's classes and the ancestors they brought, down to (not including) the component.
void UnregisterFormsClasses()
{
    for (const ClassInfo *cls : formsClasses()) {
        // Climbs from each listed class to just below TComponent, which other layers may still
        // need registered. An ancestor shared by several listed classes is passed to
        // UnRegisterClass more than once.
        for (; cls && cls != TComponent::classInfo(); cls = cls->parent())
            UnRegisterClass(cls);
    }
}

void InitFormsLayer()
{
    // Tests the application, not the screen, since it is the last of the two to be created and the
    // first to be freed.
    if (g_application)
        return;
    g_screen = TScreen::Create(nullptr);
    g_application = TApplication::Create(nullptr);
    // The lambda captures nothing and looks at g_application when called, so a request arriving
    // while there is no application does nothing.
    setTerminateHook([] {
        if (g_application)
            g_application->Terminate();
    });
    RegisterFormsClasses();
    RegisterFormsConsts();
    RegisterFindGlobalComponentProc(&findFormOrDataModule);
    loadTranslation();
    InitActionUpdates();
}

void DoneFormsLayer()
{
    if (!g_application)
        return;
    // Runs while the application and screen still exist, as do the steps down to the hook.
    DoneActionUpdates();
    DoneClipboard();
    unloadTranslation();
    UnregisterFindGlobalComponentProc(&findFormOrDataModule);
    UnregisterFormsConsts();
    UnregisterFormsClasses();
    // An empty hook is set before the application goes, so a later terminate request no longer
    // comes through this layer.
    setTerminateHook({});
    // The application goes before the screen, so the forms it owns are destroyed while g_screen is
    // still there.
    FreeAndNil(g_application);
    FreeAndNil(g_screen);
    // Widgets of freed controls go on the way back to the event loop; there is none now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kiv
