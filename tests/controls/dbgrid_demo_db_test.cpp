// The data-aware grid over a real list of the demo database, shown offscreen.
#include "controls/controlsstartup.h"
#include "controls/kivdbgrid.h"
#include "controls/ttexttitle.h"
#include "data/demodbfixture.h"
#include "data/forms/tkivdatasource.h"
#include "data/trnfakes.h"
#include "dbgrid_testing.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace kiv::dbgrid_demo_db_test {
using namespace Qt::StringLiterals;

using dbgrid_testing::TListLikeDBGrid;

// "контрагенты" of a private copy of the demo database in a grid of 800 × 400.
class DbDBGridDemo : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterControlsClasses();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        actions->manualSave = false;
        RootEnv()->setService<IrTrnCtrl>(actions);
        loadDemoLists();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        grid = TListLikeDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetDefaultRowHeight(20);
        grid->SetScrollBars(ssNone);
        grid->SetParent(form.get());
        form->Show();
    }
    void TearDown() override
    {
        form.reset();
        UnregisterControlsClasses();
    }
    void bind(const QString &name, const QString &listID)
    {
        list = openProcList(name, listID);
        source = TKIVDataSource::Create(owner.get());
        source->SetDataSet(list);
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    QStringList captions() const
    {
        QStringList names;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            names << grid->Vectors()->Items(i)->Title()->Caption();
        return names;
    }
    int vectorOf(const QString &fieldName) const
    {
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (grid->Vectors()->Items(i)->GetName().compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    TKIVDBVector *vector(int i) const { return dbgrid_testing::dbVector(grid, i); }
    QImage render() const { return dbgrid_testing::renderGrid(grid); }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
    OwnedPtr<TForm> form;
    TListLikeDBGrid *grid = nullptr;
    TKIVZeosSPList *list = nullptr;
    TKIVDataSource *source = nullptr;
};

TEST_F(DbDBGridDemo, TheCounterpartiesShowTheirVisibleFieldsWithTheirCaptions)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    ASSERT_EQ(list->RecordCount(), 30);
    const QStringList shown = captions();
    const int name = vectorOf(u"NAME"_s);
    ASSERT_GE(name, 0) << shown.join(u'|').toStdString();
    EXPECT_EQ(vector(name)->Title()->Caption(), u"Наименование"_s);
    // Each vector in the order of the data set's visible fields, none for an invisible one.
    QStringList expected;
    for (TField *field : *list->Fields())
        if (field->Visible())
            expected << field->DisplayLabel();
    EXPECT_EQ(shown, expected);
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        EXPECT_TRUE(vector(i)->GetField()->Visible()) << i;
    // The vector's width is its painted column's.
    EXPECT_EQ(grid->Vectors()->Items(name)->Width(), 120);
    EXPECT_EQ(grid->ColWidths(grid->VecToLine(name)), 120);

    // As many buffered records as whole lines are visible, the indicator on the current one.
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    const int lineHeight = grid->DefaultRowHeight() + grid->GridLineWidth();
    const int visible = (viewport->height() - lineHeight) / lineHeight;
    EXPECT_EQ(grid->DataLink()->BufferCount(), visible);
    EXPECT_EQ(grid->GetCurrentRecord(), 0);
    EXPECT_EQ(grid->GetIndicatorKind(), 2);
    EXPECT_EQ(vector(name)->GetDisplayText(), list->FieldByName(u"NAME"_s)->AsString());

    // The thirtieth record on the last line after Last.
    list->Last();
    EXPECT_EQ(grid->GetCurrentRecord(), visible - 1);
    grid->DataLink()->SetActiveRecord(grid->GetCurrentRecord());
    EXPECT_EQ(list->RecNo(), 30);

    list->First();
    list->MoveBy(2);
    QCoreApplication::processEvents();
    const QImage image = render();
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/dbgrid-demo.png"_s));
    EXPECT_NE(image.pixelColor(200, 50), QColor(Qt::magenta));
}

TEST_F(DbDBGridDemo, ANameTypedIntoARowIsPostedByAMoveThroughTheListsStatement)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    const int name = vectorOf(u"NAME"_s);
    ASSERT_GE(name, 0);
    list->MoveBy(3);
    const int id = list->FieldByName(u"ID"_s)->AsInteger();
    grid->SetCurrentVecPos(name);
    ASSERT_TRUE(grid->CanEditCurrent());
    grid->StoreEditText(u"ООО «Из таблицы»"_s);
    list->Next();
    EXPECT_EQ(list->State(), dsBrowse);
    EXPECT_EQ(seenByOthers(u"select name from counterparties where id = %1"_s.arg(id)),
        u"ООО «Из таблицы»"_s);
}

TEST_F(DbDBGridDemo, TheDocumentsShowTheLookedUpCounterpartyByName)
{
    bind(u"Docs"_s, u"документы"_s);
    ASSERT_GT(list->RecordCount(), 0);
    int looked = -1;
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        if (TField *field = vector(i)->GetField(); field && field->Lookup()
            && field->KeyFields().compare(u"CONTRID"_s, Qt::CaseInsensitive) == 0)
            looked = i;
    ASSERT_GE(looked, 0) << captions().join(u'|').toStdString();
    const QString shown = vector(looked)->GetDisplayText();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, list->FieldByName(u"CONTRID"_s)->AsString());
    EXPECT_EQ(shown,
        seenByOthers(u"select name from counterparties where id = %1"_s.arg(
            list->FieldByName(u"CONTRID"_s)->AsInteger())));
}

} // namespace kiv::dbgrid_demo_db_test
