#pragma once

#include "platform/classes/tobject.h"
#include "script/hosting/tkivcustomapp.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kiv {

class TScriptDataSet;
class TStrings;

// The scripted application of the process: its script sources (the last added is searched
// first), the stack of the script names being built and the line of the last build.
class TKIVApp : public TKIVCustomApp
{
    KIV_CLASS(TKIVApp, TKIVCustomApp)

public:
    ~TKIVApp() override;

    // Takes the source over.
    void AddScriptDataSet(TScriptDataSet *source);
    int SourceCount() const { return int(m_sources.size()); }

    // The text of a stored script of the first source; the trimmed name is pushed and the
    // error flag cleared. Empty without sources.
    QString GetScriptText(const QString &name);
    // Builds the script of the name into the component: from the newest source that has it
    // (from every source, newest first, for "!" and "."), else from the file pair. On success
    // the name stack goes back to its depth before the build; after an error it keeps the
    // whole chain, so the failing script can be named.
    TComponent *ExecuteScript(TComponent *component, const QString &name) override;

    const QStringList &NameStack() const { return m_names; }
    int Line() const { return m_line; }

protected:
    explicit TKIVApp(TComponent *owner);

private:
    TComponent *buildFrom(TStrings *lines, TComponent *component);

    std::vector<OwnedPtr<TScriptDataSet>> m_sources;
    QStringList m_names;
    int m_line = 0;
};

} // namespace kiv
