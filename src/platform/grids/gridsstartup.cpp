/*
 * Registers the grid classes at start-up and unregisters them at shut-down, both from one shared
 * list.
 */
#include "platform/grids/gridsstartup.h"

#include "platform/classes/classregistry.h"
#include "platform/grids/tdbgrid.h"
#include "platform/grids/tdrawgrid.h"

#include <initializer_list>

namespace kiv {

namespace gridsstartup {

std::initializer_list<const ClassInfo *> gridsClasses()
{
    // Static because an initializer_list only refers to its array, which must outlive the call.
    static const std::initializer_list<const ClassInfo *> classes {
        TDrawGrid::classInfo(), TStringGrid::classInfo(), TDBGrid::classInfo()};
    return classes;
}

} // namespace gridsstartup

void InitGridsLayer()
{
    RegisterClasses(gridsstartup::gridsClasses());
}

// The layer's classes and the grid ancestors they brought.
void DoneGridsLayer()
{
    for (const ClassInfo *cls : gridsstartup::gridsClasses()) {
        // An ancestor shared by several listed classes is passed to UnRegisterClass once for each.
        for (; cls && cls != TCustomControl::classInfo(); cls = cls->parent())
            UnRegisterClass(cls);
    }
}

} // namespace kiv
