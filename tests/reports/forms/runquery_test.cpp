#include "data/connections/appservermode.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/kivdshelpers.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "platform/classes/tcomponent.h"
#include "platform/db/tdataset.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornmain.h"
#include "shell/setup/tdatasetfactory.h"

#include <gtest/gtest.h>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

// The run's data sets come from the program's factory, of the data layer's classes.
class RunQuery : public ::testing::Test
{
protected:
    RunQuery() { InitRootEnv(); }
    ~RunQuery() override
    {
        run.reset();
        owner.reset();
        DoneDescLists();
        ResetAppServerMode();
        DoneRootEnv();
    }

    std::unique_ptr<TRF> run = std::make_unique<TRF>();
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

} // namespace

TEST_F(RunQuery, QueriesAreBoundToTheSystemsListAndOwnedByTheRun)
{
    InstallDataSetFactory();
    struct Case
    {
        TDataSetKind kind;
        TDataSet *(*make)(TRF *);
    };
    const Case cases[] = {
        {dskQLocation, [](TRF *rf) { return NewQuery(rf); }},
        {dskLocation, [](TRF *rf) { return NewProcQuery(rf, "goods"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        run->DataSetOwner = owner.get();
        TDataSet *dataSet = c.make(run.get());
        ASSERT_NE(dataSet, nullptr);
        EXPECT_EQ(dataSet->ClassType(), DataSetClassOf(c.kind));
        EXPECT_EQ(dataSet->Owner(), owner.get());
        EXPECT_EQ(GetDataSetListID(dataSet), u"KIV"_s);
        EXPECT_FALSE(dataSet->AutoCalcFields());
        EXPECT_FALSE(dataSet->Active());
    }
    EXPECT_EQ(owner->ComponentCount(), 2);

    // Without a factory the data key fails with the data layer's error, which ends the run.
    DoneRootEnv();
    InitRootEnv();
    EXPECT_THROW(NewQuery(run.get()), EDatabaseError);
}

TEST_F(RunQuery, ARunObjectOwnsItsDataSetsAndReadsTheTimeout)
{
    // The launcher clears the owner of its run; a run object made alone owns its data sets.
    EXPECT_NE(run->DataSetOwner, nullptr);
    EXPECT_EQ(run->SQLTimeout, 300);
    EXPECT_EQ(ReportSQLTimeout(), 300);
}
