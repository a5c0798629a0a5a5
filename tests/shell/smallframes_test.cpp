// The record, parameter, reference and tree frames offscreen, without a server.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivctrls.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "data/forms/tkivdatasource.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/kernel/tcustomform.h"
#include "shell/frames/kivbasedfr.h"
#include "shell/frames/kivparamfr.h"
#include "shell/frames/kivrecgridfr.h"
#include "shell/frames/kivtreefr.h"
#include "shell/modules/kivtreedm.h"
#include "shelltesting.h"

namespace kiv::smallframes_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// A memory data set that follows a master through its published "DataSource", as lists do.
class TDetailDataSet : public TMemDataSet
{
    // The class macro gives the type the registration that `describe` below fills in, so its
    // property can be found by name at run time.
    KIV_CLASS(TDetailDataSet, TMemDataSet)

public:
    // The accessors alone would not be enough: code that knows the data set only by its base class
    // reaches the master by the name registered here.
    static void describe(ClassBuilder<TDetailDataSet> &c)
    {
        c.prop(u"DataSource"_s, &TDetailDataSet::master, &TDetailDataSet::setMaster);
    }
    TDataSource *master() const { return m_master; }
    void setMaster(TDataSource *source) { m_master = source; }

protected:
    using TMemDataSet::TMemDataSet;

private:
    // Not owned. The source set here must outlive its use by this data set, so the test declares
    // the master's objects first and they are destroyed last.
    TDataSource *m_master = nullptr;
};

// The tree data module, recording where it is sent.
class TRecordingTreeDM : public TTreeDM
{
    KIV_CLASS(TRecordingTreeDM, TTreeDM)

public:
    // Notes the key as text instead of moving anywhere; the inherited method is not called, so no
    // data set is needed. A node keyed 7 leaves "7".
    void GotoNode(const Variant &value, bool) override { keys << value.toString(); }
    // Keys in the order of the calls; nothing clears them, so a check sees every move since the
    // module was created.
    QStringList keys;

protected:
    using TTreeDM::TTreeDM;
};

// Adds the control classes and a host form to the root environment that the base fixture sets up.
// Frames created with the form as owner are freed with it, so a test whose local data sources are
// attached to a frame has to free the form itself before its body ends.
class SmallFrames : public ShellTest
{
protected:
    SmallFrames()
    {
        // The classes and the factory are set up before the form, and the destructor undoes this
        // in reverse order.
        RegisterControlsClasses();
        InstallFormRefsFactory();
        form.reset(TForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 480, 240);
    }
    ~SmallFrames() override
    {
        // The form takes its frames along while their classes are still registered; the base
        // destructor tears down the root environment only after this.
        form.reset();
        UninstallFormRefsFactory();
        UnregisterControlsClasses();
    }
    // A data set of one row with that field and value.
    static TMemDataSet *oneRow(TMemDataSet *data, const QString &field, const QString &value)
    {
        // The field has to be defined before `CreateDataSet` builds the columns from the
        // definitions. `Post` ends the insert and leaves the new row current, which is what the
        // frames read. The caller keeps ownership; the returned pointer is the one passed in.
        data->FieldDefs()->Add(field, ftString, 40);
        data->CreateDataSet();
        data->Append();
        data->FieldByName(field)->SetAsString(value);
        data->Post();
        return data;
    }

    OwnedPtr<TForm> form;
};

