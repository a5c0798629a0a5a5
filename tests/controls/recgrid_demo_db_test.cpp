// The record grid over the demo's list of the lists' statements: the hint over a ":N" reference
// describes the parameter from the demo's descriptions through the program's own hook.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbrecgrid.h"
#include "data/datasets/kivdbparams.h"
#include "data/demodbfixture.h"
#include "data/forms/tkivdatasource.h"
#include "dbgrid_testing.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kiv::recgrid_demo_db_test {
using namespace Qt::StringLiterals;

class TStatementsCard : public TKIVDBRecordGrid
{
    KIV_CLASS(TStatementsCard, TKIVDBRecordGrid)

protected:
    using TKIVDBRecordGrid::TKIVDBRecordGrid;
};

class DbRecordGridDemo : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterControlsClasses();
        TKIVDBRecordGrid::ClearParamHintCache();
        SetParamDescriptionHook(&GetParamDescription);
        loadDemoLists();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        statements = openProcList(u"Statements"_s, u"фп_списки"_s);
        source = TKIVDataSource::Create(owner.get());
        source->SetDataSet(statements);
        grid = TStatementsCard::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetParent(form.get());
        grid->SetFirstColWidth(140);
        grid->SetSecondColWidth(0);
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        SetParamDescriptionHook(nullptr);
        TKIVDBRecordGrid::ClearParamHintCache();
        form.reset();
        UnregisterControlsClasses();
    }
    void goTo(const QString &rootId)
    {
        ASSERT_TRUE(statements->Locate(u"ROOTID"_s, rootId, {}));
        QCoreApplication::processEvents();
    }
    int vectorOf(const QString &field) const
    {
        for (int i = 0; i < grid->VectorCount(); ++i)
            if (dbgrid_testing::dbVector(grid, i)->FieldName().compare(field, Qt::CaseInsensitive)
                == 0)
                return i;
        return -1;
    }
    // The hint over the character at the index of the field's text in the card.
    QString hintOver(const QString &field, int index)
    {
        const QString text = statements->FieldByName(field)->AsString();
        int col = 0;
        int row = 0;
        grid->MapToColRow(grid->VecToLine(vectorOf(field)), grid->RecToLine(0), col, row);
        const TRect cell = grid->CellRect(col, row);
        const QFontMetrics metrics(grid->Font()->toQFont());
        return grid->GetHintAt(cell.Left + metrics.horizontalAdvance(text.left(index)) + 1,
            (cell.Top + cell.Bottom) / 2);
    }
    // The descriptions' list opened since the lines were last cleared (each opening logs its
    // text before and once more with its duration).
    static qsizetype descriptionReads()
    {
        const QStringList opened = datatest::debugLines().filter(
            QRegularExpression(u"^before .*DoBeforeOpen: .*поле_по_тэгу"_s));
        return opened.size() - opened.filter(u"( duration = "_s).size();
    }

    OwnedPtr<TForm> form;
    TKIVZeosSPList *statements = nullptr;
    TKIVDataSource *source = nullptr;
    TStatementsCard *grid = nullptr;
};

TEST_F(DbRecordGridDemo, TheHintOverATaggedReferenceDescribesItsParameter)
{
    goTo(u"документы"_s);
    const QString text = statements->FieldByName(u"DELETESQL"_s)->AsString();
    ASSERT_EQ(text, u"EXEC документы_уд :-1, :OLD_ROWVER"_s);
    const int minusOne = int(text.indexOf(u"-1"_s));
    datatest::debugLines().clear();
    EXPECT_EQ(hintOver(u"DELETESQL"_s, minusOne), u":-1   ID, параметр № -1 - p_old_id"_s);
    EXPECT_EQ(descriptionReads(), 1);
    // The colon of the same reference: the cache answers, the server is not asked again.
    EXPECT_EQ(hintOver(u"DELETESQL"_s, minusOne - 1), u":-1   ID, параметр № -1 - p_old_id"_s);
    EXPECT_EQ(descriptionReads(), 1);
}

TEST_F(DbRecordGridDemo, ANamedReferenceAsksForNoDescription)
{
    goTo(u"контрагенты"_s);
    const QString text = statements->FieldByName(u"DELETESQL"_s)->AsString();
    ASSERT_EQ(text, u"EXEC контрагенты_уд :OLD_ID, :OLD_ROWVER"_s);
    datatest::debugLines().clear();
    EXPECT_FALSE(hintOver(u"DELETESQL"_s, int(text.indexOf(u"OLD"_s))).contains(u"параметр"_s));
    EXPECT_EQ(descriptionReads(), 0);
}

} // namespace kiv::recgrid_demo_db_test
