/*
 * Makes the control classes known to the class registry and to the script language, and sets up
 * what they need at run time: the glyph resources, the form reference factory and the shared text
 * style set. RegisterControlsClasses and UnregisterControlsClasses walk the same class list, so a
 * class added to classes() is both registered and taken out. The text styles are counted, and the
 * root environment's slot is emptied once the last user has released them.
 */
#include "controls/controlsstartup.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivdbrecgrid.h"
#include "controls/grids/kivextendedtitles.h"
#include "controls/grids/kivflatdbgrid.h"
#include "controls/grids/kivgrid.h"
#include "controls/grids/kivsearchgrid.h"
#include "controls/grids/kivsimplegrid.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivctrls.h"
#include "controls/kivdbnavigator.h"
#include "controls/kivdbtreelistview.h"
#include "controls/kivdbtreeview.h"
#include "controls/kivmemo.h"
#include "controls/kivpanel.h"
#include "controls/panelgrad.h"
#include "controls/radiogroupex.h"
#include "controls/selectbox.h"
#include "controls/text/tkivvectorswrapper.h"
#include "controls/text/ttextformat.h"
#include "controls/text/ttextformats.h"
#include "controls/text/ttextstyle.h"
#include "controls/text/ttextstyles.h"
#include "controls/text/ttexttitle.h"
#include "controls/text/ttextvector.h"
#include "controls/text/ttextvectors.h"
#include "controls/tkivmenuitem.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/typeinfo.h"

#include <QtCore/qglobal.h>

#include <initializer_list>

// Outside any namespace, as Qt's resource initialisation must be.
static void initControlsGlyphResources()
{
    // Qt needs this explicit call when the resources are linked in from a static library; without
    // it the linker may drop them and the glyphs would not be found.
    Q_INIT_RESOURCE(controlsglyphs);
}

namespace kiv {

namespace controlsstartup {

std::initializer_list<const ClassInfo *> classes()
{
    // The list has to be static: copying an initializer_list does not copy its elements, and the
    // array behind it lives as long as the object it initialised. With a local list the caller
    // would walk freed memory.
    static const std::initializer_list<const ClassInfo *> list {TKIVMenuItem::classInfo(),
        TTextFormat::classInfo(), TTextFormats::classInfo(), TTextStyle::classInfo(),
        TTextStyles::classInfo(), TTextVector::classInfo(), TTextTitle::classInfo(),
        TPassthroughVectorTitle::classInfo(), TTextVectors::classInfo(),
        TKIVVectorsWrapper::classInfo(), TPanelGrad::classInfo(), TSelectBox::classInfo(),
        TRadioGroupEx::classInfo(), TGridVector::classInfo(), TGridVectors::classInfo(),
        TExtendedTitle::classInfo(), TExtendedTitles::classInfo(), TSimpleGrid::classInfo(),
        TKIVVector::classInfo(), TKIVGridVectors::classInfo(), TKIVCustomGrid::classInfo(),
        TKIVBookmarkList::classInfo(), TKIVDBVector::classInfo(),
        TKIVDBPassthroughVector::classInfo(), TKIVDBPassthroughColumnTitle::classInfo(),
        TKIVDBGridVectors::classInfo(), TKIVGridDataLink::classInfo(),
        TKIVCustomDBGrid::classInfo(), TDBTreeView::classInfo(), TDBTreeListView::classInfo(),
        TKIVSearchVector::classInfo(), TKIVSearchVectorTitle::classInfo(),
        TKIVSearchGridVectors::classInfo(), TKIVSearchGrid::classInfo(),
        TKIVDBRecordGrid::classInfo(), TKIVFlatDBGrid::classInfo(), TKIVDBGrid::classInfo(),
        TKIVDBRecGrid::classInfo(), TKIVObjGrid::classInfo(), TKIVGroupBox::classInfo(),
        TKIVFilterGroupBox::classInfo(), TFilterGroupBoxDataLink::classInfo(),
        TSplitterPanel::classInfo(), TKIVSplitter::classInfo(), TKIVDBNavigator::classInfo(),
        TKIVDBMemo::classInfo(), TSynDBMemo::classInfo(), TKIVPanel::classInfo(),
        TTransparentPanel::classInfo(), TKIVxForm::classInfo(), TAlignedButton::classInfo(),
        TAlignedBitBtn::classInfo(), TAlignedSpeedButton::classInfo(), TKIVPanelList::classInfo(),
        TXKIVRefs::classInfo(), TXKIVFrameRefs::classInfo(), TXKIVFormRefs::classInfo(),
        TXKIVFormXRefs::classInfo(), TKIVPageControl::classInfo(), TKIVTabSheet::classInfo(),
        TKIVButtonPanel::classInfo(), TKIVSpeedButton::classInfo()};
    return list;
}

// The members of the enumerations of the text formats and vectors, as script constants.
void registerEnumConstants()
{
    // The null pointers are tags that choose the typeInfoOf overload by their type; they point at
    // no value.
    for (const TypeInfo *type : {typeInfoOf(static_cast<const TFormatValue *>(nullptr)),
             typeInfoOf(static_cast<const TGraphicsBevelCut *>(nullptr)),
             typeInfoOf(static_cast<const TVectorValue *>(nullptr)),
             typeInfoOf(static_cast<const TKIVDBGridOption *>(nullptr))}) {
        // Both ends are included. The 64-bit counter can step past the largest value of a 32-bit
        // enumeration without overflow, so the loop ends.
        for (std::int64_t value = type->minValue(); value <= type->maxValue(); ++value)
            RegisterConst(GetEnumName(type, value), Variant(int(value)));
    }
}

} // namespace controlsstartup

void RegisterControlsClasses()
{
    initControlsGlyphResources();
    RegisterClasses(controlsstartup::classes());
    RegisterScriptClasses(controlsstartup::classes());
    // The constants need an installed script host. Without a root environment or a host they are
    // skipped, while the rest of the registration still goes on.
    if (RootEnv() && RootEnv()->Host())
        controlsstartup::registerEnumConstants();
    InstallFormRefsFactory();
    InitTextStyles();
    // Runs after InitTextStyles, which makes the set that TextStyles() returns here.
    if (TRootEnv *env = RootEnv())
        env->TextStylesService().set(TextStyles());
}

void UnregisterControlsClasses()
{
    UninstallFormRefsFactory();
    for (const ClassInfo *cls : controlsstartup::classes())
        UnRegisterClass(cls);
    // The address is taken before DoneTextStyles, because afterwards TextStyles() may be null and
    // the slot could no longer be compared with the set it held. While another user keeps the set
    // alive, TextStyles() stays non-null and the slot is left as it is.
    TTextStyles *styles = TextStyles();
    DoneTextStyles();
    // The last user gone, the set is freed and leaves the root environment's slot.
    if (TRootEnv *env = RootEnv(); env && !TextStyles())
        env->TextStylesService().clearIfHeld(static_cast<TObject *>(styles));
}

} // namespace kiv
