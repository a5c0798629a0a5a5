/*
 * Makes the panels, shapes, images, timers and related controls known to scripts by registering
 * one table of rows. The rows hold classes, constants, constructors and a few members, and they
 * point directly at the platform classes with no adapter functions between.
 * RegisterExtCtrlsScriptLib asks ExtCtrlsScriptTable for the table, which is built on that first
 * request and reused afterwards.
 */
#include "scripthost/forms/extctrlsscriptlib.h"

#include "platform/forms/containers/tbevel.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tnotebook.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/containers/ttabcontrol.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/controls/tprogressbar.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/timage.h"
#include "platform/forms/graphics/tpaintbox.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/ttimer.h"
#include "scripthost/forms/controlrows.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// The Canvas of a paint box is declared in TGraphicControl, so its row names TPaintBox as the last
// template argument to bind it for that class alone; the nullptr before it stands where a setter
// would go. TImage has a Canvas of its own and needs neither. The names bsNone and bsSingle also
// have rows in the forms table, taken there from TFormBorderStyle, so look at both tables before
// changing either.
TBindingTable extCtrlsTable()
{
    return {
        ClassRow<TBevel>(),
        ClassRow<TPanel>(),
        ClassRow<TPageControl>(),
        ClassRow<TTabSheet>(),
        ClassRow<TTabControl>(),
        ClassRow<TSplitter>(),
        ClassRow<TProgressBar>(),
        ClassRow<TShape>(),
        ClassRow<TPaintBox>(),
        ClassRow<TImage>(),
        ClassRow<TTimer>(),
        ClassRow<TCustomPanel>(),
        ClassRow<TPage>(),
        ClassRow<TNotebook>(),
        ClassRow<TCustomRadioGroup>(),
        ClassRow<TRadioGroup>(),

        OrdinalConstRow(u"stRectangle"_s, stRectangle),
        OrdinalConstRow(u"stSquare"_s, stSquare),
        OrdinalConstRow(u"stRoundRect"_s, stRoundRect),
        OrdinalConstRow(u"stRoundSquare"_s, stRoundSquare),
        OrdinalConstRow(u"stEllipse"_s, stEllipse),
        OrdinalConstRow(u"stCircle"_s, stCircle),
        OrdinalConstRow(u"bsBox"_s, bsBox),
        OrdinalConstRow(u"bsFrame"_s, bsFrame),
        OrdinalConstRow(u"bsTopLine"_s, bsTopLine),
        OrdinalConstRow(u"bsBottomLine"_s, bsBottomLine),
        OrdinalConstRow(u"bsLeftLine"_s, bsLeftLine),
        OrdinalConstRow(u"bsRightLine"_s, bsRightLine),
        OrdinalConstRow(u"bsLowered"_s, bsLowered),
        OrdinalConstRow(u"bsRaised"_s, bsRaised),
        OrdinalConstRow(u"bvNone"_s, bvNone),
        OrdinalConstRow(u"bvLowered"_s, bvLowered),
        OrdinalConstRow(u"bvRaised"_s, bvRaised),
        OrdinalConstRow(u"bsNone"_s, bsNone),
        OrdinalConstRow(u"bsSingle"_s, bsSingle),

        ConstructorRow<TShape>(u"TSHAPE.CREATE"_s),
        ConstructorRow<TPaintBox>(u"TPAINTBOX.CREATE"_s),
        ConstructorRow<TImage>(u"TIMAGE.CREATE"_s),
        ConstructorRow<TBevel>(u"TBEVEL.CREATE"_s),
        ConstructorRow<TTimer>(u"TTIMER.CREATE"_s),
        ConstructorRow<TCustomPanel>(u"TCUSTOMPANEL.CREATE"_s),
        ConstructorRow<TPage>(u"TPAGE.CREATE"_s),
        ConstructorRow<TNotebook>(u"TNOTEBOOK.CREATE"_s),
        ConstructorRow<TCustomRadioGroup>(u"TCUSTOMRADIOGROUP.CREATE"_s),

        ProcRow<&TShape::StyleChanged>(u"TSHAPE.STYLECHANGED"_s),
        PropRow<&TGraphicControl::Canvas, nullptr, void, TPaintBox>(u"TPAINTBOX.CANVAS"_s),
        PropRow<&TImage::Canvas>(u"TIMAGE.CANVAS"_s),
    };
}

} // namespace

const TBindingTable &ExtCtrlsScriptTable()
{
    // Nothing in these rows depends on objects made at run time, so one table can serve for the
    // whole run. Initialising a local static is done once even when two threads arrive together.
    static const TBindingTable table = extCtrlsTable();
    return table;
}

void RegisterExtCtrlsScriptLib()
{
    RegisterBindingTable(ExtCtrlsScriptTable());
}

} // namespace kiv
