#pragma once

#include "env/iapproots.h"
#include "env/iappscripts.h"
#include "env/kivenvintf.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/tobject.h"
#include "script/hosting/tkivcustomapp.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kiv {

class TKIVAccessObjects;
class TKIVRoot;
class TScriptDataSet;
class TStream;
class TStrings;

// The scripted application of the process: its script sources (the last added is searched
// first), the stack of the script names being built, the line of the last build, and the roots
// (work windows and scenarios; the last is the current one).
class TKIVApp : public TKIVCustomApp,
                public IrApp,
                public IRootApp,
                public IrAppRoots,
                public IrAppScripts
{
    KIV_CLASS(TKIVApp, TKIVCustomApp)

public:
    static void describe(ClassBuilder<TKIVApp> &c);
    ~TKIVApp() override;

    // Takes the source over.
    void AddScriptDataSet(TScriptDataSet *source);
    int SourceCount() const { return int(m_sources.size()); }
    TScriptDataSet *Source(int index) const { return m_sources[size_t(index)].get(); }

    // Compiles the program text into the root class; an error is shown with "Компиляция: " and
    // sets the build's error flag.
    void CompileScript(TStream *stream);
    bool Compiling() const { return m_compiling; }

    // The text of a stored script of the first source; the trimmed name is pushed and the
    // error flag cleared. Empty without sources.
    QString GetScriptText(const QString &name) override;
    // Builds the script of the name into the component: from the newest source that has it
    // (from every source, newest first, for "!" and "."), else from the file pair. On success
    // the name stack goes back to its depth before the build; after an error it keeps the
    // whole chain, so the failing script can be named.
    TComponent *ExecuteScript(TComponent *component, const QString &name) override;

    const QStringList &NameStack() const { return m_names; }
    int Line() const { return m_line; }

    // Roots.
    int RootCount() const { return int(m_roots.size()); }
    TKIVRoot *Root(int index) const { return m_roots[size_t(index)]; }
    TKIVRoot *LastRoot() const { return m_roots.empty() ? nullptr : m_roots.back(); }
    // Makes the root the current one (moves it to the end).
    void SetLastRoot(TKIVRoot *root);
    // Nil: the current root; else the first root up the component's owners, else the current
    // root. The root found becomes current.
    TKIVRoot *RootOf(TComponent *component);
    // Opens a root around the first list of `listIds` and builds the first script of `scriptIds`
    // (or of the list's entry key) into it; the result stays unassigned when nothing opened.
    void OpenRoot(Variant &result, TObject *sender, const QString &scriptIds,
        const QString &listIds, TObject *field);

    // Registers the component with its root (free-notified), or takes it out; nothing without
    // a root. The shell's membership seam (setKIVRootMembership) calls these.
    void AddToKIVRoot(TComponent *component);
    void RemoveFromKIVRoot(TComponent *component);

    TKIVAccessObjects *AccessObjects() const { return m_accessObjects.get(); }

    // IrApp
    void RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
        const QString &listIds, TField *field) override;
    QStringList GetNameStack() override { return m_names; }
    void PopScriptName() override
    {
        if (!m_names.isEmpty())
            m_names.removeLast();
    }
    int GetLine() override { return m_line; }
    // The load messages are what the builds leave on the name stack: a failing script's name
    // (with what it included) stays there, a good build takes its names off again; their number
    // is the script line where the last build ended.
    QStringList GetLoadMessages() override { return m_names; }
    void ClearLoadMessages() override { m_names.clear(); }
    int GetMessageNumber() override { return m_line; }
    IrAppRoot *GetCurrentRoot() override;
    IrAppRoot *GetComponentRoot(TComponent *component) override;
    TComponent *RunScript(TComponent *component, const QString &name) override;

    // IrAppScripts
    void AddScriptDataSet(TDataSet *dataSet) override;
    void RemoveScriptDataSet(TDataSet *dataSet) override;
    // Unless a compilation runs or there are no sources: the ":" scripts of every source in
    // order, each source's in its sorted name order, compiled as one text.
    void CompilePackages() override;

    // IRootApp
    IAccessObjects *GetAccessObjects() override;

    // IrAppRoots
    Variant OpenRoot(TComponent *owner, const QString &formScript, const QString &listId,
        TObject *master) override;
    TObject *GetLastRoot() override;

protected:
    explicit TKIVApp(TComponent *owner);
    void Notification(TComponent *component, TOperation operation) override;
    void BeforeDestruction() override;

private:
    friend class TRootBusy;

    // A package script's first line in the joined text of all packages.
    struct PackagePart
    {
        QString Name;
        int FirstLine = 1;
    };
    void compile(TStream *stream, const std::vector<PackagePart> &parts);
    TComponent *buildFrom(TStrings *lines, TComponent *component, const QString &name);
    QString freeRootName() const;
    // The client-form rule: the root loses its last client form (or, never having had one,
    // any component).
    void componentLeaving(TComponent *component);
    void freeRoot(TKIVRoot *root);
    void rootIdle(TKIVRoot *root);

    std::vector<OwnedPtr<TScriptDataSet>> m_sources;
    QStringList m_names;
    int m_line = 0;
    std::vector<TKIVRoot *> m_roots;
    OwnedPtr<TKIVAccessObjects> m_accessObjects;
    bool m_compiling = false;
    bool m_finderRegistered = false;
    // Roots a build or run is in (with its depth), and roots to free when it ends.
    std::vector<std::pair<TKIVRoot *, int>> m_busy;
    std::vector<TKIVRoot *> m_doomed;
};

} // namespace kiv
