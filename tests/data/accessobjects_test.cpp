/*
 * Tests how access records decide whether a control may be used, and how such records are read
 * from a data set. The fixture fills a registry with five records and installs a hook that
 * supplies the form and the context text for a control, which the registry needs to find matching
 * records. Questions are then asked by control, by context and by plain text; where no record
 * matches, the answer is that access is allowed. The loading tests build an in-memory table, read
 * it into the same registry and ask again.
 */
#include "data/services/tkivaccessobjects.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Stands in for a client form: its ID 10 is the form ID of all records in the fixture.
class TProbeForm : public TComponent, public IXKIVClientForm
{
    KIV_CLASS(TProbeForm, TComponent)

public:
    static void describe(ClassBuilder<TProbeForm> &c) { c.implements<IXKIVClientForm>(); }
    int GetFormID() override { return 10; }
    int GetCurrentObjectID() override { return 0; }
    void GetCurrentListName(QString &) override { }

protected:
    using TComponent::TComponent;
};

// Stands in for a control with access rights. Its access kind is the control code that the records
// without a parent carry.
class TProbeButton : public TComponent, public IAccessControl
{
    KIV_CLASS(TProbeButton, TComponent)

public:
    static void describe(ClassBuilder<TProbeButton> &c) { c.implements<IAccessControl>(); }
    void ApplyAccessRights() override { }
    int GetAccessKind() override { return -300490; }

protected:
    using TComponent::TComponent;
};

// The kind used by the fixture's records, except the context record, which has kind 0.
constexpr int kView = -9997521;

// Records: a context "Закладки" (1) with "Архив" (2) below it and "Удалить" (3) below that;
// an unrelated record (4); a record with an empty text (5).
class AccessObjects : public testing::Test
{
protected:
    // The order of the calls matters: RecordAt counts from 0 in order of adding, so the record
    // with ID 4 is RecordAt(3). The values are form ID, kind, allowed, ID, parent ID, control code
    // and text.
    void SetUp() override
    {
        add({10, 0, true, 1, 0, -300490, u"Закладки"_s});
        add({10, kView, true, 2, 1, 0, u"Архив"_s});
        add({10, kView, false, 3, 2, 0, u"Удалить"_s});
        add({10, kView, false, 4, 0, -300490, u"Печать"_s});
        add({10, kView, false, 5, 0, -300490, QString()});
        // Both functions read the fixture's members when they are called, so a test can change the
        // context after SetUp and the next question sees it.
        SetAccessControlHook({[this](TComponent *) -> TComponent * { return form.get(); },
            [this](TComponent *) { return context; }});
    }
    // The hook is global and its functions hold a pointer to this fixture; left installed, it
    // would reach into a destroyed object in a later test.
    void TearDown() override { SetAccessControlHook({}); }

    void add(TKIVAccessObject record)
    {
        registry->AddRecord(std::make_unique<TKIVAccessObject>(std::move(record)));
    }

    OwnedPtr<TKIVAccessObjects> registry {TKIVAccessObjects::Create()};
    OwnedPtr<TProbeForm> form {TProbeForm::Create(nullptr)};
    // Owned by the form and not freed here. It must stay declared after the form, because members
    // are initialised in the order of their declaration.
    TProbeButton *button = TProbeButton::Create(form.get());
    QString context = u"Закладки"_s;
};

TEST_F(AccessObjects, RecordsMatchByTextPrefixFormControlAndKind)
{
    EXPECT_EQ(FormIDOf(form.get()), 10);
    EXPECT_EQ(ControlCodeOf(button), -300490);
    EXPECT_EQ(ControlCodeOf(form.get()), 0);
    // The record's text has to be a prefix of the text asked for: the record "Печать" answers for
    // "Печать документа".
    EXPECT_EQ(registry->FindRecord(button, u"Печать документа"_s, kView), registry->RecordAt(3));
    EXPECT_FALSE(registry->IsAllowed(button, u"Печать"_s, kView));
    // With kind 0 the denying record no longer fits, and without a fitting record access is
    // allowed.
    EXPECT_TRUE(registry->IsAllowed(button, u"Печать"_s, 0));
    EXPECT_TRUE(registry->IsAllowed(button, u"Прочее"_s, kView));
    EXPECT_EQ(
        registry->FindChild(registry->RecordAt(0), u"Архив 2020"_s, kView), registry->RecordAt(1));
    // A record "Печать" exists, but its parent ID is 0, so it is no child of the record with ID 1.
    EXPECT_EQ(registry->FindChild(registry->RecordAt(0), u"Печать"_s, kView), nullptr);
}

