#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "platform/core/variant.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/kivaccessdm.h"
#include "shell/kivaccessrules.h"
#include "shell/kivobjdm.h"

namespace kiv::access_db_test {
using namespace Qt::StringLiterals;

// The object window's rights module on the logged-in program, over the demo's access lists.
class DbCompAccess : public shelltest::DemoLoginRun
{
protected:
    // The operations module's object: the tree node `node` in an "ObjDM" of the last root.
    static OwnedPtr<TObjDM> nodeObject(int node)
    {
        TKIVRoot *root = KIVAppIfAny() ? KIVAppIfAny()->LastRoot() : nullptr;
        if (!root)
            return OwnedPtr<TObjDM> {};
        OwnedPtr<TObjDM> objects {TObjDM::Create(root)};
        TDataSet *table = objects->ObjTable();
        SetDataSetListID(table, u"дерево_элемент"_s);
        SetProcParamsOf(table, u":Ident, :FILTER, :TOP, :ID"_s);
        SetParamValue(table, u"Ident"_s, node, ftInteger);
        table->Open();
        return objects;
    }

    std::string rightOf(int node, int user, int type)
    {
        const kivtest::PgResult rows = watcher.query(
            "select granted, denied from access_rights where nodeid = $1 and userid = $2 "
            "and typeid = $3 and formid = 0",
            {std::to_string(node), std::to_string(user), std::to_string(type)});
        return rows.rows.empty() ? "none" : rows.text(0, "granted") + rows.text(0, "denied");
    }
};

// "Петрова" on "Документы": granting "Изменение" is stored (the program saves each post at once
// by default) and seen by another connection; the sources list then names her and the node.
TEST_F(DbCompAccess, aGrantedOperationIsStoredAndItsSourceListed)
{
    std::string stored;
    runLoggedIn([&](TBrowForm *) {
        OwnedPtr<TObjDM> objects = nodeObject(3);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        TDataSet *users = dm->UserTable();
        TDataSet *operations = dm->OperTable();
        TDataSet *sources = dm->OneOperTable();
        ASSERT_NE(users, nullptr);
        ASSERT_NE(operations, nullptr);
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(users->DataSource(), objects->ObjDS);
        EXPECT_EQ(operations->DataSource(), dm->UserDS);
        EXPECT_EQ(sources->DataSource(), dm->OperDS);
        EXPECT_EQ(GetParamValue(operations, u"UID"_s).toInt(), TCompAccessDM::kNoUser);

        users->Open();
        ASSERT_TRUE(users->Locate(u"NAME"_s, u"Петрова"_s, {}));
        operations->Open();
        EXPECT_EQ(operations->RecordCount(), 4);
        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311020, {}));
        EXPECT_EQ(operations->FieldByName(u"NAME"_s)->AsString(), u"Изменение"_s);
        EXPECT_FALSE(operations->FieldByName(u"GRANTED"_s)->AsBoolean());

        EXPECT_TRUE(ToggleAccessRow(operations, u"GRANTED"_s, false, std::nullopt));
        EXPECT_TRUE(operations->FieldByName(u"GRANTED"_s)->AsBoolean());
        EXPECT_FALSE(operations->FieldByName(u"DENIED"_s)->AsBoolean());
        // A click on the name changes nothing.
        EXPECT_FALSE(ToggleAccessRow(operations, u"NAME"_s, false, std::nullopt));
        stored = rightOf(3, 2, -311020);

        sources->Open();
        ASSERT_FALSE(sources->IsEmpty());
        EXPECT_EQ(sources->FieldByName(u"NAME"_s)->AsString(), u"Петрова"_s);
        EXPECT_EQ(sources->FieldByName(u"NODENAME"_s)->AsString(), u"Документы"_s);

        dm.reset();
        objects.reset();
    });
    EXPECT_EQ(stored, "tf");
}

// "Просмотр" of Петрова is granted on the root for the descendants: on "Прошлые годы" it is
// inherited, so a click on "DENIED" there makes an own denial, and a second click removes it.
TEST_F(DbCompAccess, aDenialOverAnInheritedGrantAndBack)
{
    runLoggedIn([&](TBrowForm *) {
        OwnedPtr<TObjDM> objects = nodeObject(5);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        TDataSet *operations = dm->OperTable();
        dm->UserTable()->Open();
        ASSERT_TRUE(dm->UserTable()->Locate(u"UID"_s, 2, {}));
        operations->Open();
        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311010, {}));
        EXPECT_EQ(operations->FieldByName(u"INHERITED"_s)->AsString(), u"Разрешено"_s);
        ASSERT_TRUE(ToggleAccessRow(operations, u"DENIED"_s, false, std::nullopt));
        EXPECT_EQ(rightOf(5, 2, -311010), "ft");
        ASSERT_TRUE(ToggleAccessRow(operations, u"DENIED"_s, false, std::nullopt));
        EXPECT_FALSE(operations->FieldByName(u"DENIED"_s)->AsBoolean());
        EXPECT_EQ(rightOf(5, 2, -311010), "none");
        dm.reset();
        objects.reset();
    });
}

} // namespace kiv::access_db_test
