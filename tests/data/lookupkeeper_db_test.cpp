#include "data/datasets/kivdshelpers.h"
#include "data/datasets/kivlookup.h"
#include "data/demodbfixture.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "platform/db/tfield.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace lookupkeeper_db_test {

class DbLookupKeeper : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        loadDemoLists();
    }
    void TearDown() override { keeper.reset(); }

    OwnedPtr<TKIVLookup> keeper {TKIVLookup::Create(owner.get())};
};

// The documents show their counterparty by name: the keeper's data set of the linked list
// answers that name for each key, the same a second session reads.
TEST_F(DbLookupKeeper, TheCounterpartiesLookupAnswersTheNameOfAKey)
{
    TListDesc *documents = DescLists()->FindList(u"документы"_s);
    ASSERT_NE(documents, nullptr);
    TListDesc *parties = DescLists()->FindList(u"контрагенты"_s);
    ASSERT_NE(parties, nullptr);
    ASSERT_GT(parties->Links()->Count(), 0) << "the documents' link points at the list";
    auto *lookup = static_cast<TKIVLookupZeos *>(keeper->GetLookupDataSet(parties));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->Name(), u"LU_"_s + ObjectToStr(parties));
    // The test's session stands for the login's connection of the alias.
    lookup->SetConnection(conn);
    const QStringList ids
        = seenByOthers(u"select string_agg(id::text, ',' order by id) from counterparties"_s)
              .split(u',');
    ASSERT_GT(ids.size(), 1);
    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(lookup->Lookup(u"ID"_s, id.toInt(), u"NAME"_s).toString(),
            seenByOthers(u"select name from counterparties where id = "_s + id));
    }
    EXPECT_TRUE(lookup->ReadOnly());
    EXPECT_TRUE(lookup->Lookup(u"ID"_s, Null(), u"NAME"_s).isNull());
    EXPECT_TRUE(lookup->Lookup(u"ID"_s, -1, u"NAME"_s).isNull()) << "no such counterparty";
}

} // namespace lookupkeeper_db_test
} // namespace kiv