TEST_F(AccessObjects, ContextCountsRecordsTwoLevelsBelowIt)
{
    // The upper record comes first. The chain goes from ID 3 to its parent 2 and on to parent 1;
    // the reversed question below is false.
    EXPECT_TRUE(registry->IsBelow(registry->RecordAt(0), registry->RecordAt(2)));
    EXPECT_FALSE(registry->IsBelow(registry->RecordAt(2), registry->RecordAt(0)));
    // The denying record lies two levels below the context "Закладки". Its control code is 0 while
    // the button's is -300490, and it still counts.
    EXPECT_FALSE(registry->IsAllowedInContext(button, u"Удалить"_s, kView));
    EXPECT_TRUE(registry->IsAllowedInContext(button, u"Архив"_s, kView));
    EXPECT_FALSE(registry->IsAllowedByText(u"Закладки"_s, u"Удалить"_s, -300490, kView));
    // "Печать" is denied at the top level but does not lie below this context, so the denial has
    // no effect here.
    EXPECT_TRUE(registry->IsAllowedByText(u"Закладки"_s, u"Печать"_s, -300490, kView));
    EXPECT_TRUE(registry->IsAllowedByText({}, u"Удалить"_s, -300490, kView));
    // The hook returns this text, so clearing it leaves the control without a context, and the
    // denial found above no longer applies.
    context.clear();
    EXPECT_TRUE(registry->IsAllowedInContext(button, u"Удалить"_s, kView));
}

TEST_F(AccessObjects, EmptyTextsEmptyRegistryAndControlsWithoutFormAreAllowed)
{
    // The fixture does hold a denying record with an empty text. Taken as a prefix it would fit
    // every text, so it must never match.
    EXPECT_EQ(registry->FindRecord(button, QString(), kView), nullptr);
    EXPECT_TRUE(registry->IsAllowed(button, QString(), kView));

    // Without a hook no form can be found for the button, so even the denying records of the
    // fixture stay without effect.
    SetAccessControlHook({});
    EXPECT_EQ(registry->FindRecord(button, u"Печать"_s, kView), nullptr);
    EXPECT_TRUE(registry->IsAllowed(button, u"Печать"_s, kView));
    EXPECT_TRUE(registry->IsAllowedInContext(button, u"Удалить"_s, kView));

    const OwnedPtr<TKIVAccessObjects> empty(TKIVAccessObjects::Create());
    // Only the form function is given, so that the empty registry, and not a missing form, is the
    // reason for the answers below.
    SetAccessControlHook({[this](TComponent *) -> TComponent * { return form.get(); }, {}});
    EXPECT_EQ(empty->FindRecord(button, u"Печать"_s, kView), nullptr);
    EXPECT_TRUE(empty->IsAllowed(button, u"Печать"_s, kView));
    EXPECT_TRUE(empty->IsAllowedByText(u"Закладки"_s, u"Печать"_s, 0, kView));
    EXPECT_EQ(empty->FindChild(nullptr, u"Печать"_s, kView), nullptr);
}

// A list of access records as a database answers it: the seven columns, optionally one left out.
class AccessLoading : public AccessObjects
{
protected:
    // Builds an open, empty table. The column called without is left out, which gives the refusal
    // test its incomplete lists.
    OwnedPtr<TMemDataSet> rows(const QString &without = {})
    {
        OwnedPtr<TMemDataSet> data {TMemDataSet::Create(nullptr)};
        for (const char16_t *column : kAccessRecordColumns) {
            const QString name = QString::fromUtf16(column);
            if (name == without)
                continue;
            const bool text = name == u"TEXT"_s;
            const bool flag = name == u"ALLOWED"_s;
            // Names are defined in lower case while the rows are filled by upper-case names, so
            // the tests also need a lookup that ignores case. Only the text column has a size.
            data->FieldDefs()->Add(name.toLower(),
                text       ? ftString
                    : flag ? ftBoolean
                           : ftInteger,
                text ? 100 : 0);
        }
        data->Open();
        return data;
    }
    // Appends one row. Columns not mentioned in values stay NULL, which the loading test uses for
    // its incomplete rows.
    static void row(TDataSet *data, const std::vector<std::pair<QString, Variant>> &values)
    {
        data->Append();
        for (const auto &[column, value] : values)
            data->FieldByName(column)->SetValue(value);
        data->Post();
    }
};

