/*
 * Checks how TKIVPack lists its forms, how packs with the same name share one list, and how the
 * pack exposes and fires its events. The fixture installs one hook that decides which components
 * count as forms and another that looks up a pack's namesake in g_rootTracked. Tests fill
 * g_rootTracked by hand, so its content and order decide which pack keeps the shared list. Forms
 * join a list by being created with a pack as owner and leave it when freed.
 */
#include "compbuild_fixture.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/rtti.h"
#include "platform/classes/typeinfo.h"
#include "script/app/tkivpack.h"

namespace kiv::hostingtest {
namespace {

// What the fake forms hooks call a form.
class TPackTestForm : public TComponent
{
    KIV_CLASS(TPackTestForm, TComponent)

protected:
    using TComponent::TComponent;
};

// The components a test's root tracks, for the namesake finder.
std::vector<TComponent *> g_rootTracked;

// Returns the first match in list order, ignoring case. The result may be the pack itself or a
// component that is no pack at all, and it is null when no name matches.
TComponent *findNamesake(TKIVPack *pack)
{
    for (TComponent *component : g_rootTracked)
        if (component->Name().compare(pack->Name(), Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

class Pack : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        ScriptFormsHooks hooks;
        // TScriptTestBox falls into NoForm, which lets a test give a pack a component that must
        // stay out of its list.
        hooks.formKind = [](TComponent *component) {
            return dynamic_cast<TPackTestForm *>(component) ? ScriptFormKind::Modal
                                                            : ScriptFormKind::NoForm;
        };
        SetScriptFormsHooks(hooks);
        TKIVPack::SetNamesakeFinder(&findNamesake);
    }
    void TearDown() override
    {
        // The vector holds plain pointers and owns nothing. Emptying it and removing the finder
        // before the base teardown keeps a late lookup from reaching components already freed.
        g_rootTracked.clear();
        TKIVPack::SetNamesakeFinder(nullptr);
        HostingTest::TearDown();
    }
    TKIVPack *pack(TComponent *owner, const QString &name)
    {
        TKIVPack *made = TKIVPack::Create(owner);
        made->SetName(name);
        return made;
    }
    static TComponent *form(TComponent *owner, const QString &name)
    {
        TComponent *made = TPackTestForm::Create(owner);
        made->SetName(name);
        return made;
    }
    static QStringList forms(TKIVPack *p)
    {
        QStringList names;
        for (int i = 0; i < p->FormCount(); ++i)
            names << p->FormAt(i)->Name();
        return names;
    }
};

TEST_F(Pack, KeepsItsFormsInOrderAndForgetsFreedOnes)
{
    TKIVPack *p = pack(owner(), QString());
    EXPECT_EQ(p->FirstForm(), nullptr);
    EXPECT_EQ(p->LastForm(), nullptr);
    EXPECT_EQ(p->FormAt(0), nullptr);
    EXPECT_EQ(p->IndexOfForm(p), -1);
    TComponent *first = form(p, u"Шаг1"_s);
    // The box sits between two forms among the pack's components, yet Шаг2 must still get index 1.
    TScriptTestBox::Create(p); // no form
    TComponent *second = form(p, u"Шаг2"_s);
    TComponent *third = form(p, u"Шаг3"_s);
    EXPECT_EQ(forms(p), (QStringList {u"Шаг1"_s, u"Шаг2"_s, u"Шаг3"_s}));
    EXPECT_EQ(p->FirstForm(), first);
    EXPECT_EQ(p->LastForm(), third);
    EXPECT_EQ(p->IndexOfForm(second), 1);
    EXPECT_EQ(p->FormAt(3), nullptr);
    EXPECT_EQ(p->FormAt(-1), nullptr);
    // Removing the middle form closes the gap, so Шаг3 moves from index 2 to 1.
    second->Free();
    EXPECT_EQ(forms(p), (QStringList {u"Шаг1"_s, u"Шаг3"_s}));
    EXPECT_EQ(p->IndexOfForm(third), 1);
}

TEST_F(Pack, PacksOfOneNameShareTheFirstOnesList)
{
    TComponent *other = TComponent::Create(owner());
    TKIVPack *first = pack(owner(), u"Мастер"_s);
    TKIVPack *second = pack(other, u"мастер"_s);
    TKIVPack *unnamed = pack(other, QString());
    // "Мастер" stands before "мастер", so a lookup from either pack finds the first one.
    g_rootTracked = {first, second, unnamed};
    EXPECT_EQ(second->OwnerPack(), first);
    EXPECT_EQ(first->OwnerPack(), first);
    EXPECT_EQ(unnamed->OwnerPack(), unnamed);
    form(first, u"A"_s);
    TComponent *b = form(second, u"B"_s);
    form(unnamed, u"C"_s);
    EXPECT_EQ(forms(first), (QStringList {u"A"_s, u"B"_s}));
    EXPECT_EQ(second->FormCount(), 0);
    EXPECT_EQ(forms(unnamed), QStringList {u"C"_s});
    // A form of the second pack freed leaves the first's list.
    b->Free();
    EXPECT_EQ(forms(first), QStringList {u"A"_s});
    // The first pack gone, the second keeps its own forms again; its freed form is forgotten.
    form(second, u"D"_s);
    // The first pack leaves the tracked list before it is freed, otherwise the finder would read a
    // dead pointer when E is created.
    g_rootTracked = {second};
    first->Free();
    TComponent *e = form(second, u"E"_s);
    // D is still alive and owned by the second pack, but it was entered in the first pack's list
    // and does not come back.
    EXPECT_EQ(forms(second), QStringList {u"E"_s});
    e->Free();
    EXPECT_EQ(second->FormCount(), 0);
    // A namesake that is no pack leaves the pack its own keeper.
    TComponent *plain = TScriptTestBox::Create(owner());
    plain->SetName(u"Мастер"_s);
    // The box comes first and has the matching name, so findNamesake returns it rather than the
    // pack.
    g_rootTracked = {plain, second};
    EXPECT_EQ(second->OwnerPack(), second);
}

TEST_F(Pack, StartAndFinalCallTheirEventsWithThePack)
{
    TKIVPack *p = pack(owner(), u"Мастер"_s);
    auto *box = TScriptTestBox::Create(owner());
    p->DoStart();
    p->DoFinal();
    EXPECT_TRUE(box->handlerSaw.isEmpty());
    p->OnStart = MakeMethod<&TScriptTestBox::Handler>(box);
    p->DoStart();
    EXPECT_EQ(box->handlerSaw, QStringList {u"TKIVPack"_s});
    p->OnFinal = MakeMethod<&TScriptTestBox::Handler>(box);
    p->DoFinal();
    EXPECT_EQ(box->handlerSaw.size(), 2);
    for (const QString &name : {u"OnStart"_s, u"OnFinal"_s, u"BeforeNext"_s, u"AfterNext"_s,
             u"BeforeBack"_s, u"AfterBack"_s}) {
        // The events must be reachable by name as properties, not just as C++ members.
        const PropInfo *prop = GetPropInfo(p, name);
        ASSERT_NE(prop, nullptr) << name.toStdString();
        EXPECT_EQ(prop->typeInfo()->name(), u"TNotifyEvent"_s);
    }
}

} // namespace
} // namespace kiv::hostingtest