TEST_F(SmallFrames, theRecordFrameTakesTheMastersCaptionUnlessItsGridTagIsNegative)
{
    OwnedPtr<TMemDataSet> master(TMemDataSet::Create(nullptr));
    oneRow(master.get(), u"CAPTION"_s, u"Договор № 5"_s);
    OwnedPtr<TDataSource> masterSource(TDataSource::Create(nullptr));
    masterSource->SetDataSet(master.get());
    OwnedPtr<TDetailDataSet> detail(TDetailDataSet::Create(nullptr));
    oneRow(detail.get(), u"NAME"_s, u"Строка"_s);
    // The caption is reached in steps: the grid's source leads to the detail set, its "DataSource"
    // to the master's source, and that to the master's current row and its CAPTION.
    detail->setMaster(masterSource.get());
    OwnedPtr<TDataSource> source(TDataSource::Create(nullptr));
    source->SetDataSet(detail.get());

    TRecGridFrame *frame = TRecGridFrame::Create(form.get());
    EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Элемент"_s);
    EXPECT_FALSE(frame->GroupBox->FilterVisible());
    EXPECT_FALSE(frame->GroupBox->RecCountVisible());
    EXPECT_EQ(frame->DBGrid->FirstColWidth(), 160);
    EXPECT_EQ(frame->DBGrid->SecondColWidth(), 0);
    EXPECT_TRUE(frame->DBGrid->ConfirmDelete());
    EXPECT_TRUE(frame->DBGrid->Options().contains(dgEditing));
    frame->DBGrid->SetDataSource(source.get());
    // With tag -1 the call must leave "Элемент" in place although the master has a caption; with
    // tag 0 the same call on the same data gives "Договор № 5".
    frame->DBGrid->SetTag(-1);
    frame->TakeMasterCaption();
    EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Элемент"_s);
    frame->DBGrid->SetTag(0);
    frame->TakeMasterCaption();
    EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Договор № 5"_s);
    // An empty caption leaves the one there.
    master->Edit();
    master->FieldByName(u"CAPTION"_s)->SetAsString(QString());
    master->Post();
    frame->TakeMasterCaption();
    EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Договор № 5"_s);
    // The local sources die when the body ends, before the fixture's form would. Freeing the form
    // here means the grid never outlives the source it points to.
    form.reset();
}

TEST_F(SmallFrames, theRecordFramesGoToItemsOnlyForTheBuiltInUser)
{
    OwnedPtr<TMemDataSet> data(TMemDataSet::Create(nullptr));
    oneRow(data.get(), u"NAME"_s, u"Строка"_s);
    OwnedPtr<TDataSource> source(TDataSource::Create(nullptr));
    source->SetDataSet(data.get());
    TRecGridFrame *frame = TRecGridFrame::Create(form.get());
    frame->DBGrid->SetDataSource(source.get());
    // One frame serves both passes, so the item's visibility has to be worked out anew at each
    // popup, not once at creation.
    for (const bool builtIn : {false, true}) {
        SetLoginFlags({builtIn, builtIn});
        // The handler is called directly, as no menu is opened offscreen.
        frame->GridPopupMenuPopup(frame->GridPopupMenu);
        EXPECT_EQ(frame->GoSetupMI->Visible(), builtIn);
        // No client form reports a script.
        EXPECT_FALSE(frame->GoScriptMI->Visible());
    }
    form.reset();
}

TEST_F(SmallFrames, theParameterViewIsEnabledOnlyForAPrivilegedUser)
{
    for (const bool privileged : {false, true}) {
        SCOPED_TRACE(privileged);
        // The flags are set before the frame is created because its state is checked straight
        // after creation, with no update in between.
        SetLoginFlags({privileged, false});
        TParamFrame *frame = TParamFrame::Create(form.get());
        ASSERT_NE(frame->ViewParamAction, nullptr);
        EXPECT_EQ(frame->ViewParamAction->Enabled(), privileged);
        EXPECT_EQ(frame->ViewParamAction->Caption(), u"Параметры"_s);
        EXPECT_EQ(frame->ViewParamAction->Hint(), u"Параметры по умолчанию"_s);
        EXPECT_EQ(frame->ViewParamAction->Category(), u"*\\Вид"_s);
        EXPECT_EQ(frame->ViewParamAction->ImageIndex(), 349);
        EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Параметры"_s);
        EXPECT_EQ(frame->DBGrid->GetDataSource(), frame->ParamDS);
        EXPECT_EQ(frame->ParamDS->InsertAction(), frame->ParamIA);
        EXPECT_EQ(frame->DBGrid->ReadOnlyFields(), u"*;VSTRING;VINTEGER;VDATE;REF_NAME"_s);
        // Each pass gets a fresh frame; the form stays for the next one.
        frame->Free();
    }
    // Without a host form the action keeps its own state.
    SetLoginFlags({false, false});
    // The flags are the same as in the first pass, where the action was disabled, so only the
    // absent owner makes the difference.
    OwnedPtr<TParamFrame> alone(TParamFrame::Create(nullptr));
    EXPECT_TRUE(alone->ViewParamAction->Enabled());
}

