#pragma once

#include <QString>

namespace kiv {

class TComponent;

// Resolvers of top-level components (forms, data modules) by name, for references across modules
// while streaming and for paths such as "Form.Component".
using TFindGlobalComponent = TComponent *(*)(const QString &name);

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc);
// Asks the resolvers, the latest registered first; nil when none knows the name.
TComponent *FindGlobalComponent(const QString &name);

} // namespace kiv
