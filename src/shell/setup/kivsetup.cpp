/*
 * Loads the setup tables of the aliases and builds the system menu over them. For each alias
 * taking part, buildSystemMenus goes through value lists, lists, fields and scripts in that order,
 * adding a menu entry after each step. Menu items, value tables and script tables are recorded in
 * an Attempt, which both public entry points release before passing a failure on.
 * LoadSetupAfterLogin then compiles the packages, updates the links and sets the loaded flag,
 * which stops a second loading until DoneSetup clears it.
 */
#include "shell/setup/kivsetup.h"

#include "data/connections/taliasdesc.h"
#include "data/connections/tkivaliasestable.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datamessages.h"
#include "data/datasets/tkivzeosqlocation.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "data/services/settingstable.h"
#include "data/services/tprogressitem.h"
#include "env/databasekind.h"
#include "env/iappscripts.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/kivsys.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/messagebox.h"
#include "shell/setup/kivlib04.h"
#include "shell/setup/tkivsetupaliasestable.h"

#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivsetup {

// Set only when LoadSetupAfterLogin has run to its end, so a failed loading can be tried again.
// BuildSystemMenus neither reads nor sets it.
bool g_loaded = false;

// Null without a root environment, without an application in it, or when the application has no
// script interface; callers must check.
IrAppScripts *appScripts()
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    return app ? Supports<IrAppScripts>(static_cast<IInterface *>(app)) : nullptr;
}

// What one loading registered, released again when the loading fails, so that the next login's
// loading registers nothing twice.
class Attempt
{
public:
    void addMenuItem(TMenuItem *item) { m_menuItems.emplace_back(item); }
    void addValueTable(TDataSet *table) { m_valueTables.emplace_back(table); }
    void addScriptTable(TDataSet *table) { m_scriptTables.emplace_back(table); }

    // Runs inside catch blocks while the first failure is being handled. Being noexcept, it would
    // end the program if an exception left it.
    void release() noexcept
    {
        // May be null; the script tables are freed all the same.
        IrAppScripts *scripts = appScripts();
        for (const WeakRef<TDataSet> &table : m_scriptTables) {
            if (!table)
                continue;
            // Unregistered before it is freed, so the application is not left with a pointer to a
            // dead table.
            if (scripts)
                scripts->RemoveScriptDataSet(table.get());
            table->Free();
        }
        for (const WeakRef<TDataSet> &table : m_valueTables) {
            if (!table)
                continue;
            RemoveSettingsDataSet(table.get());
            table->Free();
        }
        // Newest first: the clones before the alias items they sit under.
        for (auto item = m_menuItems.rbegin(); item != m_menuItems.rend(); ++item) {
            if (*item)
                (*item)->Free();
        }
        // Emptied so that a second release finds nothing to do.
        m_menuItems.clear();
        m_valueTables.clear();
        m_scriptTables.clear();
    }

private:
    // Weak references, because the items and tables can also have owners that free them earlier;
    // release skips those already gone.
    std::vector<WeakRef<TMenuItem>> m_menuItems;
    std::vector<WeakRef<TDataSet>> m_valueTables;
    std::vector<WeakRef<TDataSet>> m_scriptTables;
};

// Pops the progress level however the loading ends.
class ProgressLevel
{
public:
    ProgressLevel(const QString &caption, int maximum)
        : m_item(PushProgress(caption, maximum))
    { }
    ~ProgressLevel() { PopProgress(); }
    // Each object pops one level, so a copy would pop a level it never pushed.
    ProgressLevel(const ProgressLevel &) = delete;
    ProgressLevel &operator=(const ProgressLevel &) = delete;

    void step() { StepProgressItem(m_item); }

private:
    TProgressItem *m_item;
};

TMenuItem *menuItemOf(TComponent *owner, const QString &name)
{
    // A component of that name but of another class gives null, just as a missing one does.
    return owner ? dynamic_cast<TMenuItem *>(owner->FindComponent(name)) : nullptr;
}

// The copy of the owner's template item under the alias's item.
void addClonedEntry(TComponent *owner, TMenuItem *aliasItem, const QString &templateName,
    bool enabled, Attempt &attempt)
{
    // Without the template or the alias's item no entry is made, so callers need not test for
    // either.
    TMenuItem *pattern = menuItemOf(owner, templateName);
    if (!pattern || !aliasItem)
        return;
    TMenuItem *item = TMenuItem::Create(owner);
    // Recorded straight after creation, so a failure in the lines below still leaves the item to
    // release.
    attempt.addMenuItem(item);
    item->SetCaption(pattern->Caption());
    item->SetHint(pattern->Hint());
    item->OnClick = pattern->OnClick;
    // A step that was skipped or did not open keeps its entry, only disabled.
    item->SetEnabled(enabled);
    aliasItem->Add(item);
}

