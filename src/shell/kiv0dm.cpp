#include "shell/kiv0dm.h"

#include "platform/forms/graphics/timagelist.h"

namespace kiv {

void TKIVMainDM::describe(ClassBuilder<TKIVMainDM> &c)
{
    c.field(QStringLiteral("BrowserHotImages"), &TKIVMainDM::BrowserHotImages);
    c.field(QStringLiteral("NavigatorHotImages"), &TKIVMainDM::NavigatorHotImages);
    c.field(QStringLiteral("NavigatorImages"), &TKIVMainDM::NavigatorImages);
}

} // namespace kiv
