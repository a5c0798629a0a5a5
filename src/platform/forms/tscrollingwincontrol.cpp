/*
 * Publishes AutoScroll as a property with its getter, its setter and a default of true.
 */
#include "platform/forms/tscrollingwincontrol.h"

namespace kiv {

void TScrollingWinControl::describe(ClassBuilder<TScrollingWinControl> &c)
{
    c.prop(QStringLiteral("AutoScroll"), &TScrollingWinControl::AutoScroll,
         &TScrollingWinControl::SetAutoScroll)
        .defaultValue(true);
}

} // namespace kiv
