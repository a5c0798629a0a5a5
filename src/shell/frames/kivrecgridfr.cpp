/*
 * Sets up a grid that shows one record and finds the data it is to show. Loaded settles the data
 * source: the grid's own first, then the frame's, then that of the last root's "ObjDM" module. The
 * group box caption is tried in Init and again in Loaded, since the source may be known only then.
 * The popup handler decides which set-up items appear, and the click handlers work out their
 * target anew.
 */
#include "shell/frames/kivrecgridfr.h"

#include "controls/grids/kivdbgrids.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivctrls.h"
#include "controls/text/ttextformat.h"
#include "data/datasets/kivdshelpers.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/graphics/tfont.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivgridfrrules.h"
#include "shell/login/kivusers.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

void setObjectLook(TTextFormat *format, TColor color, TColor fontColor)
{
    if (!format)
        return;
    format->SetColor(color);
    format->Font()->SetColor(fontColor);
}

// The data set a data set follows: through its "DataSource", else its "MasterSource".
TDataSet *masterDataSetOf(TDataSet *dataSet)
{
    // The links are looked up by property name, so data sets of different classes can be asked
    // alike. "MasterSource" is tried only when "DataSource" yields no source; a source found
    // without a data set gives null.
    auto *source = dynamic_cast<TDataSource *>(
        GetObjectPropByName(dataSet, u"DataSource"_s, TDataSource::classInfo()));
    if (!source)
        source = dynamic_cast<TDataSource *>(
            GetObjectPropByName(dataSet, u"MasterSource"_s, TDataSource::classInfo()));
    return source ? source->DataSet() : nullptr;
}

} // namespace

void TRecGridFrame::describe(ClassBuilder<TRecGridFrame> &c)
{
    c.method<&TRecGridFrame::GridPopupMenuPopup>(u"GridPopupMenuPopup"_s);
    c.method<&TRecGridFrame::GoSetupMIClick>(u"GoSetupMIClick"_s);
    c.method<&TRecGridFrame::GoScriptMIClick>(u"GoScriptMIClick"_s);
    c.field(u"DBGrid"_s, &TRecGridFrame::DBGrid);
    c.field(u"GridPopupMenu"_s, &TRecGridFrame::GridPopupMenu);
    c.field(u"GoSetupMI"_s, &TRecGridFrame::GoSetupMI);
    c.field(u"GoScriptMI"_s, &TRecGridFrame::GoScriptMI);
}

void TRecGridFrame::Init()
{
    inherited::Init();
    if (DBGrid) {
        // A grid that lacks one of these formats is no error: setObjectLook passes over a null
        // one.
        setObjectLook(DBGrid->GetFormat(TTextGrid::kFormat), 0xE6FFE6, clBlack);
        setObjectLook(DBGrid->GetFormat(TTextGrid::kGroupFormat), clWindow, clMaroon);
        setObjectLook(DBGrid->GetFormat(TTextGrid::kGroupFixedFormat), clSkyBlue, clMaroon);
        setObjectLook(DBGrid->GetFormat(TTextGrid::kHighlightFormat), clHighlight, clHighlightText);
        setObjectLook(DBGrid->GetFormat(TTextGrid::kSunkFormat), 0xE1FFFF, clBlack);
    }
    TakeMasterCaption();
}

void TRecGridFrame::Loaded()
{
    inherited::Loaded();
    // A stored panel that gives the frame a data source shows that source's record.
    if (DBGrid && !DBGrid->GetDataSource() && DataSource())
        DBGrid->SetDataSource(DataSource());
    // Tests the grid again because the step above may just have given it the frame's source; the
    // module's source is only the last resort.
    if (DBGrid && !DBGrid->GetDataSource()) {
        if (TDataSource *source = LastRootModuleSource(u"ObjDM"_s)) {
            DBGrid->SetDataSource(source);
            // The frame takes the module's source as well, but one it already has is not replaced.
            if (!DataSource())
                SetDataSource(source);
        }
    }
    TakeMasterCaption();
}

// Reads the caption once, from the row the master stands on at that moment. This class calls it
// only from Init and Loaded, so a later move of the master does not by itself change the text.
void TRecGridFrame::TakeMasterCaption()
{
    if (!DBGrid || DBGrid->Tag() < 0 || !DBGrid->GetDataSource() || !GroupBox)
        return;
    TDataSet *master = masterDataSetOf(DBGrid->GetDataSource()->DataSet());
    TField *field = master ? master->FindField(u"CAPTION"_s) : nullptr;
    // A missing master, a missing field and an empty value all end as an empty string, which
    // leaves the group box's present text.
    const QString caption = field ? field->AsString() : QString();
    if (!caption.isEmpty())
        GroupBox->SetText(caption);
}

// Visibility and captions are worked out at each opening of the menu, so they follow the data set
// the grid has then.
void TRecGridFrame::GridPopupMenuPopup(TObject *)
{
    TDataSet *dataSet
        = DBGrid && DBGrid->GetDataSource() ? DBGrid->GetDataSource()->DataSet() : nullptr;
    const bool builtIn = BuiltInUser();
    if (GoSetupMI) {
        GoSetupMI->SetVisible(builtIn && dataSet);
        if (builtIn && dataSet) {
            // The caption uses the list's name, or its ID in place of an empty name.
            const QString id = GetDataSetListID(dataSet);
            const QString name = GetDataSetListName(dataSet);
            GoSetupMI->SetCaption(RecordGoSetupCaption(id, name.isEmpty() ? id : name));
        }
    }
    if (GoScriptMI) {
        // Other users get an empty name, so one test hides the item both for them and for a window
        // without a script.
        const QString script = builtIn ? FrameClientScriptName(this) : QString();
        GoScriptMI->SetVisible(!script.isEmpty());
        if (!script.isEmpty())
            GoScriptMI->SetCaption(GoScriptCaption(script));
    }
}

void TRecGridFrame::GoSetupMIClick(TObject *)
{
    // Without a grid or a source the call is still made, with null.
    ShowDataSetListSetup(
        DBGrid && DBGrid->GetDataSource() ? DBGrid->GetDataSource()->DataSet() : nullptr);
}

void TRecGridFrame::GoScriptMIClick(TObject *)
{
    ShowScriptSetup(FrameClientScriptName(this));
}

} // namespace kiv
