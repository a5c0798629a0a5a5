/*
 * Runs the login's setup loading against a recording SQL driver and checks what it sends, what it
 * leaves behind (menu entries, script sources, settings data sets) and how it reports and undoes a
 * failure. The SetupLoading fixture scripts the answers and connects; a test then adds menus or
 * faults, calls login() and reads the driver's log, the fake application, the owner's components
 * and the progress log. The fixtures for faults and server kinds derive from it, while SetupSteps
 * only parses alias names. Faults, templates and the progress class have to be in place before
 * login(), which uses them during the call.
 */
#include "data/casename.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tkivaliasestable.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/tkivzeostlocation.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "data/services/tprogressitem.h"
#include "env/databasekind.h"
#include "env/iappscripts.h"
#include "foundation/kivlog.h"
#include "platform/core/exceptions.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/ui/messagebox.h"
#include "shell/setup/kivlib04.h"
#include "shell/setup/kivsetup.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::setuploading_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The application object with script sources; a compilation notes how many sources were open and
// fails with `compileError` when one is set.
class TSetupApp : public TFakeScriptApp
{
    KIV_CLASS(TSetupApp, TFakeScriptApp)

public:
    // Stays -1 until a compilation runs, so "not compiled" can be told from "compiled with no open
    // source", which is 0.
    int sourcesCompiled = -1;
    QString compileError;

    void CompilePackages() override
    {
        // The inherited call comes first, so whatever the base fake records about a compilation is
        // kept even when the throw below follows.
        inherited::CompilePackages();
        sourcesCompiled = 0;
        // The sources are weak references: a table already freed tests false and counts as 0, just
        // like one that is closed.
        for (const WeakRef<TDataSet> &source : sources)
            sourcesCompiled += source && source->Active() ? 1 : 0;
        // Thrown after the count, so a failing compilation still leaves its number of open sources
        // in sourcesCompiled.
        if (!compileError.isEmpty())
            throw Exception(compileError);
    }

protected:
    using TFakeScriptApp::TFakeScriptApp;
};

// Counts the clicks its handler receives.
class TClickProbe : public TComponent
{
    KIV_CLASS(TClickProbe, TComponent)

public:
    QStringList clicks;
    void clicked(TObject *sender)
    {
        // The cast is unchecked, so the handler may only be attached to events whose sender is a
        // component; here these are menu items.
        clicks << (sender ? static_cast<TComponent *>(sender)->Name() : u"nil"_s);
    }

protected:
    using TComponent::TComponent;
};

// The progress levels as a display sees them: "push <caption> <max>", "step <caption> <n>",
// "pop <caption>". A level whose caption begins with `breakAt` turns the progress off.
QStringList &progressLog()
{
    // Outlives the single test, so the SetupLoading destructor has to empty it; otherwise the next
    // test would compare against old lines.
    static QStringList log;
    return log;
}
// Caption prefix at which the recording progress switches itself off; empty means that no level
// does.
QString &progressBreakAt()
{
    static QString text;
    return text;
}

// The tests hand over only the class, through SetProgressItemClass, and never hold an instance.
// That is why the records go to the shared log instead of to a member.
class TSetupRecordingProgress : public TProgressItem
{
    KIV_CLASS(TSetupRecordingProgress, TProgressItem)

public:
    void Initialize(const QString &caption, int maximum) override
    {
        inherited::Initialize(caption, maximum);
        progressLog() << u"push %1 %2"_s.arg(caption).arg(maximum);
        // The empty check is needed because every string starts with the empty string: without it,
        // the very first level would turn the progress off.
        if (!progressBreakAt().isEmpty() && caption.startsWith(progressBreakAt()))
            ProgressOff();
    }
    void Advance() override
    {
        // Advancing before logging makes the line show the value reached, so the first step of a
        // level reads 1 and not 0.
        inherited::Advance();
        progressLog() << u"step %1 %2"_s.arg(Caption()).arg(CurValue());
    }

protected:
    using TProgressItem::TProgressItem;
    void runDestruction() override
    {
        // Logged before the inherited destruction, while the caption can still be read.
        progressLog() << u"pop "_s + Caption();
        inherited::runDestruction();
    }
};

// Builds an answer with the named columns, each a string of size 200, and no rows. Callers add
// rows where the loading should find some; left as it is, it stands for an empty table that opens
// without an error.
RecordingDriver::Result columns(std::initializer_list<const char16_t *> names)
{
    RecordingDriver::Result result;
    for (const char16_t *name : names)
        result.columns.push_back(RecordingDriver::column(QString::fromUtf16(name), ftString, 200));
    return result;
}