// What a setup table that could not be read tells: `head` naming the table read, for a missing
// table or read right a line naming it, then the server's words, which alone say neither what
// was not loaded nor in Russian.
QString failureText(const char16_t *head, TKIVZeosTLocation *table, const Exception &e)
{
    const QString name = table->ListControl()->QualifyObjectName(table->TableName());
    const TZAbstractConnection *connection = table->Connection();
    const QString lead
        = SetupTableFailureLead(name, connection ? connection->User() : QString(), e);
    QString text = QString::fromUtf16(head).arg(name);
    if (!lead.isEmpty())
        text += u'\n' + lead;
    // The table's own name in front ("_2: ...") is the program's, not the user's.
    QString words = e.message();
    const auto *sql = dynamic_cast<const ESqlError *>(&e);
    const QString origin = sql ? sql->details().origin : QString();
    // With origin "_2" and message "_2: no such table", four characters go, the two of the origin
    // plus the colon and the space, leaving "no such table".
    if (!origin.isEmpty() && words.startsWith(origin + u": "_s))
        words.remove(0, origin.size() + 2);
    return text + u'\n' + words;
}

bool openValueLists(TComponent *owner, TAliasDesc *alias, Attempt &attempt)
{
    // Opened without an owner, so that its name is its own before any owner sees it.
    TKIVZeosQLocation *table = OpenSettingsTable(nullptr, alias->GetName());
    // No exception here: the loading goes on and the menu entry is disabled.
    if (!table)
        return false;
    table->SetName(u"_"_s + ObjectToStr(table));
    if (owner)
        owner->InsertComponent(table);
    attempt.addValueTable(table);
    return true;
}

bool openScripts(TComponent *owner, TKIVAliasesTable *aliases, TAliasDesc *alias, Attempt &attempt)
{
    IrAppScripts *scripts = appScripts();
    if (!scripts) {
        WriteLogText(alias->GetName(), u"Нет приложения для таблицы сценариев"_s);
        return false;
    }
    TDescTable *table = TDescTable::Create(owner);
    table->SetName(u"_"_s + ObjectToStr(table));
    table->SetConnection(aliases->Connection());
    table->SetListID(alias->GetName());
    const TDatabaseKind kind = DatabaseKind().Kind;
    table->SetTableName(kind == TDatabaseKind::Oracle || kind == TDatabaseKind::PostgreSQL
            ? u"SCRIPTS_V"_s
            : u"SCRIPTS"_s);
    // Frees the table on the ways out before release() is called. It outlives the catch block,
    // which still reads the table for its messages.
    OwnedPtr<TDescTable> kept(table);
    try {
        kept->Open();
    } catch (const Exception &e) {
        WriteLogText(
            table->SQL()->Text() + u": "_s + e.message(), u"Ошибка открытия таблицы настроек"_s);
        // The other steps go on; but without its scripts no stored window opens, and the login
        // would end at its panel without a word.
        if (!dynamic_cast<const EAbort *>(&e))
            ShowMessage(failureText(datamsg::kScriptsNotLoaded, table, e));
        // Nothing is raised, so the loading goes on with the scripts entry disabled. An EAbort is
        // logged but not shown.
        return false;
    }
    kept.release();
    // Recorded before it is registered, so the table is still released if registering it fails.
    attempt.addScriptTable(table);
    scripts->AddScriptDataSet(table);
    return true;
}

// Opens a descriptor table; a failure is raised with the table named.
void openDescriptors(TKIVDescTable *table)
{
    try {
        table->Open();
    } catch (const EAbort &) {
        // EAbort is the silent exception; wrapped like the others it would turn into a visible
        // error.
        throw;
    } catch (const Exception &e) {
        // Unlike a failure to open the scripts, this one ends the whole loading and releases what
        // was registered.
        throw EDatabaseError(failureText(datamsg::kSetupNotLoaded, table, e));
    }
}

// Opening does the loading: the table's DoAfterOpen fills the list registry, so the table itself
// can be freed on return.
template<class T>
void loadDescriptors(TKIVAliasesTable *aliases, TAliasDesc *alias, const QString &tableName)
{
    OwnedPtr<T> table(T::Create(aliases));
    table->SetConnection(aliases->Connection());
    table->SetListID(alias->GetName());
    table->SetTableName(tableName);
    openDescriptors(table.get());
}

