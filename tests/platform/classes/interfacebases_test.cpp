/*
 * Tests interface lookup when an interface derives from another and GUID texts are shared.
 * TItemProbe lists one interface, and the declared base chain lets queries for the interfaces
 * above it succeed. A typed query tells apart interfaces with equal GUIDs, whereas a query by GUID
 * text takes the first match.
 */
#include "platform/classes/supports.h"
#include "platform/classes/tcomponent.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class IValueProbe : public virtual IInterface
{
public:
    KIV_INTERFACE("{9D3A6E21-0000-4000-8000-0000000000B1}", IValueProbe)
    virtual int value() = 0;
};

// Derives from IValueProbe and shares its GUID text.
class IItemProbe : public IValueProbe
{
public:
    KIV_INTERFACE("{9D3A6E21-0000-4000-8000-0000000000B1}", IItemProbe)
    KIV_INTERFACE_BASES(IItemProbe, IValueProbe)
    virtual QString name() = 0;
};

class INamedItemProbe : public IItemProbe
{
public:
    KIV_INTERFACE("{9D3A6E21-0000-4000-8000-0000000000B2}", INamedItemProbe)
    KIV_INTERFACE_BASES(INamedItemProbe, IItemProbe)
};

// Unrelated to IValueProbe, with the same GUID text.
class IStrangerProbe : public virtual IInterface
{
public:
    KIV_INTERFACE("{9D3A6E21-0000-4000-8000-0000000000B1}", IStrangerProbe)
};

class TItemProbe : public TComponent, public INamedItemProbe
{
    KIV_CLASS(TItemProbe, TComponent)

public:
    // Names the most derived interface alone; IItemProbe and IValueProbe are reached through the
    // KIV_INTERFACE_BASES declarations.
    static void describe(ClassBuilder<TItemProbe> &c) { c.implements<INamedItemProbe>(); }
    int value() override { return 7; }
    QString name() override { return u"item"_s; }

protected:
    using TComponent::TComponent;
};

TEST(InterfaceBases, AQueryForABaseFindsTheDerived)
{
    OwnedPtr<TItemProbe> probe(TItemProbe::Create(nullptr));
    IValueProbe *value = Supports<IValueProbe>(probe.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value(), 7);
    IItemProbe *item = Supports<IItemProbe>(probe.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), u"item"_s);
    EXPECT_NE(Supports<INamedItemProbe>(probe.get()), nullptr);
    EXPECT_EQ(Supports<IStrangerProbe>(probe.get()), nullptr)
        << "an unrelated interface with the same GUID keeps its own identity";
}

TEST(InterfaceBases, AGuidQueryAnswersTheFirstEntryWithThatGuid)
{
    OwnedPtr<TItemProbe> probe(TItemProbe::Create(nullptr));
    void *found = nullptr;
    ASSERT_TRUE(probe->GetInterface(GuidQuery("{9D3A6E21-0000-4000-8000-0000000000B1}"), &found));
    // The text ending in B1 fits both IItemProbe and IValueProbe, and the nearer base answers. The
    // cast goes through IItemProbe first because, with multiple inheritance, an interface part can
    // lie at another address than the object itself.
    EXPECT_EQ(found, static_cast<void *>(static_cast<IItemProbe *>(probe.get())));
}

} // namespace
} // namespace kiv
