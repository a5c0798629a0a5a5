#include "controls/controlsstartup.h"

#include "controls/kivActnCtrls.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivctrls.h"
#include "controls/kivdbgrid.h"
#include "controls/kivdbgrids.h"
#include "controls/kivdbnavigator.h"
#include "controls/kivdbrecgrid.h"
#include "controls/kivdbtreelistview.h"
#include "controls/kivdbtreeview.h"
#include "controls/kivextendedtitles.h"
#include "controls/kivflatdbgrid.h"
#include "controls/kivgrid.h"
#include "controls/kivmemo.h"
#include "controls/kivpanel.h"
#include "controls/kivsearchgrid.h"
#include "controls/kivsimplegrid.h"
#include "controls/panelgrad.h"
#include "controls/radiogroupex.h"
#include "controls/selectbox.h"
#include "controls/tkivmenuitem.h"
#include "controls/tkivvectorswrapper.h"
#include "controls/ttextformat.h"
#include "controls/ttextformats.h"
#include "controls/ttextstyle.h"
#include "controls/ttextstyles.h"
#include "controls/ttexttitle.h"
#include "controls/ttextvector.h"
#include "controls/ttextvectors.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/typeinfo.h"

#include <QtCore/qglobal.h>

#include <initializer_list>

// Outside any namespace, as Qt's resource initialisation must be.
static void initControlsGlyphResources()
{
    Q_INIT_RESOURCE(controlsglyphs);
}

namespace kiv {

namespace controlsstartup {

std::initializer_list<const ClassInfo *> classes()
{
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
    for (const TypeInfo *type : {typeInfoOf(static_cast<const TFormatValue *>(nullptr)),
             typeInfoOf(static_cast<const TGraphicsBevelCut *>(nullptr)),
             typeInfoOf(static_cast<const TVectorValue *>(nullptr)),
             typeInfoOf(static_cast<const TKIVDBGridOption *>(nullptr))}) {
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
    if (RootEnv() && RootEnv()->Host())
        controlsstartup::registerEnumConstants();
    InstallFormRefsFactory();
    InitTextStyles();
    if (TRootEnv *env = RootEnv())
        env->TextStylesService().set(TextStyles());
}

void UnregisterControlsClasses()
{
    UninstallFormRefsFactory();
    for (const ClassInfo *cls : controlsstartup::classes())
        UnRegisterClass(cls);
    TTextStyles *styles = TextStyles();
    DoneTextStyles();
    // The last user gone, the set is freed and leaves the root environment's slot.
    if (TRootEnv *env = RootEnv(); env && !TextStyles())
        env->TextStylesService().clearIfHeld(static_cast<TObject *>(styles));
}

} // namespace kiv