// The columns of a property table with no rows: the fields step can open and read it, but no list
// receives a property from it.
RecordingDriver::Result propColumns()
{
    return columns({u"ROOTID", u"FIELDNAME", u"LINKLISTID", u"LINKID", u"SEARCH", u"DISPLAYFORMAT",
        u"EDITFORMAT", u"VISIBLE", u"PROPERTYVISIBLE", u"DISPLAYWIDTH", u"NAME", u"DISPLAYLABEL",
        u"HINT", u"SELFFIELDNAME", u"PARENTFIELDNAME", u"PARAMNAME", u"DEFAULTVALUE"});
}

// These texts are both the keys under which answers and faults are set and the strings counted in
// the log, so they must match the sent statement to the letter, including the upper or lower case
// of the keywords.
const QString kAliasesSelect = u"select * from ALIASES"_s;
const QString kLists = u"SELECT * FROM SETUP_LISTS_V"_s;
const QString kFields = u"SELECT * FROM SETUP_LISTFLD_V"_s;
const QString kScripts = u"SELECT * FROM SETUP_SCRIPTS_V"_s;
const QString kValues = u"SELECT * FROM SETUP_VALLIST"_s;

// The login's loading over a recording driver: the aliases "  SETUP  " (every step), the values
// alias " ЗНАЧЕНИЯ V+ S- F-" and "KIV" (no part), answered with one list "товары".
class SetupLoading : public ShellTest
{
protected:
    SetupLoading()
    {
        RootEnv()->setService<IrApp>(app.get());
        RecordingDriver &driver = drivers.next();
        RecordingDriver::Result aliases
            = columns({u"ROOTID", u"NAME", u"DATABASE", u"TABLEPREFIX"});
        // The leading blank makes the alias take part. With no options in the name, the lists,
        // fields and scripts are read and the values are not.
        aliases.addRow({Variant(u"  SETUP  "_s), Variant(u"Основные настройки"_s),
            Variant(u"DEMO_PGS"_s), Variant(u"SETUP_"_s)});
        // No leading blank, so this alias is passed over, and its null prefix plays no part in the
        // statements the tests count.
        aliases.addRow(
            {Variant(u"KIV"_s), Variant(u"Основные данные"_s), Variant(u"DEMO_PGS"_s), Null()});
        // V+ adds the values, S- and F- drop the scripts and fields. The prefix is the same as
        // that of the first alias, so both send the same lists statement and it is counted twice
        // in a full loading.
        aliases.addRow({Variant(u" ЗНАЧЕНИЯ V+ S- F-"_s), Variant(u"Значения настроек"_s),
            Variant(u"DEMO_PGS"_s), Variant(u"SETUP_"_s)});
        driver.setResult(kAliasesSelect, aliases);
        RecordingDriver::Result lists = columns({u"ROOTID", u"NAME"});
        lists.addRow({Variant(u"товары"_s), Variant(u"Товары"_s)});
        driver.setResult(kLists, lists);
        driver.setResult(kFields, propColumns());
        driver.setResult(kScripts, columns({u"ROOTID", u"SCRIPT"}));
        RecordingDriver::Result values = columns({u"ROOTID", u"VSTRING"});
        values.addRow({Variant(u"ORGNAME"_s), Variant(u"ООО"_s)});
        driver.setResult(kValues, values);
        conn->SetProtocol(u"postgresql-8"_s);
        conn->Connect();
    }
    ~SetupLoading() override
    {
        // The owner goes first because it owns the script table and the value list, which were
        // opened over the connection. After this line probe and systemItem dangle, as the owner
        // held them too.
        owner.reset();
        conn.reset();
        // Only the registration is withdrawn here; the application object itself lives until the
        // members are destroyed.
        RootEnv()->clearServiceIfHeld<IrApp>(app.get());
        progressBreakAt().clear();
        progressLog().clear();
    }

