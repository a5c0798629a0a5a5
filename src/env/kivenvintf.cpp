/*
 * Gives the application and root interfaces harmless defaults: queries answer empty, zero, false
 * or nil, and the operations without a result ignore their arguments. An implementer overrides
 * only what its callers need.
 */
#include "env/kivenvintf.h"

namespace kiv {

QString IrApp::GetScriptText(const QString &)
{
    return {};
}

QStringList IrApp::GetNameStack()
{
    return {};
}

void IrApp::PopScriptName() { }

int IrApp::GetLine()
{
    return 0;
}

TComponent *IrApp::RunScript(TComponent *component, const QString &)
{
    // Hands back the component it was given, so a caller that continues with the answer keeps a
    // usable one.
    return component;
}

QStringList IrApp::GetLoadMessages()
{
    return {};
}

void IrApp::ClearLoadMessages() { }

int IrApp::GetMessageNumber()
{
    return 0;
}

TObject *IrAppRoot::GetMasterField()
{
    return nullptr;
}

TObject *IrAppRoot::GetMasterSender()
{
    return nullptr;
}

void IrAppRoot::SetMasterText(int, const QString &) { }

void IrAppRoot::HoldNodeComponent(TComponent *) { }

void IrAppRoot::ReleaseNodeComponent(TComponent *) { }

bool IrAppRoot::GetNowChangeNode()
{
    return false;
}

void IrAppRoot::SetNowChangeNode(bool) { }

} // namespace kiv
