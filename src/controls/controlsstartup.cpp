#include "controls/controlsstartup.h"

#include "controls/tkivmenuitem.h"
#include "env/scriptregistration.h"
#include "platform/classes/classregistry.h"

#include <initializer_list>

namespace kiv {

namespace controlsstartup {

std::initializer_list<const ClassInfo *> classes()
{
    static const std::initializer_list<const ClassInfo *> list {TKIVMenuItem::classInfo()};
    return list;
}

} // namespace controlsstartup

void RegisterControlsClasses()
{
    RegisterClasses(controlsstartup::classes());
    RegisterScriptClasses(controlsstartup::classes());
}

void UnregisterControlsClasses()
{
    for (const ClassInfo *cls : controlsstartup::classes())
        UnRegisterClass(cls);
}

} // namespace kiv