    // An owner with the system menu and the templates named (nullptr: left out).
    void addMenus(bool system, std::initializer_list<const char16_t *> templates)
    {
        // Without the system item, systemItem stays null, which menuTree() reads as an empty tree.
        if (system) {
            systemItem = TMenuItem::Create(owner.get());
            systemItem->SetName(u"SystemMI"_s);
        }
        for (const char16_t *name : templates) {
            TMenuItem *item = TMenuItem::Create(owner.get());
            item->SetName(QString::fromUtf16(name));
            // Caption and hint are derived from the name, so a cloned entry shows which template
            // it came from: SysListsMI gives "Шаблон SysListsMI".
            item->SetCaption(u"Шаблон "_s + item->Name());
            item->SetHint(u"Подсказка "_s + item->Name());
            item->OnClick = MakeMethod<&TClickProbe::clicked>(probe);
        }
    }
    void login() { OpenSetupAliasesOnce(owner.get(), conn.get(), u"Protocol=postgresql-8"_s); }
    RecordingDriver &driver() { return drivers.driver(); }
    int sent(const QString &sql) const
    {
        // The cast is there because driver() is not const. The count compares whole log entries,
        // so a statement on SETUP_LISTS is not counted for SETUP_LISTS_V.
        return const_cast<SetupLoading *>(this)->driver().sqlLog().count(sql);
    }
    // Each alias item with its entries: "+ Основные настройки |  SETUP  [Шаблон SysValuesMI -,
    // ...]", "-" marking a disabled entry.
    QStringList menuTree() const
    {
        QStringList tree;
        if (!systemItem)
            return tree;
        for (int i = 0; i < systemItem->Count(); ++i) {
            TMenuItem *alias = systemItem->Items(i);
            QStringList entries;
            for (int j = 0; j < alias->Count(); ++j) {
                TMenuItem *entry = alias->Items(j);
                entries << entry->Caption() + (entry->Enabled() ? u" +"_s : u" -"_s);
            }
            // The hint is joined untrimmed, so a tree also pins the blanks of the alias name: "
            // SETUP  " keeps two on each side, and the caption ends with a blank before the bar.
            tree << alias->Caption() + u"|"_s + alias->Hint() + u"["_s + entries.join(u", "_s)
                    + u"]"_s;
        }
        return tree;
    }

    // Declared first and therefore destroyed last, after the connection that uses its driver.
    RecordingDriverScope drivers;
    OwnedPtr<TSetupApp> app {TSetupApp::Create(nullptr)};
    OwnedPtr<TZConnection> conn {TZConnection::Create(nullptr)};
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    // A plain pointer owned by owner, which is why it has to be declared after it: the
    // initialisers run in the order of declaration.
    TClickProbe *probe = TClickProbe::Create(owner.get());
    TMenuItem *systemItem = nullptr;
};

struct StepsCase
{
    const char *name;
    QString aliasName;
    bool takesPart;
    bool menuItem;
    bool valueLists;
    bool listsCaption;
    bool fields;
    bool scripts;
};

// Needs neither connection nor application, since SetupStepsOf works on the name alone.
class SetupSteps : public testing::TestWithParam<StepsCase>
{ };

TEST_P(SetupSteps, readFromTheNameAsWritten)
{
    const StepsCase &c = GetParam();
    const TSetupSteps steps = SetupStepsOf(c.aliasName);
    EXPECT_EQ(steps.takesPart, c.takesPart);
    EXPECT_EQ(steps.menuItem, c.menuItem);
    EXPECT_EQ(steps.valueLists, c.valueLists);
    EXPECT_EQ(steps.listsCaption, c.listsCaption);
    EXPECT_EQ(steps.fields, c.fields);
    EXPECT_EQ(steps.scripts, c.scripts);
}

// The rows fix the defaults and the switches. Lists caption, fields and scripts are on until L-,
// F- or S- is found; values are off until V+. Switches are case sensitive and need no blanks
// between them, as " AV+S-" shows. They are read independently of taking part: "KIV V+" has values
// on although the alias is passed over. An empty name takes part but gets no menu item.
INSTANTIATE_TEST_SUITE_P(Names, SetupSteps,
    testing::Values(StepsCase {"Empty", u""_s, true, false, false, true, true, true},
        StepsCase {"LeadingBlank", u"  SETUP  "_s, true, true, false, true, true, true},
        StepsCase {"NoBlank", u"KIV V+"_s, false, false, true, true, true, true},
        StepsCase {"ValuesAlone", u" A V+"_s, true, true, true, true, true, true},
        StepsCase {"ScriptsOff", u" A S-"_s, true, true, false, true, true, false},
        StepsCase {"FieldsOff", u" A F-"_s, true, true, false, true, false, true},
        StepsCase {"ListsCaptionOff", u" A L-"_s, true, true, false, false, true, true},
        StepsCase {"ValuesWithoutScripts", u" AV+S-"_s, true, true, true, true, true, false},
        StepsCase {"AllFour", u" A V+ S- F- L-"_s, true, true, true, false, false, false},
        StepsCase {
            "LowerCaseIsNoOption", u" a v+ s- f- l-"_s, true, true, false, true, true, true}),
    datatest::caseName<StepsCase>);

