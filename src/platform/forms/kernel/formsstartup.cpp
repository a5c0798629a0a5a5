#include "platform/forms/formsstartup.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/forms/actionupdates.h"
#include "platform/forms/formsconsts.h"
#include "platform/forms/tapplication.h"
#include "platform/forms/tbevel.h"
#include "platform/forms/tbitbtn.h"
#include "platform/forms/tcalendar.h"
#include "platform/forms/tchecklistbox.h"
#include "platform/forms/tclipboard.h"
#include "platform/forms/tcustomaction.h"
#include "platform/forms/tcustomactionlist.h"
#include "platform/forms/tcustomcheckbox.h"
#include "platform/forms/tcustomcombobox.h"
#include "platform/forms/tcustomedit.h"
#include "platform/forms/tcustomform.h"
#include "platform/forms/tcustomframe.h"
#include "platform/forms/tcustomgroupbox.h"
#include "platform/forms/tcustomlabel.h"
#include "platform/forms/tcustomlistbox.h"
#include "platform/forms/tcustommemo.h"
#include "platform/forms/tcustompanel.h"
#include "platform/forms/tcustomradiogroup.h"
#include "platform/forms/tdatamodule.h"
#include "platform/forms/tdbcheckbox.h"
#include "platform/forms/tdbcombobox.h"
#include "platform/forms/tdbedit.h"
#include "platform/forms/tdbimage.h"
#include "platform/forms/tdblookup.h"
#include "platform/forms/tdbnavigator.h"
#include "platform/forms/tdialogs.h"
#include "platform/forms/timage.h"
#include "platform/forms/timagelist.h"
#include "platform/forms/tlistview.h"
#include "platform/forms/tmaskedit.h"
#include "platform/forms/tmenu.h"
#include "platform/forms/tmenuitem.h"
#include "platform/forms/tnotebook.h"
#include "platform/forms/tpagecontrol.h"
#include "platform/forms/tpaintbox.h"
#include "platform/forms/tprogressbar.h"
#include "platform/forms/trichedit.h"
#include "platform/forms/tscreen.h"
#include "platform/forms/tscrollbar.h"
#include "platform/forms/tscrollbox.h"
#include "platform/forms/tshape.h"
#include "platform/forms/tspeedbutton.h"
#include "platform/forms/tsplitter.h"
#include "platform/forms/tstatusbar.h"
#include "platform/forms/ttimer.h"
#include "platform/forms/ttoolbar.h"
#include "platform/forms/ttoolbutton.h"
#include "platform/forms/ttreeview.h"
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

QTranslator *g_translator = nullptr;

std::initializer_list<const ClassInfo *> formsClasses()
{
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
        TToolButton::classInfo(), TStatusBar::classInfo(),
        // Data-aware controls.
        TDBEdit::classInfo(), TDBText::classInfo(), TDBCheckBox::classInfo(),
        TDBComboBox::classInfo(), TDBListBox::classInfo(), TDBRadioGroup::classInfo(),
        TDBMemo::classInfo(), TDBImage::classInfo(), TDBNavigator::classInfo(),
        TDBLookupListBox::classInfo(), TDBLookupComboBox::classInfo()};
    return classes;
}

TComponent *findFormOrDataModule(const QString &name)
{
    return g_screen ? g_screen->findByName(name) : nullptr;
}

void loadTranslation()
{
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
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
        for (; cls && cls != TComponent::classInfo(); cls = cls->parent())
            UnRegisterClass(cls);
    }
}

void InitFormsLayer()
{
    if (g_application)
        return;
    g_screen = TScreen::Create(nullptr);
    g_application = TApplication::Create(nullptr);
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
    DoneActionUpdates();
    DoneClipboard();
    unloadTranslation();
    UnregisterFindGlobalComponentProc(&findFormOrDataModule);
    UnregisterFormsConsts();
    UnregisterFormsClasses();
    setTerminateHook({});
    FreeAndNil(g_application);
    FreeAndNil(g_screen);
    // Widgets of freed controls go on the way back to the event loop; there is none now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kiv
