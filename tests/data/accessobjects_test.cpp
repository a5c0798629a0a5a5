#include "data/services/tkivaccessobjects.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tcomponent.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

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

constexpr int kView = -9997521;

// Records: a context "Закладки" (1) with "Архив" (2) below it and "Удалить" (3) below that;
// an unrelated record (4); a record with an empty text (5).
class AccessObjects : public testing::Test
{
protected:
    void SetUp() override
    {
        add({10, 0, true, 1, 0, -300490, u"Закладки"_s});
        add({10, kView, true, 2, 1, 0, u"Архив"_s});
        add({10, kView, false, 3, 2, 0, u"Удалить"_s});
        add({10, kView, false, 4, 0, -300490, u"Печать"_s});
        add({10, kView, false, 5, 0, -300490, QString()});
        SetAccessControlHook({[this](TComponent *) -> TComponent * { return form.get(); },
            [this](TComponent *) { return context; }});
    }
    void TearDown() override { SetAccessControlHook({}); }

    void add(TKIVAccessObject record)
    {
        registry->AddRecord(std::make_unique<TKIVAccessObject>(std::move(record)));
    }

    OwnedPtr<TKIVAccessObjects> registry {TKIVAccessObjects::Create()};
    OwnedPtr<TProbeForm> form {TProbeForm::Create(nullptr)};
    TProbeButton *button = TProbeButton::Create(form.get());
    QString context = u"Закладки"_s;
};

TEST_F(AccessObjects, RecordsMatchByTextPrefixFormControlAndKind)
{
    EXPECT_EQ(FormIDOf(form.get()), 10);
    EXPECT_EQ(ControlCodeOf(button), -300490);
    EXPECT_EQ(ControlCodeOf(form.get()), 0);
    EXPECT_EQ(registry->FindRecord(button, u"Печать документа"_s, kView), registry->RecordAt(3));
    EXPECT_FALSE(registry->IsAllowed(button, u"Печать"_s, kView));
    EXPECT_TRUE(registry->IsAllowed(button, u"Печать"_s, 0));
    EXPECT_TRUE(registry->IsAllowed(button, u"Прочее"_s, kView));
    EXPECT_EQ(
        registry->FindChild(registry->RecordAt(0), u"Архив 2020"_s, kView), registry->RecordAt(1));
    EXPECT_EQ(registry->FindChild(registry->RecordAt(0), u"Печать"_s, kView), nullptr);
}

TEST_F(AccessObjects, ContextCountsRecordsTwoLevelsBelowIt)
{
    EXPECT_TRUE(registry->IsBelow(registry->RecordAt(0), registry->RecordAt(2)));
    EXPECT_FALSE(registry->IsBelow(registry->RecordAt(2), registry->RecordAt(0)));
    EXPECT_FALSE(registry->IsAllowedInContext(button, u"Удалить"_s, kView));
    EXPECT_TRUE(registry->IsAllowedInContext(button, u"Архив"_s, kView));
    EXPECT_FALSE(registry->IsAllowedByText(u"Закладки"_s, u"Удалить"_s, -300490, kView));
    EXPECT_TRUE(registry->IsAllowedByText(u"Закладки"_s, u"Печать"_s, -300490, kView));
    EXPECT_TRUE(registry->IsAllowedByText({}, u"Удалить"_s, -300490, kView));
    context.clear();
    EXPECT_TRUE(registry->IsAllowedInContext(button, u"Удалить"_s, kView));
}

TEST_F(AccessObjects, EmptyTextsEmptyRegistryAndControlsWithoutFormAreAllowed)
{
    EXPECT_EQ(registry->FindRecord(button, QString(), kView), nullptr);
    EXPECT_TRUE(registry->IsAllowed(button, QString(), kView));

    SetAccessControlHook({});
    EXPECT_EQ(registry->FindRecord(button, u"Печать"_s, kView), nullptr);
    EXPECT_TRUE(registry->IsAllowed(button, u"Печать"_s, kView));
    EXPECT_TRUE(registry->IsAllowedInContext(button, u"Удалить"_s, kView));

    const OwnedPtr<TKIVAccessObjects> empty(TKIVAccessObjects::Create());
    SetAccessControlHook({[this](TComponent *) -> TComponent * { return form.get(); }, {}});
    EXPECT_EQ(empty->FindRecord(button, u"Печать"_s, kView), nullptr);
    EXPECT_TRUE(empty->IsAllowed(button, u"Печать"_s, kView));
    EXPECT_TRUE(empty->IsAllowedByText(u"Закладки"_s, u"Печать"_s, 0, kView));
    EXPECT_EQ(empty->FindChild(nullptr, u"Печать"_s, kView), nullptr);
}

} // namespace
} // namespace kiv