TEST_F(SetupLoading, theFirstLoginLoadsEveryPartOfTheSetupOnce)
{
    addMenus(true, {u"SysValuesMI", u"SysListsMI", u"SysFieldsMI", u"SysScriptsMI"});
    login();
    ASSERT_TRUE(SetupLoaded());
    // An entry is enabled only if its step ran: the first alias has no V+, so its values entry is
    // disabled, while S- and F- disable two entries of the second. All four entries exist in
    // either case, and "KIV" adds no item.
    EXPECT_EQ(menuTree(),
        (QStringList {u"+ Основные настройки |  SETUP  [Шаблон SysValuesMI -, Шаблон SysListsMI +, "
                      u"Шаблон SysFieldsMI +, Шаблон SysScriptsMI +]"_s,
            u"+ Значения настроек | ЗНАЧЕНИЯ V+ S- F-[Шаблон SysValuesMI +, Шаблон SysListsMI +, "
            u"Шаблон SysFieldsMI -, Шаблон SysScriptsMI -]"_s}));

    // The lists of both aliases, the fields and scripts of the setup alias only, the values of
    // the values alias only; "KIV" is not read.
    EXPECT_EQ(sent(kLists), 2);
    EXPECT_EQ(sent(kFields), 1);
    EXPECT_EQ(sent(kScripts), 1);
    EXPECT_EQ(sent(kValues), 1);
    EXPECT_TRUE(DescLists()->FindList(u"товары"_s));

    // The script table stays open, owned by the owner, and was a source when packages compiled.
    ASSERT_EQ(app->sources.size(), 1u);
    TDataSet *scripts = app->sources[0].get();
    ASSERT_TRUE(scripts);
    EXPECT_TRUE(scripts->Active());
    EXPECT_EQ(scripts->Owner(), owner.get());
    EXPECT_TRUE(scripts->Name().startsWith(u"_"_s));
    EXPECT_EQ(app->compiled, 1);
    // Had the compilation run before the script table was opened, or after it was closed, this
    // would be 0 although the source is listed.
    EXPECT_EQ(app->sourcesCompiled, 1);

    // The value list is a settings data set for the run.
    ASSERT_EQ(SettingsDataSets().size(), 1u);
    EXPECT_EQ(SettingsDataSets()[0]->Owner(), owner.get());
    EXPECT_EQ(GetSettingStr(u"ORGNAME"_s), u"ООО"_s);

    // The list and field tables went with the aliases table.
    for (int i = 0; i < owner->ComponentCount(); ++i)
        EXPECT_FALSE(dynamic_cast<TKIVDescTable *>(owner->Components(i)))
            << owner->Components(i)->Name().toStdString();

    // A second login opens nothing.
    login();
    // Still one aliases statement after two logins: the second stops before reading even the
    // aliases, not merely before their tables.
    EXPECT_EQ(sent(kAliasesSelect), 1);
    EXPECT_EQ(sent(kLists), 2);
    EXPECT_EQ(app->compiled, 1);
}

struct WholeReadCase
{
    const char *name;
    QString sql;
    bool whole;
};

// The setup's descriptor and script tables are read once and hold a bounded set: they ask for
// their results whole. The aliases table, a plain table location (what a user's list opens) and
// a plain query still stream theirs.
TEST_F(SetupLoading, theSetupTablesAskForTheirResultsWhole)
{
    // This login supplies the calls for the first four cases; the three objects opened below
    // supply the rest.
    login();
    ASSERT_TRUE(SetupLoaded());
    const QString goods = u"SELECT * FROM GOODS"_s;
    const QString descQuery = u"select * from SETUP_QUERY"_s;
    const QString plainQuery = u"select * from GOODS_QUERY"_s;
    for (const QString &sql : {goods, descQuery, plainQuery})
        driver().setResult(sql, columns({u"ROOTID"}));
    OwnedPtr<TKIVZeosTLocation> list(TKIVZeosTLocation::Create(nullptr));
    list->SetConnection(conn.get());
    list->SetTableName(u"GOODS"_s);
    list->Open();
    // Same driver and same kind of statement as the plain query further down; only the class
    // differs, and with it the wholeResult flag expected.
    OwnedPtr<TDescQuery> setupQuery(TDescQuery::Create(nullptr));
    setupQuery->SetConnection(conn.get());
    setupQuery->SQL()->SetText(descQuery);
    setupQuery->Open();
    OwnedPtr<TZQuery> query(TZQuery::Create(nullptr));
    query->SetConnection(conn.get());
    query->SQL()->SetText(plainQuery);
    query->Open();
    const WholeReadCase cases[] = {
        {"aliases", kAliasesSelect, false},
        {"lists", kLists, true},
        {"fields", kFields, true},
        {"scripts", kScripts, true},
        {"a table location", goods, false},
        {"a setup query", descQuery, true},
        {"a plain query", plainQuery, false},
    };
    for (const WholeReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the matching calls, because a statement that was never sent would otherwise pass
        // the loop without a single check.
        int opens = 0;
        for (const RecordingDriver::Call &call : driver().calls()) {
            if (call.sql != c.sql)
                continue;
            ++opens;
            EXPECT_EQ(call.wholeResult, c.whole);
        }
        EXPECT_GT(opens, 0);
    }
}

