// The published grid classes: their properties, options, form texts and script classes.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/core/streamstring.h"
#include "platform/forms/formtextchecks.h"
#include "platform/forms/kernel/tcustomform.h"
#include "support/fakeclsroot.h"

#include <gtest/gtest.h>
#include <memory>

namespace kiv::dbgrids_test {
using namespace Qt::StringLiterals;

// Registration is global state, so each test begins with the control classes registered and ends
// with them taken out. A test that changes the registration itself has to leave it in place, or
// TearDown would unregister what is already gone.
class DBGridClasses : public ::testing::Test
{
protected:
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override { UnregisterControlsClasses(); }
};

TEST_F(DBGridClasses, theListGridPublishesItsListAndTheRecordGridLessSix)
{
    const QStringList published {u"Align"_s, u"BorderStyle"_s, u"Color"_s, u"DataSource"_s,
        u"DefaultDrawing"_s, u"DefaultDrawingTitle"_s, u"DragMode"_s, u"Enabled"_s, u"FixedColor"_s,
        u"Font"_s, u"OnCellClick"_s, u"OnColEnter"_s, u"OnColExit"_s, u"OnDblClick"_s,
        u"OnDragDrop"_s, u"OnDragOver"_s, u"OnDrawColumnCell"_s, u"OnEditButtonClick"_s,
        u"OnEllipsisClick"_s, u"OnEndDrag"_s, u"OnEnter"_s, u"OnExit"_s, u"OnKeyDown"_s,
        u"OnKeyPress"_s, u"OnKeyUp"_s, u"OnMouseMove"_s, u"OnRowEnter"_s, u"OnRowExit"_s,
        u"OnStartDrag"_s, u"OnTitleClick"_s, u"OnDrawTitleCell"_s, u"OnMouseUp"_s, u"OnMouseDown"_s,
        u"OnVectorMoved"_s, u"Options"_s, u"ParentColor"_s, u"ParentFont"_s, u"ParentShowHint"_s,
        u"PopupMenu"_s, u"ReadOnly"_s, u"ShowHint"_s, u"TabOnReturn"_s, u"TabOrder"_s, u"TabStop"_s,
        u"TitleFont"_s, u"Visible"_s, u"FixedDataVecs"_s, u"Columns"_s, u"VisibleFields"_s,
        u"AccessIdent"_s, u"Images"_s};
    // These names are checked both ways: present on the list grid and absent from the record grid.
    // Any other name in published must be found on both, so a property that moves between the two
    // classes has to be moved here as well.
    const QStringList notOnRecordGrid {
        u"DefaultDrawingTitle"_s, u"OnDrawTitleCell"_s, u"TabOnReturn"_s, u"FixedDataVecs"_s};
    for (const QString &name : published) {
        EXPECT_NE(TKIVDBGrid::classInfo()->findProperty(name), nullptr) << name.toStdString();
        if (!notOnRecordGrid.contains(name))
            EXPECT_NE(TKIVDBRecGrid::classInfo()->findProperty(name), nullptr)
                << name.toStdString();
        else
            EXPECT_EQ(TKIVDBRecGrid::classInfo()->findProperty(name), nullptr)
                << name.toStdString();
    }
    // The two widths belong to the record grid's title and value columns only as far as this check
    // goes: it asks for them on the record grid and says nothing of the list grid.
    for (const char16_t *name : {u"FirstColWidth", u"SecondColWidth"})
        EXPECT_NE(TKIVDBRecGrid::classInfo()->findProperty(QString::fromUtf16(name)), nullptr);
    // The object card's Options are the class library's.
    EXPECT_EQ(TKIVDBGrid::classInfo()->findProperty(u"Options"_s)->typeInfo()->name(),
        u"TKIVDBGridOptions"_s);
    // On the object card the name Options is taken by the TGridOptions set, so the set that the
    // list grid calls Options is reached there as DBOptions.
    EXPECT_EQ(TKIVObjGrid::classInfo()->findProperty(u"Options"_s)->typeInfo()->name(),
        u"TGridOptions"_s);
    EXPECT_EQ(TKIVObjGrid::classInfo()->findProperty(u"DBOptions"_s)->typeInfo()->name(),
        u"TKIVDBGridOptions"_s);
}

TEST_F(DBGridClasses, theObjectCardMapsTheClassLibrarysOptions)
{
    OwnedPtr<TKIVObjGrid> grid(TKIVObjGrid::Create(static_cast<TComponent *>(nullptr)));
    // Each case gives options to SetGridOptions under the given first column width. Afterwards
    // dbOptions is what DBOptions() must read, and base what GridOptions() must read, which need
    // not equal the set passed in.
    struct Case
    {
        TGridOptions options;
        int firstColWidth;
        TKIVDBGridOptions dbOptions;
        TGridOptions base;
    };
    // In the first case goRowSelect wins over goEditing, which vanishes from both sets, and
    // goFixedHorzLine alone becomes dgRowLines and reads back as both horizontal line options. The
    // second differs only in width: 120 instead of 0 adds dgTitles. In the third goRangeSelect has
    // no counterpart and is dropped, while goEditing stays because goRowSelect is absent.
    const Case cases[] = {
        {{goFixedHorzLine, goRowSelect, goEditing}, 0, {dgRowLines, dgRowSelect},
            {goFixedHorzLine, goHorzLine, goRowSelect}},
        {{goFixedHorzLine, goRowSelect, goEditing}, 120, {dgRowLines, dgRowSelect, dgTitles},
            {goFixedHorzLine, goHorzLine, goRowSelect}},
        {{goVertLine, goTabs, goAlwaysShowEditor, goEditing, goRangeSelect}, 0,
            {dgColLines, dgTabs, dgAlwaysShowEditor, dgEditing},
            {goFixedVertLine, goVertLine, goTabs, goAlwaysShowEditor, goEditing}},
        {{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving,
             goEditing},
            160, {dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines},
            {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving,
                goEditing}},
    };
    for (const Case &c : cases) {
        // One grid serves all the cases, so the set is emptied first to keep options of the
        // previous case out of the comparison. The first two cases pass the same options, and
        // dgRowLines is expected again after the emptying. The width goes in before the options
        // because applying them also applies it.
        grid->SetDBOptions({});
        grid->SetFirstColWidth(c.firstColWidth);
        grid->SetGridOptions(c.options);
        EXPECT_EQ(grid->DBOptions(), c.dbOptions) << c.firstColWidth;
        EXPECT_EQ(grid->GridOptions(), c.base) << c.firstColWidth;
    }
    // ConfirmDelete adds its option, drops the indicator and leaves the titles.
    grid->SetDBOptions(grid->DBOptions() + TKIVDBGridOptions {dgIndicator});
    // dgIndicator was added just above so that its removal can be seen; the last case has neither
    // it nor dgConfirmDelete.
    grid->SetConfirmDelete(true);
    EXPECT_EQ(grid->DBOptions(),
        (TKIVDBGridOptions {
            dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines, dgConfirmDelete}));
    EXPECT_TRUE(grid->ConfirmDelete());
    // The indicator is put back once more, since switching ConfirmDelete off must drop it too.
    grid->SetDBOptions(grid->DBOptions() + TKIVDBGridOptions {dgIndicator});
    grid->SetConfirmDelete(false);
    EXPECT_FALSE(grid->DBOptions().contains(dgIndicator));
    EXPECT_FALSE(grid->ConfirmDelete());
}

// The same Options again does not apply the first column's width once more.
TEST_F(DBGridClasses, theSameOptionsAgainChangeNothing)
{
    OwnedPtr<TKIVObjGrid> grid(TKIVObjGrid::Create(static_cast<TComponent *>(nullptr)));
    grid->SetFirstColWidth(0);
    // This set is already in the form GridOptions() reads back: both horizontal lines, and no
    // goEditing beside goRowSelect. Passing it a second time is therefore no change.
    const TGridOptions options {goFixedHorzLine, goHorzLine, goRowSelect};
    grid->SetGridOptions(options);
    // dgTitles back by hand: only a real change re-applies FirstColWidth 0, which drops it.
    grid->SetDBOptions(grid->DBOptions() + TKIVDBGridOptions {dgTitles});
    grid->SetGridOptions(options);
    EXPECT_TRUE(grid->DBOptions().contains(dgTitles));
    // goTabs makes the set differ, so the width of 0 is applied again and the titles added by hand
    // go.
    grid->SetGridOptions(options + TGridOptions {goTabs});
    EXPECT_FALSE(grid->DBOptions().contains(dgTitles));
}

TEST_F(DBGridClasses, formTextsReadAndWriteBackTheSame)
{
    OwnedPtr<TForm> stored {TCustomForm::CreateNew<TForm>(nullptr)};
    stored->SetName(u"Stored"_s);
    auto *list = TKIVDBGrid::Create(static_cast<TComponent *>(stored.get()));
    list->SetName(u"List1"_s);
    list->SetParent(stored.get());
    list->SetOptions(list->Options() - TKIVDBGridOptions {dgIndicator, dgEditing});
    list->SetFixedDataVecs(2);
    list->SetHiddenFields(u"PRICE"_s);
    list->SetReadOnlyFields(u"ID"_s);
    list->SetVisibleFields(u"ID;NAME"_s);
    auto *card = TKIVObjGrid::Create(static_cast<TComponent *>(stored.get()));
    card->SetName(u"Card1"_s);
    card->SetParent(stored.get());
    card->SetGridOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
        goColMoving, goEditing});
    card->SetConfirmDelete(true);
    card->SetFirstColWidth(160);
    card->SetSecondColWidth(0);
    // The text is all that survives the next line: the form owns both grids, so list and card must
    // not be used after the reset.
    const QString text = writeFormText(stored.get());
    stored.reset();
    for (const char16_t *present :
        {u"FixedDataVecs = 2", u"HiddenFields = 'PRICE'", u"ReadOnlyFields = 'ID'",
            u"Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, "
            u"goColMoving, goEditing]",
            u"ConfirmDelete = True", u"FirstColWidth = 160"})
        EXPECT_TRUE(text.contains(QString::fromUtf16(present)))
            << QString::fromUtf16(present).toStdString();
    // DBOptions stays out of the text because the card gets that state back from its other
    // properties. The check for dgTitles on the card read back relies on this, with a stored width
    // of 160.
    EXPECT_FALSE(text.contains(u"DBOptions"_s));

    TStringStream input(text);
    TReader reader(&input);
    // With no root passed in, the reader creates the form itself, and the grids are then looked up
    // by the names they were stored under.
    OwnedPtr<TComponent> root(reader.ReadRootComponent(nullptr));
    auto *readList = dynamic_cast<TKIVDBGrid *>(root->FindComponent(u"List1"_s));
    auto *readCard = dynamic_cast<TKIVObjGrid *>(root->FindComponent(u"Card1"_s));
    ASSERT_NE(readList, nullptr);
    ASSERT_NE(readCard, nullptr);
    EXPECT_EQ(readList->FixedDataVecs(), 2);
    EXPECT_EQ(readList->VisibleFields(), u"ID;NAME"_s);
    EXPECT_EQ(readList->HiddenFields(), u"PRICE"_s);
    EXPECT_TRUE(readCard->ConfirmDelete());
    EXPECT_EQ(readCard->FirstColWidth(), 160);
    EXPECT_TRUE(readCard->DBOptions().contains(dgTitles));
    // Writing the read form again catches a stored property that was lost or altered on reading,
    // even one with no check of its own above.
    expectSameFormText(writeFormText(root.get()), text);
}

