/*
 * Runs the script's data set operations against the demo database and compares the results with
 * what the server reports through seenByOthers. A scan walks the rows of the list and runs its
 * child operations for each, and these pass values through a shared argument stack; single
 * operations such as insert-copy and post act on the current record. The fixture puts a recording
 * transaction service into the root environment before the list is opened.
 */
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "data/trnfakes.h"
#include "platform/db/tfield.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/forms/tyds.h"
#include "script/operations/tyarith.h"
#include "script/operations/tydsscan.h"
#include "script/operations/tyfield.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace dsactions;
namespace tyscan_db_test {

// The operation classes over the demo's counterparties, a procedure list made as the forms make
// it, with a recording transaction service.
class DbTYScan : public datatest::DemoAliasTest
{
protected:
    // The base set-up goes first, because the lines after it already use the root environment and
    // the demo database.
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        RootEnv()->setService<IrTrnCtrl>(actions);
        loadDemoLists();
        parties = openProcList(u"Parties"_s, u"контрагенты"_s);
    }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
    TKIVZeosSPList *parties = nullptr;
};

TEST_F(DbTYScan, AForwardScanAddsUpAFieldAsTheServerDoes)
{
    tyDSForward *scan = tyDSForward::Create(owner.get());
    scan->SetDataSet(parties);
    scan->SetControlsDisabled(true);
    tyFieldAsFloat *read = tyFieldAsFloat::Create(scan);
    read->SetDataSet(parties);
    read->SetFieldName(u"CREDIT"_s);
    // Children run in the order they are created. For each row the reader pushes CREDIT on the sum
    // and this operation folds the two into one, so a stack of [sum] becomes [sum, credit] and
    // then [sum + credit].
    tyAdd::Create(scan);
    const OwnedPtr<TYA> args(TYA::Create(nullptr));
    // The starting sum. Without it the first addition would have only one operand.
    args->Add(tyrFloat::Create(0));

    ASSERT_EQ(scan->Execute(args.get()), 0);
    ASSERT_EQ(args->Count(), 1);
    const double server
        = seenByOthers(u"select sum(credit)::text from counterparties"_s).toDouble();
    EXPECT_GT(server, 0);
    // Half a hundredth of tolerance absorbs the rounding of a sum built up in doubles.
    EXPECT_NEAR(args->Top()->AsFloat(), server, 0.005);
    EXPECT_TRUE(parties->Eof());
    // The scan switched the controls off for its run and has to switch them on again.
    EXPECT_FALSE(parties->ControlsDisabled());

    // Backwards over the same rows the sum is the same.
    tyDSBackward *back = tyDSBackward::Create(owner.get());
    back->SetDataSet(parties);
    tyFieldAsFloat *again = tyFieldAsFloat::Create(back);
    again->SetField(parties->FieldByName(u"CREDIT"_s));
    tyAdd::Create(back);
    // The stack still holds the forward sum; left there, the backward scan would end at twice the
    // server's figure.
    args->ReplaceTop(tyrFloat::Create(0));
    ASSERT_EQ(back->Execute(args.get()), 0);
    EXPECT_NEAR(args->Top()->AsFloat(), server, 0.005);
    EXPECT_TRUE(parties->Bof());
}

TEST_F(DbTYScan, AnInsertCopyMakesANewRowThroughTheListControl)
{
    const int before = seenByOthers(u"select count(*) from counterparties"_s).toInt();
    ASSERT_TRUE(parties->Locate(u"ID"_s, 30, {}));
    const int rows = parties->RecordCount();
    const QString town = parties->FieldByName(u"TOWN"_s)->AsString();
    // An empty town would make the later comparison pass without anything having been copied.
    ASSERT_FALSE(town.isEmpty());
    tyDS *copy = tyDS::Create(owner.get());
    copy->SetAction(nbInsertCopy);
    copy->SetDataSet(parties);
    const OwnedPtr<TYA> args(TYA::Create(nullptr));
    ASSERT_EQ(copy->Execute(args.get()), 0);
    ASSERT_EQ(parties->State(), dsInsert);
    // The list control filled the new record from the copied one.
    EXPECT_EQ(parties->FieldByName(u"TOWN"_s)->AsString(), town);
    parties->FieldByName(u"NAME"_s)->SetAsString(u"ООО «Копия»"_s);
    // A key the list control has already filled in is kept; the fixed number is used only when it
    // is still null.
    if (parties->FieldByName(u"ID"_s)->IsNull())
        parties->FieldByName(u"ID"_s)->SetAsInteger(9001);

    tyDS *post = tyDS::Create(owner.get());
    post->SetAction(nbPost);
    post->SetDataSet(parties);
    ASSERT_EQ(post->Execute(args.get()), 0);
    EXPECT_EQ(parties->State(), dsBrowse);
    EXPECT_EQ(parties->RecordCount(), rows + 1);
    // The new row is counted through seenByOthers after the commit, so the check covers the stored
    // data and not just the list's own records.
    program->CommitAll();
    EXPECT_EQ(seenByOthers(u"select count(*) from counterparties"_s).toInt(), before + 1);
    EXPECT_EQ(
        seenByOthers(u"select count(*) from counterparties where name = 'ООО «Копия»'"_s), u"1"_s);
}

} // namespace tyscan_db_test
} // namespace kiv
