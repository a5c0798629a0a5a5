/*
 * Checks the data set factory that InstallDataSetFactory puts into the root environment. A call
 * names a kind, an optional list component and an owner; a plain request gets a new data set of
 * the data layer's class, while a list component gets the shared one held by the lookup keeper.
 * The root environment, the list registry, the keeper and the application server mode are global
 * to the process, so the fixture sets up and takes down this state around each test.
 */
#include "data/connections/appservermode.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/kivlookup.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "shell/setup/tdatasetfactory.h"

#include <gtest/gtest.h>

namespace kiv::datasetfactory_test {
using namespace Qt::StringLiterals;

class DataSetFactory : public ::testing::Test
{
protected:
    DataSetFactory() { InitRootEnv(); }
    ~DataSetFactory() override
    {
        // The data sets under the owner go first, while the rest still stands. The keeper exists
        // only after a test has needed it, hence the null check, and it is freed before the
        // registry that may own it. The root environment goes last.
        owner.reset();
        if (TKIVLookup *keeper = LookupKeeper())
            keeper->Free();
        DoneDescLists();
        ResetAppServerMode();
        DoneRootEnv();
    }

    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(DataSetFactory, makesTheDataLayersClassOfEachKindWithTheOwner)
{
    InstallDataSetFactory();
    IrDataSets *factory = RootEnv()->service<IrDataSets>();
    ASSERT_NE(factory, nullptr);
    int made = 0;
    for (TDataSetKind kind :
        {dskTable, dskLocation, dskList, dskQLocation, dskSelectProc, dskSPList}) {
        SCOPED_TRACE(int(kind));
        // A kind may have no class; the factory must then answer null, and the owner gains no
        // component.
        const ClassInfo *cls = DataSetClassOf(kind);
        TDataSet *dataSet = factory->CreateDataSet(kind, nullptr, owner.get());
        if (!cls) {
            EXPECT_EQ(dataSet, nullptr);
            continue;
        }
        ++made;
        ASSERT_NE(dataSet, nullptr);
        EXPECT_EQ(dataSet->ClassType(), cls);
        EXPECT_EQ(dataSet->Owner(), owner.get());
    }
    // Without this lower bound the test would also pass if no kind had a class at all.
    EXPECT_GE(made, 4) << "tables, locations, queries and select procedures at least";
    // Each data set made is registered with the owner once, and nothing else is added to it.
    EXPECT_EQ(owner->ComponentCount(), made);
}

TEST_F(DataSetFactory, nothingInAnApplicationServerMode)
{
    InstallDataSetFactory();
    IrDataSets *factory = RootEnv()->service<IrDataSets>();
    // The second argument is not null here but is no list's component either, so the call is
    // treated as a plain request.
    EXPECT_NE(factory->CreateDataSet(dskQLocation, owner.get(), owner.get()), nullptr)
        << "another object as the second argument is no list";
    // The mode is set after the factory was installed and fetched, so the check shows that the
    // same factory looks at it on later calls.
    SetAppServerMode(u"APPSERVER=Server"_s);
    for (TDataSetKind kind : {dskTable, dskQLocation, dskSelectProc})
        EXPECT_EQ(factory->CreateDataSet(kind, nullptr, owner.get()), nullptr) << int(kind);
}

// A list component asks for the lookup keeper's data set of its list; the keeper is made on
// first need, owned by the list registry while there is no main form.
TEST_F(DataSetFactory, aListComponentGetsTheLookupKeepersDataSet)
{
    InstallDataSetFactory();
    IrDataSets *factory = RootEnv()->service<IrDataSets>();
    // Installing the factory alone makes no keeper; the first request for a list's data set does.
    ASSERT_EQ(LookupKeeper(), nullptr);
    TListDesc *units = DescLists()->AddListDesc(u"units"_s);
    units->SetupFromSpec(u"units"_s, {}, {}, {}, {});
    TDataSet *lookup = factory->CreateDataSet(dskSPList, units->ItemComponent(), owner.get());
    ASSERT_NE(LookupKeeper(), nullptr);
    EXPECT_EQ(LookupKeeper()->Owner(), DescLists());
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->ClassType(), TKIVLookupZeos::classInfo());
    // The keeper owns the data set, not the owner passed in the call, because other callers get
    // the same one.
    EXPECT_EQ(lookup->Owner(), LookupKeeper());
    EXPECT_EQ(lookup->Name(), u"LU_"_s + ObjectToStr(units));
    EXPECT_EQ(GetDataSetListID(lookup), u"units"_s);
    // A second request for the same list answers the same object.
    EXPECT_EQ(factory->CreateDataSet(dskSPList, units->ItemComponent(), owner.get()), lookup);
    SetAppServerMode(u"APPSERVER=Server"_s);
    // A new list is used because the first one already has its data set; this request would have
    // to make one, and in this mode it gets null.
    TListDesc *stores = DescLists()->AddListDesc(u"stores"_s);
    EXPECT_EQ(factory->CreateDataSet(dskSPList, stores->ItemComponent(), owner.get()), nullptr);
}

TEST_F(DataSetFactory, theKeeperBelongsToTheMainFormWhenThereIsOne)
{
    InstallDataSetFactory();
    TForm *main = nullptr;
    // CreateForm makes the first form the main one. If the application already has a main form,
    // the local pointer stays null and the holder frees nothing.
    if (!Application()->MainForm())
        Application()->CreateForm(main);
    // Frees the form at the end of the test body, before the fixture's destructor takes down the
    // registry and the root environment.
    OwnedPtr<TCustomForm> holder(main);
    ASSERT_NE(Application()->MainForm(), nullptr);
    TListDesc *units = DescLists()->AddListDesc(u"units"_s);
    TDataSet *lookup = RootEnv()->service<IrDataSets>()->CreateDataSet(
        dskSPList, units->ItemComponent(), owner.get());
    ASSERT_NE(lookup, nullptr);
    ASSERT_NE(LookupKeeper(), nullptr);
    EXPECT_EQ(LookupKeeper()->Owner(), Application()->MainForm());
    EXPECT_EQ(lookup->Owner(), LookupKeeper());
}

// The program's factory makes a link list's lookup data set as a procedure list owned by the
// list's component, which the link list binds to the list and its call's parameter text.
TEST_F(DataSetFactory, aLinkListsLookupDataSetIsAProcedureListOfThatList)
{
    InstallDataSetFactory();
    TListDesc *units = DescLists()->AddListDesc(u"units"_s);
    // The text before the space becomes the list's id and the rest its parameter text, so this
    // gives "units" and ":FILTER, :ORDER".
    units->SetupFromSpec(u"units :FILTER, :ORDER"_s, {}, {}, {}, {});
    TDataSet *lookup = units->Links()->GetLookupDataSet();
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->ClassType(), DataSetClassOf(dskSPList));
    // Owned by the list's own component and not by the lookup keeper, unlike a data set requested
    // for that component.
    EXPECT_EQ(lookup->Owner(), units->ItemComponent());
    EXPECT_EQ(GetDataSetListID(lookup), u"units"_s);
    EXPECT_EQ(GetSelectProcParams(lookup), u":FILTER, :ORDER"_s);
}

// A factory that stands in the slot before the start-up.
class TOtherFactory : public TInterfacedObject, public IrDataSets
{
    KIV_CLASS(TOtherFactory, TInterfacedObject)

public:
    // Declares the interface to the class system, so that the object can be installed as the
    // service.
    static void describe(ClassBuilder<TOtherFactory> &c) { c.implements<IrDataSets>(); }
    // Makes nothing, because the test compares only which factory stands in the slot.
    TDataSet *CreateDataSet(TDataSetKind, TObject *, TComponent *) override { return nullptr; }

protected:
    TOtherFactory() = default;
};

TEST_F(DataSetFactory, theStartUpKeepsAFactoryAlreadyInstalled)
{
    // The local pointer keeps the factory alive to the end of the test, so the address compared
    // below stays valid.
    const std::shared_ptr<IrDataSets> other = MakeShared<TOtherFactory>();
    RootEnv()->setService<IrDataSets>(other);
    InstallDataSetFactory();
    // Compares addresses: the installation must leave the occupied slot as it was.
    EXPECT_EQ(RootEnv()->service<IrDataSets>(), other.get());
}

} // namespace kiv::datasetfactory_test