void buildSystemMenus(TKIVAliasesTable *aliases, Attempt &attempt)
{
    TComponent *owner = aliases->Owner();
    const bool designing = aliases->ComponentState().contains(csDesigning);
    // Null at design time, so no alias item is created and addClonedEntry adds nothing.
    TMenuItem *systemItem = designing ? nullptr : menuItemOf(owner, u"SystemMI"_s);

    TKIVAliasList *list = AliasListOf(owner);
    // Collected before the work starts, since the progress maximum needs their number.
    std::vector<WeakRef<TAliasDesc>> taking;
    for (int i = 0; i < list->Count(); ++i) {
        auto *alias = static_cast<TAliasDesc *>(list->Items(i));
        if (SetupStepsOf(alias->GetName()).takesPart)
            taking.emplace_back(alias);
    }
    const int count = int(taking.size());
    // Three steps for each alias, before its lists, its fields and its scripts: 4 aliases give a
    // maximum of 12.
    ProgressLevel progress(QString::fromUtf16(kSetupProgressCaption), 3 * count);
    FlashProgress(QString::fromUtf16(kSetupCountCaption) + QString::number(count));

    for (const WeakRef<TAliasDesc> &entry : taking) {
        // Leaves the loop without an exception, so the aliases already loaded stay registered.
        if (!ProgressEnabled())
            break;
        TAliasDesc *alias = entry.get();
        // The alias may have been freed while an earlier one was loading.
        if (!alias)
            continue;
        const QString name = alias->GetName();
        const QString display = alias->GetDisplayName();
        const TSetupSteps steps = SetupStepsOf(name);

        TMenuItem *aliasItem = nullptr;
        if (systemItem && steps.menuItem) {
            aliasItem = TMenuItem::Create(owner);
            attempt.addMenuItem(aliasItem);
            aliasItem->SetCaption(u"+ "_s + display + u" "_s);
            aliasItem->SetHint(name);
            systemItem->Add(aliasItem);
        }

        // Value lists and scripts are left out at design time; lists and fields are loaded there
        // too.
        if (!designing) {
            const bool opened = steps.valueLists && openValueLists(owner, alias, attempt);
            addClonedEntry(owner, aliasItem, u"SysValuesMI"_s, opened, attempt);
        }

        progress.step();
        if (steps.listsCaption)
            FlashProgress(QString::fromUtf16(kSetupListsCaption) + display);
        {
            // The same steps as loadDescriptors, with a caption shown just before opening. The
            // block frees the table before the menu entry is added.
            OwnedPtr<TKIVListsTable> table(TKIVListsTable::Create(aliases));
            table->SetConnection(aliases->Connection());
            table->SetListID(name);
            table->SetTableName(u"LISTS"_s);
            FlashProgress(QString::fromUtf16(kSetupOpeningCaption) + display);
            openDescriptors(table.get());
        }
        addClonedEntry(owner, aliasItem, u"SysListsMI"_s, true, attempt);

        progress.step();
        if (steps.fields) {
            // The fields describe lists, so LISTS has to be read before them.
            loadDescriptors<TKIVListFieldsTable>(aliases, alias, u"LISTFLD"_s);
            TDescList *lists = DescLists()->Lists();
            // Covers the whole registry and not just this alias's lists, so lists loaded earlier
            // are balanced again for each later alias.
            for (int i = 0; i < lists->Count(); ++i)
                lists->ListAt(i)->BalanceTitleLines();
        }
        addClonedEntry(owner, aliasItem, u"SysFieldsMI"_s, steps.fields, attempt);

        progress.step();
        if (!designing) {
            const bool opened = steps.scripts && openScripts(owner, aliases, alias, attempt);
            addClonedEntry(owner, aliasItem, u"SysScriptsMI"_s, opened, attempt);
        }
    }
}

} // namespace kivsetup

TSetupSteps SetupStepsOf(const QString &aliasName)
{
    // The name itself carries the switches: "V+" turns a step on, while "L-", "F-" and "S-" turn
    // things off. " MAIN V+ F-" takes part with a menu item, value lists, the lists caption and
    // scripts, but no fields. An empty name takes part without a menu item or value lists. "L-"
    // drops only the caption; the lists are still read.
    TSetupSteps steps;
    steps.takesPart = aliasName.isEmpty() || aliasName.startsWith(u' ');
    steps.menuItem = aliasName.startsWith(u' ');
    steps.valueLists = aliasName.contains(u"V+"_s);
    steps.listsCaption = !aliasName.contains(u"L-"_s);
    steps.fields = !aliasName.contains(u"F-"_s);
    steps.scripts = !aliasName.contains(u"S-"_s);
    return steps;
}

void BuildSystemMenus(TKIVAliasesTable *aliases)
{
    if (!aliases)
        return;
    // Does not look at SetupLoaded(), so another call builds the menus again; packages and links
    // are left to LoadSetupAfterLogin.
    kivsetup::Attempt attempt;
    try {
        kivsetup::buildSystemMenus(aliases, attempt);
    } catch (...) {
        attempt.release();
        throw;
    }
}

void LoadSetupAfterLogin(TKIVAliasesTable *aliases)
{
    if (!aliases || SetupLoaded())
        return;
    kivsetup::Attempt attempt;
    try {
        kivsetup::buildSystemMenus(aliases, attempt);
        if (!aliases->ComponentState().contains(csDesigning)) {
            // Compiled once after the loop, when the script tables of the aliases have been
            // registered. It is inside the try, so an exception from compiling also releases them.
            if (IrAppScripts *scripts = kivsetup::appScripts())
                scripts->CompilePackages();
            DescLists()->UpdateLinks();
        }
    } catch (...) {
        attempt.release();
        throw;
    }
    kivsetup::g_loaded = true;
}

bool SetupLoaded()
{
    return kivsetup::g_loaded;
}

void DoneSetup()
{
    // The null argument asks for the program's own alias list; when there is none, only the flag
    // is cleared.
    if (IAliasListRef *program = AliasListRefOf(nullptr))
        program->GetAliasList()->Free();
    // From here the next login loads the setup again.
    kivsetup::g_loaded = false;
}

} // namespace kiv
