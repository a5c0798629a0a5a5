/*
 * Connects the shell to the layers below it at start-up and disconnects it at shut-down. One table
 * and two class lists drive registration: the same data is walked to register classes and form
 * resources and later to remove them, so both directions stay in step. Besides the classes, hooks
 * for dialog arguments, picker forms, the search form and the inspector are set and cleared here.
 * Script registration is a separate call with its own list, because it needs the script host. The
 * login prompt is installed and removed independently of the rest.
 */
#include "shell/shellstartup.h"

#include "controls/pickerforms.h"
#include "env/scriptregistration.h"
#include "platform/classes/classregistry.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/dialogs/widgetmessagepresenter.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/sql/loginprompt.h"
#include "shell/dialogs/kivcalcf.h"
#include "shell/dialogs/kivdatef.h"
#include "shell/dialogs/kivopf.h"
#include "shell/dialogs/kivresf.h"
#include "shell/dialogs/kivsearchf.h"
#include "shell/dialogs/kivsearchself.h"
#include "shell/dialogs/kivselectf.h"
#include "shell/dialogs/kivstatf.h"
#include "shell/dialogs/kivutilf.h"
#include "shell/frames/kivaccessfr.h"
#include "shell/frames/kivafr.h"
#include "shell/frames/kivbasedfr.h"
#include "shell/frames/kivbfr.h"
#include "shell/frames/kivcardfr.h"
#include "shell/frames/kivcbfr.h"
#include "shell/frames/kivclnfr.h"
#include "shell/frames/kivdbgbfr.h"
#include "shell/frames/kivgbfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivparamfr.h"
#include "shell/frames/kivrecgridfr.h"
#include "shell/frames/kivregcardfr.h"
#include "shell/frames/kivtabfr.h"
#include "shell/frames/kivtoolfr.h"
#include "shell/frames/kivtreefr.h"
#include "shell/modules/kiv0dm.h"
#include "shell/modules/kivaccessdm.h"
#include "shell/modules/kivadm.h"
#include "shell/modules/kivcarddm.h"
#include "shell/modules/kivcompdm.h"
#include "shell/modules/kivlcarddm.h"
#include "shell/modules/kivmcarddm.h"
#include "shell/modules/kivmdm.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivregcarddm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/modules/kivwizrepdm.h"
#include "shell/setup/kivdatasets.h"
#include "shell/setup/kivlib04.h"
#include "shell/setup/tkivsetupaliasestable.h"
#include "shell/windows/kivaccessf.h"
#include "shell/windows/kivbrowf.h"
#include "shell/windows/kivdsgn.h"
#include "shell/windows/kivwizcardf.h"
#include "shell/windows/kivwizf.h"
#include "shell/windows/kivwizlcardf.h"
#include "shell/windows/kivwizmcardf.h"
#include "shell/windows/kivwiztreef.h"

#include <QtGlobal>

#include <utility>

// Outside any namespace, as Qt's resource initialisation must be.
static void initShellFormResources()
{
    // The macro declares and calls a function that Qt's resource compiler generates with global
    // linkage; inside a namespace the declaration would name a different function and linking
    // would fail. The explicit call also keeps the resources when they are linked from a static
    // library.
    Q_INIT_RESOURCE(shellforms);
}