TEST_F(SetupLoading, clonedEntriesTakeTheTemplatesCaptionHintAndHandler)
{
    addMenus(true, {u"SysListsMI"});
    login();
    ASSERT_TRUE(SetupLoaded());
    TMenuItem *setup = systemItem->Items(0);
    ASSERT_EQ(setup->Count(), 1) << "only the step with a template has its entry";
    TMenuItem *entry = setup->Items(0);
    EXPECT_EQ(entry->Owner(), owner.get());
    EXPECT_EQ(entry->Hint(), u"Подсказка SysListsMI"_s);
    entry->Click();
    // The recorded name is that of the clone, so the handler is the template's but the sender is
    // the entry that was clicked.
    EXPECT_EQ(probe->clicks, QStringList {entry->Name()});
}

TEST_F(SetupLoading, withoutTheSystemMenuNoItemIsAdded)
{
    addMenus(false, {u"SysValuesMI", u"SysListsMI", u"SysFieldsMI", u"SysScriptsMI"});
    // Taken after addMenus(), so the four templates are already counted and the difference below
    // shows only what the loading added.
    const int before = owner->ComponentCount();
    login();
    ASSERT_TRUE(SetupLoaded());
    int items = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        items += dynamic_cast<TMenuItem *>(owner->Components(i)) ? 1 : 0;
    EXPECT_EQ(items, 4) << "the templates only";
    // The value list and the script table are the only new components.
    EXPECT_EQ(owner->ComponentCount(), before + 2);
    EXPECT_EQ(app->sources.size(), 1u);
}

