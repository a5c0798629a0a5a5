#include "controls/controlsstartup.h"

#include "controls/panelgrad.h"
#include "controls/radiogroupex.h"
#include "controls/selectbox.h"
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

// The drawing components of the report design dialogs.
std::initializer_list<const ClassInfo *> drawingClasses()
{
    static const std::initializer_list<const ClassInfo *> list {
        TPanelGrad::classInfo(), TSelectBox::classInfo(), TRadioGroupEx::classInfo()};
    return list;
}

} // namespace controlsstartup

void RegisterControlsClasses()
{
    RegisterClasses(controlsstartup::classes());
    RegisterScriptClasses(controlsstartup::classes());
    RegisterClasses(controlsstartup::drawingClasses());
    RegisterScriptClasses(controlsstartup::drawingClasses());
}

void UnregisterControlsClasses()
{
    for (const ClassInfo *cls : controlsstartup::classes())
        UnRegisterClass(cls);
    for (const ClassInfo *cls : controlsstartup::drawingClasses())
        UnRegisterClass(cls);
}

} // namespace kiv
