/*
 * Runs stored scripts from the registered data sets and keeps the roots they build into. OpenRoot
 * puts the arguments in the pending slot, creates a root and runs its script through RunScript and
 * ExecuteScript. Using a root moves it to the end of m_roots. A root without client forms is freed
 * when a component leaves it, but while a TRootBusy holds it, it waits in m_doomed until the hold
 * ends. CompilePackages joins the stored scripts whose names start with ":" into one program text.
 */
#include "script/app/tkivapp.h"

#include "data/connections/appservermode.h"
#include "data/services/tkivaccessobjects.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivmsg.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/core/streamstring.h"
#include "platform/db/tfield.h"
#include "script/app/filepair.h"
#include "script/app/getkivapp.h"
#include "script/app/pendingrootargs.h"
#include "script/app/tkivroot.h"
#include "script/app/tkivscript.h"
#include "script/args/tya.h"
#include "script/code/codeorigin.h"
#include "script/declarations/trootcls.h"
#include "script/hosting/scriptbuild.h"
#include "script/hosting/tscriptdataset.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace kiv {

// Holds a root busy while a build or run goes into it: the client-form rule does not free it
// then, but as soon as the last build into it ends.
class TRootBusy
{
public:
    TRootBusy(TKIVApp *app, TKIVRoot *root)
        : m_app(app)
        , m_root(root)
    {
        // A component outside any root is built without a hold.
        if (!root)
            return;
        auto &busy = app->m_busy;
        const auto found = std::find_if(
            busy.begin(), busy.end(), [root](const auto &entry) { return entry.first == root; });
        // Holds nest: a script that runs another into the same root raises the count to 2, and
        // only the return to 0 lets the root go.
        if (found != busy.end())
            ++found->second;
        else
            busy.emplace_back(root, 1);
    }
    ~TRootBusy()
    {
        // The build may have destroyed the application, hence the weak reference. The root pointer
        // is only a key here: Notification drops the entry of a root that is gone, and rootIdle
        // then finds nothing.
        if (TKIVApp *app = m_app.get(); app && m_root)
            app->rootIdle(m_root);
    }
    TRootBusy(const TRootBusy &) = delete;
    TRootBusy &operator=(const TRootBusy &) = delete;

private:
    WeakRef<TKIVApp> m_app;
    TKIVRoot *m_root;
};

