/*
 * Registers three image lists by name and, once the inherited loading is done, passes
 * BrowserHotImages on through SetBrowserHotImages; the other two are only registered here.
 */
#include "shell/kiv0dm.h"

#include "controls/kivActnCtrls.h"
#include "platform/forms/graphics/timagelist.h"

namespace kiv {

void TKIVMainDM::describe(ClassBuilder<TKIVMainDM> &c)
{
    c.field(QStringLiteral("BrowserHotImages"), &TKIVMainDM::BrowserHotImages);
    c.field(QStringLiteral("NavigatorHotImages"), &TKIVMainDM::NavigatorHotImages);
    c.field(QStringLiteral("NavigatorImages"), &TKIVMainDM::NavigatorImages);
}

void TKIVMainDM::Loaded()
{
    inherited::Loaded();
    SetBrowserHotImages(BrowserHotImages);
}

} // namespace kiv
