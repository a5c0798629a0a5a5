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
    return component;
}

TObject *IrAppRoot::GetMasterField()
{
    return nullptr;
}

TObject *IrAppRoot::GetMasterSender()
{
    return nullptr;
}

} // namespace kiv