namespace {

// Gives the first tracked component of the pack's root with the pack's name in any case, or nil
// when the pack belongs to no root.
TComponent *findNamesake(TKIVPack *pack)
{
    TKIVRoot *root = OwningKIVRoot(pack);
    if (!root)
        return nullptr;
    for (TComponent *component : root->TrackedComponents())
        if (component->Name().compare(pack->Name(), Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

} // namespace

void TKIVApp::describe(ClassBuilder<TKIVApp> &c)
{
    c.implements<IrApp>();
    c.implements<IrRunner>();
    c.implements<IRootApp>();
    c.implements<IrAppRoots>();
    c.implements<IrAppScripts>();
    // The current root is run-time state, so it is kept out of component texts.
    c.prop(u"LastRoot"_s, &TKIVApp::LastRoot, &TKIVApp::SetLastRoot).stored(false);
    c.prop(u"RootCount"_s, &TKIVApp::RootCount);
    c.prop(u"AccessObjects"_s, &TKIVApp::AccessObjects);
}

TKIVApp::TKIVApp(TComponent *owner)
    : TKIVCustomApp(owner)
    , m_accessObjects(TKIVAccessObjects::Create())
{
    TKIVPack::SetNamesakeFinder(&findNamesake);
}

TKIVApp::~TKIVApp() = default;

void TKIVApp::BeforeDestruction()
{
    // Done before destruction proper, so that no component text being read can resolve names
    // through an object half gone.
    if (m_finderRegistered)
        UnregisterFindGlobalComponentProc(&ResolveGlobalName);
    m_finderRegistered = false;
    TKIVCustomApp::BeforeDestruction();
}

void TKIVApp::AddScriptDataSet(TScriptDataSet *source)
{
    // The order counts: ExecuteScript searches from the last source added, while GetScriptText
    // asks only the first.
    m_sources.emplace_back(source);
}

void TKIVApp::AddScriptDataSet(TDataSet *dataSet)
{
    AddScriptDataSet(TScriptDataSet::Create(dataSet));
}

void TKIVApp::RemoveScriptDataSet(TDataSet *dataSet)
{
    std::erase_if(
        m_sources, [dataSet](const auto &source) { return source->DataSet() == dataSet; });
}

void TKIVApp::CompileScript(TStream *stream)
{
    compile(stream, {});
}

void TKIVApp::compile(TStream *stream, const std::vector<PackagePart> &parts)
{
    m_compiling = true;
    // Clears the flag on every way out, exceptions included; a flag left set would make
    // CompilePackages return at once from then on.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset {m_compiling};
    TRootCls *host = RootCls();
    if (!host)
        return;
    auto origin = std::make_shared<TCodeOrigin>();
    for (const PackagePart &part : parts)
        origin->Add(part.FirstLine, part.Name, 1);
    const TCompilingOriginScope scope(origin->IsEmpty() ? nullptr : std::move(origin));
    const TRootCls::CompileFault fault = host->CompileProgramFault(stream);
    if (fault.Message.isEmpty())
        return;
    ScriptBuild().ErrorFlag = true;
    // The packages are compiled as one text: its line means nothing to the one who wrote the
    // script, so the message names the stored script and the line in it.
    const auto part = std::find_if(parts.rbegin(), parts.rend(),
        [&fault](const PackagePart &each) { return each.FirstLine <= fault.Line; });
    // Without parts, as from CompileScript, or without a line number there is no script to name,
    // so the bare message is shown.
    if (fault.Line <= 0 || part == parts.rend()) {
        ShowAttention(u"Компиляция: "_s + fault.Message);
        return;
    }
    ShowAttention(u"Компиляция: "_s
        + PlacedCompileError(fault.Text, part->Name, fault.Line - part->FirstLine + 1));
}

void TKIVApp::CompilePackages()
{
    if (m_compiling || m_sources.empty())
        return;
    QString text;
    std::vector<PackagePart> parts;
    int line = 1;
    for (const auto &source : m_sources) {
        source->LoadScripts();
        for (int i = 0; i < source->ScriptCount(); ++i) {
            if (!source->ScriptName(i).startsWith(u':'))
                continue;
            parts.push_back({source->ScriptName(i), line});
            const qsizetype start = text.size();
            if (TStrings *lines = source->ScriptAt(i))
                text += lines->Text();
            // Keeps the next package from starting on the last line of this one, which would upset
            // the line count.
            if (!text.endsWith(u'\n'))
                text += u'\n';
            line += int(QStringView(text).mid(start).count(u'\n'));
        }
    }
    // The packages carry no end of their own program; this one closes the joined text.
    text += u" end."_s;
    TStringStream stream(text);
    compile(&stream, parts);
}

QString TKIVApp::GetScriptText(const QString &name)
{
    if (m_sources.empty() && !AppServerModeSD())
        return {};
    // The name stays on the stack when this returns; ExecuteScript cuts the stack back after a run
    // without error.
    m_names.append(name.trimmed());
    ScriptBuild().ErrorFlag = false;
    if (AppServerModeSD() || m_sources.empty())
        return {};
    return m_sources.front()->ScriptText(name.trimmed());
}

TComponent *TKIVApp::buildFrom(TStrings *lines, TComponent *component, const QString &name)
{
    OwnedPtr<TKIVScript> script(TKIVScript::Create(this));
    script->SetSourceName(name);
    // Set before LoadSource, since includes are read while the text loads. They come through
    // GetScriptText and so leave their names on m_names.
    script->SetIncludeReader([this](const QString &included) { return GetScriptText(included); });
    script->LoadSource(lines);
    return script->Execute(component);
}

TComponent *TKIVApp::ExecuteScript(TComponent *component, const QString &name)
{
    const QString trimmed = name.trimmed();
    // This also skips the file pair, which is tried only past this point.
    if (m_sources.empty() && !AppServerModeSD())
        return component;
    const TRootBusy busy(this, OwningKIVRoot(component));
    // The height before this script's own name: a nested run cuts back to its own start and leaves
    // the outer names alone.
    const qsizetype depth = m_names.size();
    m_names.append(trimmed);
    ScriptBuild().ErrorFlag = false;
    ScriptBuild().FailedScript.clear();
    // These two names run in every data set that has them, and then from the file pair as well.
    // Any other name stops at the first hit, so the source added last wins and the pair serves
    // only when none has the script.
    const bool every = trimmed == u"!"_s || trimmed == u"."_s;
    bool stopped = false;
    for (auto source = m_sources.rbegin(); source != m_sources.rend(); ++source) {
        TStrings *lines = (*source)->FindScript(trimmed);
        if (!lines)
            continue;
        // Each build gets the result of the one before as its target.
        component = buildFrom(lines, component, trimmed);
        if (!every) {
            stopped = true;
            break;
        }
    }
    if (!stopped)
        if (TComponent *built = BuildFilePair(this, component, trimmed))
            component = built;
    m_line = ScriptBuild().LineCounter;
    // The list may have been cleared meanwhile (a window rebuilt by a build): never grown.
    if (!ScriptBuild().ErrorFlag && m_names.size() > depth)
        m_names.resize(depth);
    // The includes read while the text loaded are on the stack after the failing name: the
    // script the compile error was written in goes last, where the shell looks for the form to
    // mend.
    if (ScriptBuild().ErrorFlag && m_names.size() > depth) {
        const QString failed = std::exchange(ScriptBuild().FailedScript, QString());
        const auto own = m_names.begin() + depth;
        const auto at = std::find(own, m_names.end(), failed);
        // With A run, B and C included and the error in A, the names A, B, C become B, C, A; the
        // others keep their order.
        if (!failed.isEmpty() && at != m_names.end())
            std::rotate(at, at + 1, m_names.end());
    }
    return component;
}

TComponent *TKIVApp::RunScript(TComponent *component, const QString &name)
{
    // Called for its effect: the component's root becomes current before the script resolves any
    // names.
    RootOf(component);
    return ExecuteScript(component, name);
}

void TKIVApp::SetLastRoot(TKIVRoot *root)
{
    if (!root || root == LastRoot())
        return;
    const auto found = std::find(m_roots.begin(), m_roots.end(), root);
    // A root that is not in the list is ignored, so a pointer from elsewhere cannot become
    // current.
    if (found == m_roots.end())
        return;
    m_roots.erase(found);
    m_roots.push_back(root);
}

TKIVRoot *TKIVApp::RootOf(TComponent *component)
{
    TKIVRoot *root = component ? OwningKIVRoot(component) : nullptr;
    if (!root)
        return LastRoot();
    SetLastRoot(root);
    return root;
}

void TKIVApp::AddToKIVRoot(TComponent *component)
{
    // Nil is stopped here because RootOf would answer it with the current root.
    if (TKIVRoot *root = component ? RootOf(component) : nullptr)
        root->AddTracked(component);
}

void TKIVApp::RemoveFromKIVRoot(TComponent *component)
{
    if (TKIVRoot *root = component ? RootOf(component) : nullptr)
        root->RemoveTracked(component);
}

IrAppRoot *TKIVApp::GetCurrentRoot()
{
    return LastRoot();
}

IrAppRoot *TKIVApp::GetComponentRoot(TComponent *component)
{
    return OwningKIVRoot(component);
}

IAccessObjects *TKIVApp::GetAccessObjects()
{
    return m_accessObjects.get();
}

QString TKIVApp::freeRootName() const
{
    // Numbers of freed roots are given again: counting the roots could name an open one.
    for (int number = 1;; ++number) {
        // With KIVRoot_1 and KIVRoot_3 open the answer is KIVRoot_2.
        const QString name = u"KIVRoot_"_s + QString::number(number);
        if (!FindComponent(name))
            return name;
    }
}

void TKIVApp::OpenRoot(Variant &result, TObject *sender, const QString &scriptIds,
    const QString &listIds, TObject *field)
{
    // Emptied first, so each early return and a root freed during its own build leave the caller
    // an unassigned result.
    result = Unassigned();
    const QStringList lists = listIds.split(u';');
    const QString list = lists.front();
    QString script = scriptIds.section(u';', 0, 0);
    if (list.isEmpty() && script.isEmpty())
        return;
    // List text "L;S" with no script text runs S; scriptChain stays empty then.
    if (script.isEmpty() && lists.size() > 1)
        script = lists[1];
    IrLists *registry = RootService<IrLists>();
    IrListDesc *desc = registry ? registry->GetListDesc(list) : nullptr;
    if (!desc)
        return;
    QString listChain = listIds;
    QString scriptChain = scriptIds;
    // Reached when neither text names a script: an entry key "S1;S2" runs S1 and passes the whole
    // key on as the script chain.
    if (script.isEmpty()) {
        // The list's entry key is its script chain; a list has no list chain of its own.
        scriptChain = desc->GetKey();
        listChain = list;
        script = scriptChain.section(u';', 0, 0);
    }
    // Has to come before Create, because the new root takes the arguments out of the slot while it
    // is made.
    SetPendingRootArgs(TYA::CreateArgs(
        nullptr, {sender, field, list, u"ObjTable"_s, script, listChain, scriptChain}));
    TKIVRoot *root = TKIVRoot::Create(this);
    root->SetName(freeRootName());
    const WeakRef<TKIVRoot> opened(root);
    {
        // The inner block ends the hold before opened is tested: a root doomed during the run is
        // freed at that brace, and the weak reference then reads nil.
        const TRootBusy busy(this, root);
        RunScript(root, script);
    }
    if (opened)
        result = ObjectToVariant(opened.get());
}

void TKIVApp::RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
    const QString &listIds, TField *field)
{
    OpenRoot(result, sender, scriptId, listIds, field);
}

Variant TKIVApp::OpenRoot(
    TComponent *owner, const QString &formScript, const QString &listId, TObject *master)
{
    Variant result;
    OpenRoot(result, owner, formScript, listId, master);
    return result;
}

TObject *TKIVApp::GetLastRoot()
{
    return LastRoot();
}

void TKIVApp::Notification(TComponent *component, TOperation operation)
{
    TKIVCustomApp::Notification(component, operation);
    auto *root = dynamic_cast<TKIVRoot *>(component);
    if (operation == opInsert) {
        if (root && component->Owner() == this) {
            m_roots.push_back(root);
            // ResolveGlobalName finds nothing without a root, so it is registered with the first
            // one and stays until BeforeDestruction.
            if (!m_finderRegistered) {
                RegisterFindGlobalComponentProc(&ResolveGlobalName);
                m_finderRegistered = true;
            }
        }
        return;
    }
    if (root) {
        // All three lists hold plain pointers, so the root has to leave each of them here.
        std::erase(m_roots, root);
        std::erase_if(m_busy, [root](const auto &entry) { return entry.first == root; });
        std::erase(m_doomed, root);
        return;
    }
    componentLeaving(component);
}

void TKIVApp::componentLeaving(TComponent *component)
{
    auto *root = dynamic_cast<TKIVRoot *>(component->Owner());
    // When the application or the root is itself being destroyed, its components go with it, and
    // freeing the root from here would do it twice.
    if (!root || root->Owner() != this || ComponentState().contains(csDestroying)
        || root->ComponentState().contains(csDestroying))
        return;
    // The leaving component may still be listed, so it is not counted. It need not be a form:
    // whatever leaves, the root stays only while another TClientForm remains.
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent *other = root->Components(i);
        if (other != component && other->ClassName() == u"TClientForm"_s)
            return;
    }
    const bool busy = std::any_of(
        m_busy.begin(), m_busy.end(), [root](const auto &entry) { return entry.first == root; });
    // A root under construction may have no client form yet, and a component leaving it then must
    // not free it under the running build.
    if (busy) {
        if (std::find(m_doomed.begin(), m_doomed.end(), root) == m_doomed.end())
            m_doomed.push_back(root);
        return;
    }
    // The component is on its way out: it leaves the root first, so that the root does not
    // free it a second time.
    root->RemoveComponent(component);
    freeRoot(root);
}

void TKIVApp::freeRoot(TKIVRoot *root)
{
    std::erase(m_doomed, root);
    // Taken out of the application before Free, so that the root is no longer among its components
    // while it is destroyed.
    RemoveComponent(root);
    root->Free();
}

void TKIVApp::rootIdle(TKIVRoot *root)
{
    const auto found = std::find_if(
        m_busy.begin(), m_busy.end(), [root](const auto &entry) { return entry.first == root; });
    // The test itself lowers the count; an entry still above 0 has an outer hold, which will come
    // here again.
    if (found == m_busy.end() || --found->second > 0)
        return;
    // Removed before the root is freed, since freeing it edits m_busy through Notification and
    // would leave found invalid.
    m_busy.erase(found);
    if (std::find(m_doomed.begin(), m_doomed.end(), root) != m_doomed.end())
        freeRoot(root);
}

} // namespace kiv
