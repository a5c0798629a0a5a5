#include "shell/modules/kiv0dm.h"

#include "controls/kivActnCtrls.h"
#include "controls/kivimageicons.h"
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
    // The pictures come from the program's icon table over the icon theme.
    FillImageIndexList(BrowserHotImages);
    FillNavigatorList(NavigatorHotImages);
    FillNavigatorList(NavigatorImages);
    SetBrowserHotImages(BrowserHotImages);
}

} // namespace kiv