TEST_F(SmallFrames, theReferenceFramesItemsAndTheirStartingState)
{
    TBasedFrame *frame = TBasedFrame::Create(form.get());
    EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Ссылки"_s);
    EXPECT_TRUE(frame->DBGrid->ReadOnly());
    EXPECT_EQ(frame->DBGrid->GetDataSource(), frame->BasedDS);
    EXPECT_EQ(frame->ViewRefsAction->Caption(), u"Ссылки"_s);
    EXPECT_EQ(frame->ViewRefsAction->Hint(), u"Отобразить ссылки"_s);
    EXPECT_EQ(frame->ViewRefsAction->ImageIndex(), 545);
    EXPECT_TRUE(frame->ViewRefsAction->AutoCheck());
    TMenuItem *items = frame->DBGridPopupMenu->Items();
    QStringList leading;
    // Reading by index pins the order too: separators at 2 and 5, and "Отменить" directly after
    // the six.
    for (int i = 0; i < 6; ++i)
        leading << items->Items(i)->Caption();
    EXPECT_EQ(leading,
        (QStringList {u"Открыть"_s, u"Открыть папку"_s, u"-"_s, u"Открыть в новом окне"_s,
            u"Открыть папку в новом окне"_s, u"-"_s}));
    EXPECT_EQ(items->Items(6)->Caption(), u"Отменить"_s);
    // Nothing to open before the list is.
    for (TMenuItem *item : {frame->OpenItemMi, frame->OpenParentItemMi, frame->OpenItemWinMi,
             frame->OpenParentItemWinMi})
        EXPECT_FALSE(item->Enabled()) << item->Caption().toStdString();
}

// Calls the tree's change handler by hand with three kinds of source: one without a tree module,
// the module's own, and none.
TEST_F(SmallFrames, theTreeFrameDrivesTheTreeModuleBehindItsDataSourceOnly)
{
    OwnedPtr<TRecordingTreeDM> module(TRecordingTreeDM::Create(nullptr));
    ASSERT_NE(module->ObjDS, nullptr);
    TTreeFrame *frame = TTreeFrame::Create(form.get());
    ASSERT_NE(frame->DBTreeView, nullptr);
    TTreeNode *root = frame->DBTreeView->Items()->AddChild(nullptr, u"Корень"_s);
    TTreeNode *child = frame->DBTreeView->Items()->AddChild(root, u"Ветка"_s);
    auto *rootNode = dynamic_cast<TDBTreeNode *>(root);
    // `AddChild` returns the general node type; the key can be set only on the database node, so
    // the cast also checks which class the view creates.
    auto *childNode = dynamic_cast<TDBTreeNode *>(child);
    ASSERT_TRUE(rootNode && childNode);
    rootNode->SetNodeObject(TDBNodeObject::Create(Variant(-1)));
    childNode->SetNodeObject(TDBNodeObject::Create(Variant(7)));

    // No tree module behind the data source: nothing happens.
    OwnedPtr<TDataSource> plain(TDataSource::Create(nullptr));
    frame->DBTreeView->SetDataSource(plain.get());
    frame->DBTreeViewChange(frame->DBTreeView, root);
    EXPECT_EQ(frame->TreeDM(), nullptr);
    EXPECT_FALSE(root->Expanded());
    EXPECT_TRUE(module->keys.isEmpty());

    frame->DBTreeView->SetDataSource(module->ObjDS);
    frame->DBTreeViewChange(frame->DBTreeView, root);
    EXPECT_EQ(frame->TreeDM(), module.get());
    EXPECT_TRUE(root->Expanded()) << "a root node opens";
    frame->DBTreeViewChange(frame->DBTreeView, child);
    // Both selections arrive, the root's -1 included: opening a root does not replace going to it.
    EXPECT_EQ(module->keys, (QStringList {u"-1"_s, u"7"_s}));
    // The module goes: the frame forgets it.
    frame->DBTreeView->SetDataSource(nullptr);
    // The view was detached first, because its source belongs to the module and goes with it.
    module.reset();
    EXPECT_EQ(frame->TreeDM(), nullptr);
    // Nothing is compared after this call; it has to return without reaching for the freed module.
    frame->DBTreeViewChange(frame->DBTreeView, child);
    form.reset();
}

} // namespace kiv::smallframes_test
