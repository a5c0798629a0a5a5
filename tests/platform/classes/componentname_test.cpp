/*
 * Exercises component names and ownership on a bare TComponent descendant. The fixture builds one
 * owner with two named children, and the tests rename, look up, insert and reorder them. SetName
 * is the checked route and throws EComponentError, while ChangeName stores a name without those
 * checks. Comparisons ignore case, Cyrillic included, and look at the direct children of one
 * owner.
 */
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TPlain : public TComponent
{
    KIV_CLASS(TPlain, TComponent)

protected:
    using TComponent::TComponent;
};

class ComponentName : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root has no owner, so the OwnedPtr holds it. The children are created under it, and
        // the raw pointers merely borrow them.
        m_owner.reset(TPlain::Create(nullptr));
        m_first = TPlain::Create(m_owner.get());
        m_first->SetName(u"Дерево"_s);
        m_second = TPlain::Create(m_owner.get());
        m_second->SetName(u"Grid1"_s);
    }

    OwnedPtr<TPlain> m_owner;
    TPlain *m_first = nullptr;
    TPlain *m_second = nullptr;
};

TEST_F(ComponentName, checkedNamesFollowTheIdentifierAndUniquenessRules)
{
    struct Row
    {
        const char *name;
        QString value;
        QString error; // empty: accepted
    };
    const Row rows[] = {
        {"plain", u"Button1"_s, {}},
        {"underscore first", u"_x9"_s, {}},
        {"cyrillic", u"Кнопка_ОК"_s, {}},
        {"empty", u""_s, {}},
        {"own name in other case", u"grid1"_s, {}},
        {"digit first", u"1Button"_s, u"'1Button' is not a valid component name"_s},
        {"blank inside", u"Ok Button"_s, u"'Ok Button' is not a valid component name"_s},
        {"dot", u"Form.Button"_s, u"'Form.Button' is not a valid component name"_s},
        {"sibling in other case", u"ДЕРЕВО"_s, u"A component named ДЕРЕВО already exists"_s},
        {"sibling mixed case", u"дЕрЕвО"_s, u"A component named дЕрЕвО already exists"_s},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Puts the starting name back so that a row does not depend on the one before it; the
        // refusal check below expects exactly Grid1.
        m_second->SetName(u"Grid1"_s);
        if (r.error.isEmpty()) {
            // Going from Grid1 to grid1 passes because a component does not clash with itself, and
            // the new casing is what gets stored.
            m_second->SetName(r.value);
            EXPECT_EQ(m_second->Name(), r.value);
            continue;
        }
        EXPECT_EQ(messageOf<EComponentError>([&] { m_second->SetName(r.value); }), r.error);
        // A refused name leaves the old one in place.
        EXPECT_EQ(m_second->Name(), u"Grid1"_s);
    }
}

TEST_F(ComponentName, emptyNamesNeverClash)
{
    m_first->SetName(QString());
    m_second->SetName(QString());
    TPlain *third = TPlain::Create(m_owner.get());
    EXPECT_TRUE(third->Name().isEmpty());
    EXPECT_EQ(m_owner->ComponentCount(), 3);
    // Three children have empty names here, yet an empty search text finds none of them.
    EXPECT_EQ(m_owner->FindComponent(QString()), nullptr);
}

TEST_F(ComponentName, forcedNameTakesBlanksCyrillicAndClashes)
{
    m_second->ChangeName(u"Поле суммы 1"_s);
    EXPECT_EQ(m_second->Name(), u"Поле суммы 1"_s);
    EXPECT_EQ(m_owner->FindComponent(u"ПОЛЕ СУММЫ 1"_s), m_second);
    // Differs from the first child's name in case alone. SetName would refuse it; the forced route
    // leaves two namesakes under one owner.
    m_second->ChangeName(u"дерево"_s);
    EXPECT_EQ(m_second->Name(), u"дерево"_s);
}

TEST_F(ComponentName, findComponentIgnoresCaseAndSeesOwnedComponentsOnly)
{
    TPlain *grandchild = TPlain::Create(m_first);
    grandchild->SetName(u"Лист"_s);
    EXPECT_EQ(m_owner->FindComponent(u"ДЕРЕВО"_s), m_first);
    EXPECT_EQ(m_owner->FindComponent(u"gRiD1"_s), m_second);
    // The grandchild belongs to m_first, and the search does not descend below the owner's own
    // children.
    EXPECT_EQ(m_owner->FindComponent(u"Лист"_s), nullptr);
    EXPECT_EQ(m_first->FindComponent(u"лист"_s), grandchild);
    EXPECT_EQ(m_owner->FindComponent(u"Missing"_s), nullptr);
}

TEST_F(ComponentName, insertingANamesakeIsRefused)
{
    OwnedPtr<TPlain> stranger(TPlain::Create(nullptr));
    stranger->SetName(u"GRID1"_s);
    EXPECT_EQ(messageOf<EComponentError>([&] { m_owner->InsertComponent(stranger.get()); }),
        u"A component named GRID1 already exists"_s);
    // The refusal comes before ownership changes hands, so the stranger still belongs to its
    // OwnedPtr.
    EXPECT_EQ(stranger->Owner(), nullptr);
    EXPECT_EQ(m_owner->ComponentCount(), 2);
}

TEST_F(ComponentName, componentIndexMovesWithinTheOwner)
{
    TPlain *third = TPlain::Create(m_owner.get());
    // Moving the third child from index 2 to 0 gives third, first, second.
    third->SetComponentIndex(0);
    EXPECT_EQ(m_owner->Components(0), third);
    EXPECT_EQ(m_first->ComponentIndex(), 1);
    // An index past the end is clamped to the last place, here 2, giving third, second, first.
    m_first->SetComponentIndex(99);
    EXPECT_EQ(m_owner->Components(2), m_first);
    EXPECT_THROW(m_owner->Components(3), EListError);
    EXPECT_EQ(m_owner->GetNamePath(), QString());
    EXPECT_EQ(m_first->GetNamePath(), u"Дерево"_s);
}

} // namespace
} // namespace kiv