namespace kiv {

namespace shellstartup {

constexpr char16_t kPasswordCaption[] = u"Вход";
constexpr char16_t kPasswordPrompt[] = u"Пароль:";
// %1 takes the user name; AskLoginPassword uses this text only when there is one.
constexpr char16_t kUserPasswordPrompt[] = u"Пароль пользователя %1:";

// Pairs a class with the resource path of its text form. Registering and unregistering both walk
// this table, so an added line takes effect in both. A class here also has to stand in
// shellClasses or docFlowClasses to be creatable by name. The reverse does not hold: TMainForm,
// TClientForm and TWiz, for example, are registered without a text form of their own here.
const std::pair<const ClassInfo *, const char16_t *> kFormResources[] {
    {TKIVMainDM::classInfo(), u":/forms/shell/kiv0dm.txt"},
    {TMainDM::classInfo(), u":/forms/shell/kivmdm.txt"},
    {TObjDM::classInfo(), u":/forms/shell/kivobjdm.txt"},
    {TTreeDM::classInfo(), u":/forms/shell/kivtreedm.txt"},
    {TCompDM::classInfo(), u":/forms/shell/kivcompdm.txt"},
    {TRootForm::classInfo(), u":/forms/shell/kivrootf.txt"},
    {TBaseForm::classInfo(), u":/forms/shell/kivbasef.txt"},
    {TPassForm::classInfo(), u":/forms/shell/kivpassf.txt"},
    {TCustomBrowForm::classInfo(), u":/forms/shell/kivcbf.txt"},
    {TBrowForm::classInfo(), u":/forms/shell/kivbrowf.txt"},
    {TOpForm::classInfo(), u":/forms/shell/kivopf.txt"},
    {TUtilForm::classInfo(), u":/forms/shell/kivutilf.txt"},
    {TResultForm::classInfo(), u":/forms/shell/kivresf.txt"},
    {TCalculatorForm::classInfo(), u":/forms/shell/kivcalcf.txt"},
    {TCalendarForm::classInfo(), u":/forms/shell/kivdatef.txt"},
    {TStatusForm::classInfo(), u":/forms/shell/kivstatf.txt"},
    {TSearchSelectForm::classInfo(), u":/forms/shell/kivsearchself.txt"},
    {TKIVSysDesignerForm::classInfo(), u":/forms/shell/kivdsgnf.txt"},
    {TSearchForm::classInfo(), u":/forms/shell/kivsearchf.txt"},
    {TActionFrame::classInfo(), u":/forms/shell/kivafr.txt"},
    {TGroupBoxFrame::classInfo(), u":/forms/shell/kivgbfr.txt"},
    {TDBGroupBoxFrame::classInfo(), u":/forms/shell/kivdbgbfr.txt"},
    {TToolFrame::classInfo(), u":/forms/shell/kivtoolfr.txt"},
    {TTabFrame::classInfo(), u":/forms/shell/kivtabfr.txt"},
    {TGridFrame::classInfo(), u":/forms/shell/kivgridfr.txt"},
    {TParamFrame::classInfo(), u":/forms/shell/kivparamfr.txt"},
    {TRecGridFrame::classInfo(), u":/forms/shell/kivrecgridfr.txt"},
    {TBasedFrame::classInfo(), u":/forms/shell/kivbasedfr.txt"},
    {TTreeFrame::classInfo(), u":/forms/shell/kivtreefr.txt"},
    {TSelectForm::classInfo(), u":/forms/shell/kivselectf.txt"},
    {TCustomBrowFrame::classInfo(), u":/forms/shell/kivcbfr.txt"},
    {TBrowFrame::classInfo(), u":/forms/shell/kivbfr.txt"},
    {TClientFrame::classInfo(), u":/forms/shell/kivclnfr.txt"},
    {TWizForm::classInfo(), u":/forms/shell/kivwizf.txt"},
    {TWizTreeForm::classInfo(), u":/forms/shell/kivwiztreef.txt"},
    {TCompAccessDM::classInfo(), u":/forms/shell/kivaccessdm.txt"},
    {TCompAccessFrame::classInfo(), u":/forms/shell/kivaccessfr.txt"},
    {TAccessForm::classInfo(), u":/forms/shell/kivaccessf.txt"},
    {TCardDM::classInfo(), u":/forms/shell/kivcarddm.txt"},
    {TLCardDM::classInfo(), u":/forms/shell/kivlcarddm.txt"},
    {TMCardDM::classInfo(), u":/forms/shell/kivmcarddm.txt"},
    {TRegCardDM::classInfo(), u":/forms/shell/kivregcarddm.txt"},
    {TCardFrame::classInfo(), u":/forms/shell/kivcardfr.txt"},
    {TRegCardFrame::classInfo(), u":/forms/shell/kivregcardfr.txt"},
    {TWizCardForm::classInfo(), u":/forms/shell/kivwizcardf.txt"},
    {TWizLCardForm::classInfo(), u":/forms/shell/kivwizlcardf.txt"},
    {TWizMCardForm::classInfo(), u":/forms/shell/kivwizmcardf.txt"},
};

const std::initializer_list<const ClassInfo *> &shellClasses()
{
    // An initializer_list does not own its elements. Because this one is static, its backing array
    // is static too, which is what makes the returned reference usable after the call; a local or
    // returned-by-value list would point at a dead array. It is filled on the first call.
    static const std::initializer_list<const ClassInfo *> classes {TKIVMainDM::classInfo(),
        TMainDM::classInfo(), TRootForm::classInfo(), TBaseForm::classInfo(),
        TPassForm::classInfo(), TMainForm::classInfo(), TCustomBrowForm::classInfo(),
        TBrowForm::classInfo(), TOpForm::classInfo(), TKIVDataModule::classInfo(),
        TActionDM::classInfo(), TKIVSetupAliasesTable::classInfo(), TUtilForm::classInfo(),
        TResultForm::classInfo(), TCalculatorForm::classInfo(), TCalendarForm::classInfo(),
        TStatusForm::classInfo(), TSearchSelectForm::classInfo(), TDescTable::classInfo(),
        TDescQuery::classInfo(), TKIVDescTable::classInfo(), TKIVListsTable::classInfo(),
        TKIVListFieldsTable::classInfo(), TKIVSysDesignerForm::classInfo(),
        TKIVDesignerForm::classInfo(), TSearchForm::classInfo(), TObjDM::classInfo(),
        TTreeDM::classInfo(), TCompDM::classInfo(), TActionFrame::classInfo(),
        TGroupBoxFrame::classInfo(), TDBGroupBoxFrame::classInfo(), TToolFrame::classInfo(),
        TTabFrame::classInfo(), TGridFrame::classInfo(), TParamFrame::classInfo(),
        TRecGridFrame::classInfo(), TBasedFrame::classInfo(), TTreeFrame::classInfo(),
        TSelectForm::classInfo(), TCustomBrowFrame::classInfo(), TBrowFrame::classInfo(),
        TClientFrame::classInfo(), TClientForm::classInfo(), TWiz::classInfo(),
        TWizForm::classInfo(), TWizTreeForm::classInfo(), tyButton::classInfo(),
        TCompAccessDM::classInfo(), TCompAccessFrame::classInfo(), TAccessForm::classInfo(),
        TWizReportDM::classInfo(), TWizReportForm::classInfo()};
    return classes;
}

// The document flow's modules, forms and frames.
const std::initializer_list<const ClassInfo *> &docFlowClasses()
{
    // Static for the same reason as in shellClasses. This list also goes whole to the script host,
    // so a class added here becomes known to scripts as well.
    static const std::initializer_list<const ClassInfo *> classes {TCardDM::classInfo(),
        TLCardDM::classInfo(), TMCardDM::classInfo(), TRegCardDM::classInfo(),
        TCardFrame::classInfo(), TRegCardFrame::classInfo(), TWizCardForm::classInfo(),
        TWizLCardForm::classInfo(), TWizMCardForm::classInfo()};
    return classes;
}

} // namespace shellstartup

void RegisterShellClasses()
{
    // Comes first, so that the ":/forms/shell/" paths exist before a registered class can be asked
    // to read one.
    initShellFormResources();
    RegisterClasses(shellstartup::shellClasses());
    RegisterClasses(shellstartup::docFlowClasses());
    // The form texts follow the classes they belong to; UnregisterShellClasses takes them away in
    // the opposite order, texts before classes.
    for (const auto &[cls, path] : shellstartup::kFormResources)
        RegisterFormResource(cls, QString::fromUtf16(path));
    setDiscardDialogArgsHook(DiscardPendingDialogArgs);
    // The slot carries a pair of functions, one that leaves arguments for a dialog and one that
    // takes them. Through it the picker code reaches the shell's pending arguments without
    // including the shell's dialogs.
    SetPickerArgsSlot({SetPendingDialogArgs, TakePendingDialogArgs});
    // The grids' select action opens these for numeric and date fields.
    SetPickerFormClass(PickerForm::Calculator, TCalculatorForm::classInfo());
    SetPickerFormClass(PickerForm::Calendar, TCalendarForm::classInfo());
    RegisterSearchForm();
    // The designer commands open the program's own inspector.
    SetInspectorClass(TKIVDesignerForm::classInfo());
}

// Undoes RegisterShellClasses, starting with the hooks and pointers that lead to shell classes and
// ending with the classes themselves.
void UnregisterShellClasses()
{
    setDiscardDialogArgsHook({});
    SetPickerArgsSlot({});
    // Runs after the slot is emptied: a picker can no longer leave new arguments through it, so
    // what is dropped here is the last of them.
    DiscardPendingDialogArgs();
    // The inspector and picker classes are reset while the classes are still registered, so none
    // of these settings names a class that has already left the registry.
    SetInspectorClass(nullptr);
    SetPickerFormClass(PickerForm::Calculator, nullptr);
    SetPickerFormClass(PickerForm::Calendar, nullptr);
    UnregisterSearchForm();
    for (const auto &[cls, path] : shellstartup::kFormResources)
        UnregisterFormResource(cls);
    for (const ClassInfo *cls : shellstartup::shellClasses())
        UnRegisterClass(cls);
    for (const ClassInfo *cls : shellstartup::docFlowClasses())
        UnRegisterClass(cls);
}

// The list is kept apart from shellClasses and differs from it: TToolButton is added, while
// TMainForm, TPassForm and TAccessForm, among others, are left out. A new shell class therefore
// stays unknown to scripts until it is named here too.
void RegisterShellScriptClasses()
{
    RegisterScriptClasses({TBaseForm::classInfo(), TBrowForm::classInfo(), TToolButton::classInfo(),
        TKIVDataModule::classInfo(), TActionDM::classInfo(), TUtilForm::classInfo(),
        TCalculatorForm::classInfo(), TCalendarForm::classInfo(), TSearchForm::classInfo(),
        TObjDM::classInfo(), TTreeDM::classInfo(), TCompDM::classInfo(), TActionFrame::classInfo(),
        TGroupBoxFrame::classInfo(), TDBGroupBoxFrame::classInfo(), TToolFrame::classInfo(),
        TTabFrame::classInfo(), TGridFrame::classInfo(), TParamFrame::classInfo(),
        TRecGridFrame::classInfo(), TBasedFrame::classInfo(), TTreeFrame::classInfo(),
        TSelectForm::classInfo(), TCustomBrowFrame::classInfo(), TBrowFrame::classInfo(),
        TClientFrame::classInfo(), TClientForm::classInfo(), TWiz::classInfo(),
        TWizForm::classInfo(), TWizTreeForm::classInfo(), tyButton::classInfo(),
        TCompAccessDM::classInfo(), TCompAccessFrame::classInfo(), TWizReportDM::classInfo(),
        TWizReportForm::classInfo()});
    RegisterScriptClasses(shellstartup::docFlowClasses());
    // Follows the class lists because the methods belong to TTreeDM, which is registered with them
    // above.
    RegisterTreeDMScriptMethods();
}

// The database name is ignored and the user name is only read, for the prompt; the answer comes
// back through the password. The result is that of PasswordQuery, which tells a confirmed password
// from a cancelled dialog.
bool AskLoginPassword(const QString &, QString &user, QString &password)
{
    // An empty user gives "Пароль:"; the user "ADM" gives "Пароль пользователя ADM:".
    const QString prompt = user.isEmpty()
        ? QString::fromUtf16(shellstartup::kPasswordPrompt)
        : QString::fromUtf16(shellstartup::kUserPasswordPrompt).arg(user);
    return PasswordQuery(QString::fromUtf16(shellstartup::kPasswordCaption), prompt, password);
}

void InstallLoginPrompt()
{
    // The handler is a plain function without state, so it can be installed before any connection
    // or form exists.
    setLoginPromptHandler(AskLoginPassword);
}

void RemoveLoginPrompt()
{
    // An empty handler replaces the function, whichever handler was set before.
    setLoginPromptHandler({});
}

} // namespace kiv