TEST_F(DBGridClasses, scriptsFindTheThreeClassesRegisteredInOrder)
{
    // SetUp registered the classes before there was a host. They are taken out and registered
    // again with the host in place, so that its log receives the entries.
    UnregisterControlsClasses();
    InitRootEnv();
    auto host = std::make_shared<scripttest::FakeClsRoot>();
    RootEnv()->SetHost(host);
    RegisterControlsClasses();
    const auto at = [&host](const char16_t *name) {
        return host->log.indexOf(u"ClassDescOf "_s + QString::fromUtf16(name));
    };
    // indexOf answers -1 for an entry that is not there. Once the first position is known to be at
    // least 0, the two strict comparisons also prove that the other entries exist.
    EXPECT_GE(at(u"TKIVDBGrid"), 0);
    EXPECT_LT(at(u"TKIVDBGrid"), at(u"TKIVDBRecGrid"));
    EXPECT_LT(at(u"TKIVDBRecGrid"), at(u"TKIVObjGrid"));
    for (const char16_t *name : {u"TKIVDBGrid", u"TKIVDBRecGrid", u"TKIVObjGrid"}) {
        EXPECT_NE(GetClass(QString::fromUtf16(name)), nullptr);
    }
    // The classes go while the host is still attached, then the host and the environment. The last
    // registration restores the state SetUp left, which TearDown expects to undo.
    UnregisterControlsClasses();
    RootEnv()->SetHost(nullptr);
    DoneRootEnv();
    RegisterControlsClasses();
}

} // namespace kiv::dbgrids_test