// Every column read into its field, in row order, replacing what the registry held; NULLs give 0,
// an empty text (that matches nothing) and a denial.
TEST_F(AccessLoading, RowsBecomeTheRecordsInOrder)
{
    OwnedPtr<TMemDataSet> data = rows();
    row(data.get(),
        {{u"FORMID"_s, 10}, {u"KIND"_s, kView}, {u"ALLOWED"_s, false}, {u"ID"_s, 7},
            {u"PARENTID"_s, 3}, {u"CONTROLCODE"_s, -300490}, {u"TEXT"_s, u"Печать"_s}});
    row(data.get(), {{u"KIND"_s, -9997526}, {u"ALLOWED"_s, true}, {u"TEXT"_s, u"Архив"_s}});
    row(data.get(), {{u"FORMID"_s, 10}, {u"KIND"_s, kView}, {u"CONTROLCODE"_s, -300490}});
    // Appending leaves the cursor on the last row, so it is moved back before loading.
    data->First();
    LoadAccessRecords(*registry, data.get());
    // Three and not eight: the fixture's five records are replaced, not added to.
    ASSERT_EQ(registry->RecordCount(), 3);
    const TKIVAccessObject *first = registry->RecordAt(0);
    // Compares all seven fields at once; the values differ from each other, so two columns swapped
    // while loading would show.
    EXPECT_EQ(std::tuple(first->FormID, first->Kind, first->Allowed, first->ID, first->ParentID,
                  first->ControlCode, first->Text),
        std::tuple(10, kView, false, 7, 3, -300490, u"Печать"_s));
    const TKIVAccessObject *second = registry->RecordAt(1);
    EXPECT_EQ(std::tuple(second->FormID, second->Kind, second->Allowed, second->ID,
                  second->ParentID, second->ControlCode, second->Text),
        std::tuple(0, -9997526, true, 0, 0, 0, u"Архив"_s));
    const TKIVAccessObject *third = registry->RecordAt(2);
    EXPECT_FALSE(third->Allowed) << "a NULL ALLOWED denies";
    EXPECT_TRUE(third->Text.isEmpty());
    // The loaded records answer the questions: the button's "Печать" is denied, the rest allowed.
    EXPECT_FALSE(registry->IsAllowed(button, u"Печать документа"_s, kView));
    EXPECT_TRUE(registry->IsAllowed(button, u"Прочее"_s, kView));

    // Loaded again from no rows, nothing is left: everything is allowed.
    OwnedPtr<TMemDataSet> none = rows();
    // An empty list is a valid answer and clears the registry, unlike a list with a missing
    // column.
    LoadAccessRecords(*registry, none.get());
    EXPECT_EQ(registry->RecordCount(), 0);
    EXPECT_TRUE(registry->IsAllowed(button, u"Печать документа"_s, kView));
}

// A list without one of the columns is refused by name, and the registry keeps its records.
TEST_F(AccessLoading, AMissingColumnIsRefusedAndChangesNothing)
{
    for (const char16_t *column : kAccessRecordColumns) {
        const QString name = QString::fromUtf16(column);
        SCOPED_TRACE(name.toStdString());
        OwnedPtr<TMemDataSet> data = rows(name);
        // One row is present, so the refusal cannot come from an empty list. It sets KIND, or
        // FORMID when KIND is the missing column, because setting an absent column would fail
        // before the load is tried.
        row(data.get(), {{u"KIND"_s == name ? u"FORMID"_s : u"KIND"_s, 1}});
        try {
            LoadAccessRecords(*registry, data.get());
            // Reached only when the load did not throw; without it a silently accepted list would
            // pass the message check unseen.
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), u"В списке прав доступа нет столбца "_s + name);
        }
        // All seven rounds use the same registry, so the count of five and the denial below show
        // that no failed load so far has cleared or altered it.
        EXPECT_EQ(registry->RecordCount(), 5);
        EXPECT_FALSE(registry->IsAllowed(button, u"Печать"_s, kView));
    }
}

} // namespace
} // namespace kiv
