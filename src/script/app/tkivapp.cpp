#include "script/app/tkivapp.h"

#include "data/connections/appservermode.h"
#include "script/app/filepair.h"
#include "script/app/tkivscript.h"
#include "script/hosting/scriptbuild.h"
#include "script/hosting/tscriptdataset.h"

using namespace Qt::StringLiterals;

namespace kiv {

TKIVApp::TKIVApp(TComponent *owner)
    : TKIVCustomApp(owner)
{ }

TKIVApp::~TKIVApp() = default;

void TKIVApp::AddScriptDataSet(TScriptDataSet *source)
{
    m_sources.emplace_back(source);
}

QString TKIVApp::GetScriptText(const QString &name)
{
    if (m_sources.empty() && !AppServerModeSD())
        return {};
    m_names.append(name.trimmed());
    ScriptBuild().ErrorFlag = false;
    if (AppServerModeSD() || m_sources.empty())
        return {};
    return m_sources.front()->ScriptText(name.trimmed());
}

TComponent *TKIVApp::buildFrom(TStrings *lines, TComponent *component)
{
    OwnedPtr<TKIVScript> script(TKIVScript::Create(this));
    script->SetIncludeReader([this](const QString &included) { return GetScriptText(included); });
    script->LoadSource(lines);
    return script->Execute(component);
}

TComponent *TKIVApp::ExecuteScript(TComponent *component, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (m_sources.empty() && !AppServerModeSD())
        return component;
    const qsizetype depth = m_names.size();
    m_names.append(trimmed);
    ScriptBuild().ErrorFlag = false;
    const bool every = trimmed == u"!"_s || trimmed == u"."_s;
    bool stopped = false;
    for (auto source = m_sources.rbegin(); source != m_sources.rend(); ++source) {
        TStrings *lines = (*source)->FindScript(trimmed);
        if (!lines)
            continue;
        component = buildFrom(lines, component);
        if (!every) {
            stopped = true;
            break;
        }
    }
    if (!stopped)
        if (TComponent *built = BuildFilePair(this, component, trimmed))
            component = built;
    m_line = ScriptBuild().LineCounter;
    if (!ScriptBuild().ErrorFlag)
        m_names.resize(depth);
    return component;
}

} // namespace kiv
