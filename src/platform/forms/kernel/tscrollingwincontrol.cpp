/*
 * Publishes the AutoScroll setting and lists the parentless components that forms and frames write
 * beside their controls.
 */
#include "platform/forms/kernel/tscrollingwincontrol.h"

namespace kiv {

void TScrollingWinControl::describe(ClassBuilder<TScrollingWinControl> &c)
{
    c.prop(QStringLiteral("AutoScroll"), &TScrollingWinControl::AutoScroll,
         &TScrollingWinControl::SetAutoScroll)
        .defaultValue(true);
}

void TScrollingWinControl::listComponentsWithoutParent(const TGetChildProc &proc)
{
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *component = Components(i);
        // Components with a parent are written with that parent and would otherwise appear twice.
        if (!component->HasParent())
            proc(component);
    }
}

} // namespace kiv