TEST_F(SetupLoading, aFailingValueListOrScriptTableIsLeftOutAndTheRestLoads)
{
    addMenus(true, {u"SysValuesMI", u"SysListsMI", u"SysFieldsMI", u"SysScriptsMI"});
    // The faults hit the values of the second alias and the scripts of the first, so each alias
    // loses one step and has to carry on with the others.
    driver().setError(kValues, u"relation \"setup_vallist\" does not exist"_s, u"42P01"_s);
    driver().setError(kScripts, u"relation \"setup_scripts_v\" does not exist"_s, u"42P01"_s);
    const int before = owner->ComponentCount();
    AnsweringPresenter presenter;
    ScopedMessagePresenter scope(presenter);
    QTemporaryDir folder;
    DiagnosticLog log([&folder] { return folder.path(); });
    ScopedDiagnosticLog scopedLog(log);
    login();
    // Without its scripts no stored window opens: that one is told (the settings are not),
    // naming the table and what it lacks before the server's words.
    ASSERT_EQ(presenter.requests.size(), 1);
    // Compared whole, not by parts: the order is what was not loaded, then what the table lacks,
    // then the server's text, each on its own line.
    EXPECT_EQ(presenter.requests[0].text,
        u"Сценарии и формы программы не загружены: ошибка чтения таблицы настроек "
        u"SETUP_SCRIPTS_V.\nВ базе данных нет таблицы настроек SETUP_SCRIPTS_V.\n"
        u"relation \"setup_scripts_v\" does not exist"_s);
    // Both failures are in the diagnostic log with the server's text.
    QFile written(log.fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(logText.contains(u"relation \"setup_vallist\" does not exist"_s));
    EXPECT_TRUE(logText.contains(u"relation \"setup_scripts_v\" does not exist"_s));
    ASSERT_TRUE(SetupLoaded());
    // A step that failed looks the same as one switched off in the name: its entry is there but
    // disabled. Values of the second alias and scripts of the first are now "-".
    EXPECT_EQ(menuTree(),
        (QStringList {u"+ Основные настройки |  SETUP  [Шаблон SysValuesMI -, Шаблон SysListsMI +, "
                      u"Шаблон SysFieldsMI +, Шаблон SysScriptsMI -]"_s,
            u"+ Значения настроек | ЗНАЧЕНИЯ V+ S- F-[Шаблон SysValuesMI -, Шаблон SysListsMI +, "
            u"Шаблон SysFieldsMI -, Шаблон SysScriptsMI -]"_s}));
    EXPECT_TRUE(app->sources.empty());
    EXPECT_TRUE(SettingsDataSets().empty());
    // The packages are compiled even though no script source could be opened.
    EXPECT_EQ(app->compiled, 1);
    EXPECT_TRUE(DescLists()->FindList(u"товары"_s));
    // Freed: only the menu items were added (two alias items, eight entries).
    EXPECT_EQ(owner->ComponentCount(), before + 10);
}

struct FailureCase
{
    const char *name;
    // The two faults strike at different depths: the lists fault while descriptors are being read,
    // the compilation fault once the script table is open, so there an opened source has to be
    // released as well.
    bool listsFail; // else the package compilation fails
};

class SetupLoadingFailure : public SetupLoading, public testing::WithParamInterface<FailureCase>
{ };

// The message is shown, nothing of the attempt stays registered, and the next login loads the
// whole setup once.
TEST_P(SetupLoadingFailure, isShownReleasedAndRetriedByTheNextLogin)
{
    addMenus(true, {u"SysValuesMI", u"SysListsMI", u"SysFieldsMI", u"SysScriptsMI"});
    const QString text = GetParam().listsFail ? u"column \"rootid\" does not exist"_s
                                              : u"Ошибка компиляции пакета"_s;
    if (GetParam().listsFail)
        driver().setError(kLists, text, u"42703"_s);
    else
        app->compileError = text;
    SetProgressItemClass(TSetupRecordingProgress::classInfo());
    // Includes the menu templates, so equality after the failed login means that every component
    // the attempt created is gone and the templates are not.
    const int before = owner->ComponentCount();
    {
        // The presenter lives only for this block, so the single request counted belongs to the
        // failed login and not to the retry.
        AnsweringPresenter presenter({IDOK});
        ScopedMessagePresenter scope(presenter);
        login();
        ASSERT_EQ(presenter.requests.size(), 1);
        // Only contained, not equal, since the box may put its own words around the server's or
        // compiler's text.
        EXPECT_TRUE(presenter.requests[0].text.contains(text))
            << presenter.requests[0].text.toStdString();
    }
    EXPECT_FALSE(SetupLoaded());
    EXPECT_EQ(systemItem->Count(), 0);
    EXPECT_EQ(owner->ComponentCount(), before);
    EXPECT_TRUE(app->sources.empty());
    EXPECT_TRUE(SettingsDataSets().empty());
    EXPECT_EQ(ProgressStack()->Count(), 0);
    // The outermost level is the last one popped, so the levels opened inside it were closed
    // before it, even though the loading was cut short.
    EXPECT_EQ(progressLog().last(), u"pop "_s + QString::fromUtf16(kSetupProgressCaption));

    // The next login: the aliases table again, without the fault.
    RecordingDriver::Result lists = columns({u"ROOTID", u"NAME"});
    lists.addRow({Variant(u"товары"_s), Variant(u"Товары"_s)});
    // Replaces the fault set for this statement. In the compilation case it merely sets the same
    // answer again, so both cases share the retry.
    driver().setResult(kLists, lists);
    app->compileError.clear();
    login();
    ASSERT_TRUE(SetupLoaded());
    // One aliases statement for each attempt: a failed loading keeps no aliases to reuse.
    EXPECT_EQ(sent(kAliasesSelect), 2);
    EXPECT_EQ(systemItem->Count(), 2);
    EXPECT_EQ(app->sources.size(), 1u);
    // 1 and not 2, so the script table of the failed attempt is not compiled again beside the new
    // one.
    EXPECT_EQ(app->sourcesCompiled, 1);
    EXPECT_EQ(SettingsDataSets().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SetupLoadingFailure,
    testing::Values(FailureCase {"ListsWithoutRootId", true}, FailureCase {"Compilation", false}),
    datatest::caseName<FailureCase>);

TEST_F(SetupLoading, progressCountsThreeStepsPerAliasAndPops)
{
    // The class must be set before login(), as the levels are created while the loading runs.
    SetProgressItemClass(TSetupRecordingProgress::classInfo());
    login();
    ASSERT_TRUE(SetupLoaded());
    // The setup's own levels; the registry's loaders announce theirs in between.
    const QString main = QString::fromUtf16(kSetupProgressCaption);
    QStringList own;
    for (const QString &line : progressLog()) {
        if (line.contains(main) || line.contains(QString::fromUtf16(kSetupCountCaption))
            || line.contains(QString::fromUtf16(kSetupListsCaption))
            || line.contains(QString::fromUtf16(kSetupOpeningCaption)))
            own << line;
    }
    // Two aliases take part with three steps each, hence the maximum of 6; "KIV" adds nothing to
    // it. Steps 1 and 4 come before the lists of their alias are created, steps 2, 3 and 5, 6
    // after its opening level is popped, so the list pins the order and not only the total.
    const QStringList expected {
        u"push Загружаются настройки 6"_s,
        u"push Настроек...2 1"_s,
        u"pop Настроек...2"_s,
        u"step Загружаются настройки 1"_s,
        u"push Создаются списки...Основные настройки 1"_s,
        u"pop Создаются списки...Основные настройки"_s,
        u"push Открываются...Основные настройки 1"_s,
        u"pop Открываются...Основные настройки"_s,
        u"step Загружаются настройки 2"_s,
        u"step Загружаются настройки 3"_s,
        u"step Загружаются настройки 4"_s,
        u"push Создаются списки...Значения настроек 1"_s,
        u"pop Создаются списки...Значения настроек"_s,
        u"push Открываются...Значения настроек 1"_s,
        u"pop Открываются...Значения настроек"_s,
        u"step Загружаются настройки 5"_s,
        u"step Загружаются настройки 6"_s,
        u"pop Загружаются настройки"_s,
    };
    EXPECT_EQ(own, expected);
}

TEST_F(SetupLoading, aUserBreakAtTheFirstAliasesListsStopsBeforeTheSecond)
{
    SetProgressItemClass(TSetupRecordingProgress::classInfo());
    // Matched as a prefix, because the alias title follows it in the caption. The first alias to
    // reach its opening level triggers the break, after its lists level has already been popped.
    progressBreakAt() = QString::fromUtf16(kSetupOpeningCaption);
    login();
    // The first alias finishes its steps; the values alias is not reached.
    EXPECT_EQ(sent(kLists), 1);
    EXPECT_EQ(sent(kFields), 1);
    EXPECT_EQ(sent(kScripts), 1);
    // The values alias is the only one with V+, so a count of 0 shows that the loading did not get
    // to it.
    EXPECT_EQ(sent(kValues), 0);
    EXPECT_EQ(progressLog().last(), u"pop "_s + QString::fromUtf16(kSetupProgressCaption));
    EXPECT_EQ(ProgressStack()->Count(), 0);
}

struct ViewRuleCase
{
    const char *name;
    TDatabaseKind kind;
    // Whether the catalogue query returns a row, that is, reports the view as present. It matters
    // only for the SQL Server cases.
    bool probeAnswersARow;
    QString select;
};

class SetupViewRule : public SetupLoading, public testing::WithParamInterface<ViewRuleCase>
{ };

// A descriptor table on each server kind: only SQL Server asks the catalogue, and only for its
// own table's view.
TEST_P(SetupViewRule, picksTheViewByServerKind)
{
    const ViewRuleCase &c = GetParam();
    // Written out in full here so that the expected text does not depend on ViewProbeText itself.
    // The bare name LISTS becomes SETUP_LISTS_V, with both prefix and suffix.
    const QString probeText = u"EXEC SP_TABLES 'SETUP_LISTS_V','dbo',NULL,\"'VIEW'\""_s;
    EXPECT_EQ(TKIVDescTable::ViewProbeText(u"LISTS"_s), probeText);
    RecordingDriver::Result tables = columns({u"TABLE_NAME"});
    if (c.probeAnswersARow)
        tables.addRow({Variant(u"SETUP_LISTS_V"_s)});
    driver().setResult(probeText, tables);
    driver().setResult(c.select, columns({u"ROOTID", u"NAME"}));
    AliasListOf(nullptr);
    SetServerKind(c.kind);
    OwnedPtr<TKIVListsTable> table(TKIVListsTable::Create(nullptr));
    table->SetConnection(conn.get());
    table->SetListID(u"  SETUP  "_s);
    table->SetTableName(u"LISTS"_s);
    // Drops what the connection and the preparation have sent, so the log compared below holds
    // only the statements of Open().
    driver().clearCalls();
    table->Open();
    QStringList expected;
    // The probe has to come before the select, since its answer decides which name the select
    // uses.
    if (c.kind == TDatabaseKind::Other)
        expected << probeText;
    expected << c.select;
    EXPECT_EQ(driver().sqlLog(), expected);
    // TableName() changes while the table is open: it gains the _V suffix but not the SETUP_
    // prefix, which appears in the statement only.
    EXPECT_EQ(table->TableName(), c.select.contains(u"_V"_s) ? u"LISTS_V"_s : u"LISTS"_s);
    table->Close();
    EXPECT_EQ(table->TableName(), u"LISTS"_s) << "a second open starts from the given name";
}

// The probe answers are chosen to show when they are ignored: PostgreSQL reads the view although
// the probe would return no row, and an unknown server reads the plain table. For SQL Server the
// same answer switches between SETUP_LISTS and SETUP_LISTS_V, both with the NOLOCK hint.
INSTANTIATE_TEST_SUITE_P(Kinds, SetupViewRule,
    testing::Values(
        ViewRuleCase {"Unknown", TDatabaseKind::Unknown, false, u"SELECT * FROM SETUP_LISTS"_s},
        ViewRuleCase {"SqlServerWithoutView", TDatabaseKind::Other, false,
            u"SELECT * FROM SETUP_LISTS WITH (NOLOCK)"_s},
        ViewRuleCase {"SqlServerWithView", TDatabaseKind::Other, true,
            u"SELECT * FROM SETUP_LISTS_V WITH (NOLOCK)"_s},
        ViewRuleCase {"Oracle", TDatabaseKind::Oracle, true, u"SELECT * FROM SETUP_LISTS_V"_s},
        ViewRuleCase {"PostgreSQL", TDatabaseKind::PostgreSQL, false, kLists}),
    datatest::caseName<ViewRuleCase>);

struct ScriptsTableCase
{
    const char *name;
    TDatabaseKind kind;
    QString select;
};

class SetupScriptsTable : public SetupLoading, public testing::WithParamInterface<ScriptsTableCase>
{ };

// The script table is no descriptor table: its view is chosen by the server kind alone.
TEST_P(SetupScriptsTable, readsTheViewOnOracleAndPostgreSql)
{
    const ScriptsTableCase &c = GetParam();
    // A plain aliases table loads the aliases only; the loading below runs on its own.
    OwnedPtr<TKIVAliasesTable> aliases(TKIVAliasesTable::Create(owner.get()));
    aliases->SetConnection(conn.get());
    aliases->Open();
    // Set once the aliases are open, so the kind of the case governs the tables that
    // BuildSystemMenus opens afterwards.
    SetServerKind(c.kind);
    // Lists and fields are answered under each spelling a server kind can produce, so the cases
    // differ only in the scripts statement.
    for (const QString &sql : {u"SELECT * FROM SETUP_LISTS"_s,
             u"SELECT * FROM SETUP_LISTS WITH (NOLOCK)"_s, u"SELECT * FROM SETUP_LISTS_V"_s})
        driver().setResult(sql, columns({u"ROOTID"}));
    for (const QString &sql : {u"SELECT * FROM SETUP_LISTFLD"_s,
             u"SELECT * FROM SETUP_LISTFLD WITH (NOLOCK)"_s, u"SELECT * FROM SETUP_LISTFLD_V"_s})
        driver().setResult(sql, propColumns());
    driver().setResult(c.select, columns({u"ROOTID", u"SCRIPT"}));
    // Both probes answer without rows, so on SQL Server the descriptor tables fall back to their
    // plain names, which have answers above.
    for (const char16_t *table : {u"LISTS", u"LISTFLD"})
        driver().setResult(
            TKIVDescTable::ViewProbeText(QString::fromUtf16(table)), columns({u"TABLE_NAME"}));
    BuildSystemMenus(aliases.get());
    // One source from three aliases: the values alias has S- and "KIV" takes no part.
    ASSERT_EQ(app->sources.size(), 1u);
    EXPECT_EQ(driver().sqlLog().count(c.select), 1);
}

// The SQL Server row expects the plain table with the hint and has no variant with a view, unlike
// the descriptor tables above, where a probe can select one.
INSTANTIATE_TEST_SUITE_P(Kinds, SetupScriptsTable,
    testing::Values(
        ScriptsTableCase {"Unknown", TDatabaseKind::Unknown, u"SELECT * FROM SETUP_SCRIPTS"_s},
        ScriptsTableCase {
            "SqlServer", TDatabaseKind::Other, u"SELECT * FROM SETUP_SCRIPTS WITH (NOLOCK)"_s},
        ScriptsTableCase {"Oracle", TDatabaseKind::Oracle, u"SELECT * FROM SETUP_SCRIPTS_V"_s},
        ScriptsTableCase {"PostgreSQL", TDatabaseKind::PostgreSQL, kScripts}),
    datatest::caseName<ScriptsTableCase>);

} // namespace kiv::setuploading_test
