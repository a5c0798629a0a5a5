/*
 * Checks how declaration items are named, filed in containers and found again, and how property
 * and parameter items read and write values. The fixture supplies the root class; each test hangs
 * its own classes under it, creates items owned by them and then looks the names up through the
 * container or the global class registry. Naming an item is what files it, so creation comes first
 * and the name second. Two helper components record the value events and the notifications that
 * reach them, so that tests can tell which path was taken.
 */
#include "env/scriptvalues.h"
#include "foundation/tkiverror.h"
#include "modelfixture.h"
#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tpropitem.h"
#include "script/declarations/treservedconstitem.h"

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

// Receives the value events of items.
class TProbeReceiver : public TComponent
{
    KIV_CLASS(TProbeReceiver, TComponent)

public:
    // The text differs from what the callbacks in the tests return and shows whether the instance
    // came through, so one comparison proves both the route and the argument.
    void GetValue(TObject *instance, Variant &result)
    {
        result = u"event:"_s + (instance ? u"instance"_s : u"nil"_s);
    }
    void SetValue(TObject *, const Variant &value) { written = value; }
    bool GetStored(TObject *) { return false; }

    Variant written;

protected:
    using TComponent::TComponent;
};

// An item that writes down what it is told.
class TListeningItem : public TCompItem
{
    KIV_CLASS(TListeningItem, TCompItem)

public:
    // The name is taken before the inherited handling runs. Entries read like "remove Partner".
    void Notification(TComponent *component, TOperation operation) override
    {
        heard.append((operation == opInsert ? u"insert "_s : u"remove "_s) + component->Name());
        inherited::Notification(component, operation);
    }

    QStringList heard;

protected:
    using TCompItem::TCompItem;
};

class DeclarationItems : public DeclarationModel
{
protected:
    // A fresh class under the root class.
    TCls *declareClass(const QString &name) { return FindOrDeclareCls(name, root); }
    // The item is owned by `comp` from its creation, but it can be found by name only after
    // SetName.
    template<class T> T *declareItem(TComp *comp, const QString &name)
    {
        T *item = T::Create(comp);
        item->SetName(name);
        return item;
    }
};

TEST_F(DeclarationItems, RenameRefilesTheItem)
{
    TCls *cls = declareClass(u"TNames"_s);
    auto *item = declareItem<TReservedConstItem>(cls, u"First"_s);
    EXPECT_EQ(item->Master(), cls);
    item->SetName(u"Second"_s);
    EXPECT_FALSE(cls->OwnItemExists(u"First"_s));
    EXPECT_EQ(cls->FindItem(u"SECOND"_s), item);
    // A rename that changes only the case finds the item's own entry in the case-insensitive
    // index; that must not count as a clash with another item.
    item->SetName(u"second"_s);
    EXPECT_EQ(cls->FindItem(u"Second"_s), item);
}

TEST_F(DeclarationItems, RefusedRenameLeavesTheIndexAsItWas)
{
    TCls *cls = declareClass(u"TNames"_s);
    auto *item = declareItem<TReservedConstItem>(cls, u"Kept"_s);
    declareItem<TReservedConstItem>(cls, u"Taken"_s);
    // One name clashes with a sibling, the other fails the identifier check because of its space.
    // Both refusals must come before the index is touched, or the item would be lost under its old
    // name.
    for (const QString &name : {u"Taken"_s, u"not valid"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(item->SetName(name), EComponentError);
        EXPECT_EQ(cls->FindItem(u"Kept"_s), item);
        EXPECT_EQ(item->Name(), u"Kept"_s);
    }
}

TEST_F(DeclarationItems, FreedItemsLeaveTheirIndexAndFreedClassesTheRegistry)
{
    TCls *cls = declareClass(u"TGone"_s);
    auto *item = declareItem<TReservedConstItem>(cls, u"Item"_s);
    item->Free();
    EXPECT_FALSE(cls->OwnItemExists(u"Item"_s));
    EXPECT_EQ(cls->CompItemCount(), 0);

    // A class is filed twice, in the global registry and among the items of the root class.
    // Renaming and freeing have to update both, so both are asked each time.
    cls->SetName(u"TRenamed"_s);
    EXPECT_EQ(FindClsByName(u"TGone"_s), nullptr);
    EXPECT_EQ(FindClsByName(u"TRenamed"_s), cls);
    EXPECT_EQ(root->FindItem(u"TRenamed"_s), cls);
    cls->Free();
    EXPECT_EQ(FindClsByName(u"TRenamed"_s), nullptr);
    EXPECT_EQ(root->FindItem(u"TRenamed"_s), nullptr);
}

TEST_F(DeclarationItems, ItemsFiledElsewhereForgetAFreedContainer)
{
    TCls *holder = declareClass(u"THolder"_s);
    TCls *index = declareClass(u"TIndex"_s);
    auto *item = TReservedConstItem::Create(holder);
    // Owner and index differ here: `holder` owns the item, while DeclareItem names it and files it
    // in `index`, which becomes its master.
    index->DeclareItem(u"Vars"_s, item);
    EXPECT_EQ(item->Master(), index);
    EXPECT_EQ(item->Name(), u"Vars"_s);
    // Freeing the index must not free the item, as `holder` owns it. The item has to drop its
    // master pointer, which would otherwise dangle.
    index->Free();
    EXPECT_EQ(item->Master(), nullptr);
    // With no master left, naming the item files it with its owner again.
    item->SetName(u"Again"_s);
    EXPECT_EQ(holder->FindItem(u"Again"_s), item);
}

TEST_F(DeclarationItems, DeclaredNamesSkipTheIdentifierCheck)
{
    TCls *cls = declareClass(u"TDeclared"_s);
    auto *item = TReservedConstItem::Create(cls);
    cls->DeclareItem(u"Result"_s, item);
    auto *odd = TReservedConstItem::Create(cls);
    // This name holds a space, which SetName would refuse, yet DeclareItem takes it and lookup
    // still ignores its case.
    cls->DeclareItem(u"имя значения"_s, odd);
    EXPECT_EQ(cls->FindItem(u"result"_s), item);
    EXPECT_EQ(cls->FindItem(u"ИМЯ ЗНАЧЕНИЯ"_s), odd);
    EXPECT_EQ(cls->CompItemCount(), 2);
}

// The name index agrees with the system's case-insensitive text comparison, letters outside the
// basic plane included.
TEST_F(DeclarationItems, LookupIgnoresCaseAsTextComparisonDoes)
{
    const struct
    {
        const char *name;
        QString declared;
        QString asked;
        bool same;
    } cases[] = {
        {"latin", u"Total"_s, u"tOTAL"_s, true},
        {"cyrillic with yo", u"Ёлка"_s, u"ёЛКА"_s, true},
        {"final sigma", u"ΛΟΓΟΣ"_s, u"λογος"_s, true},
        {"deseret (two code units)", u"\U00010400x"_s, u"\U00010428X"_s, true},
        {"sharp s is not ss", u"Straße"_s, u"STRASSE"_s, false},
        {"different letters", u"Alpha"_s, u"Alpha2"_s, false},
    };
    TCls *cls = declareClass(u"TCases"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *item = TReservedConstItem::Create(cls);
        cls->DeclareItem(c.declared, item);
        // Each row's expectation is first checked against the text comparison itself, so the
        // lookup below is measured against that and not only against the table.
        ASSERT_EQ(AnsiSameText(c.declared, c.asked), c.same);
        // A failed lookup gives null, which also compares as false: "Alpha2" finds nothing, so the
        // result matches `same` being false.
        EXPECT_EQ(cls->FindItem(c.asked) == item, c.same);
        EXPECT_EQ(cls->FindItem(c.declared), item);
    }
}

// Items never hear of one another being filed or freed (that made a container of n items cost
// n² to fill), but a free-notification partner is still told.
TEST_F(DeclarationItems, ItemsHearOnlyTheirFreeNotificationPartners)
{
    TCls *cls = declareClass(u"TListeners"_s);
    auto *listener = declareItem<TListeningItem>(cls, u"Listener"_s);
    auto *partner = declareItem<TReservedConstItem>(cls, u"Partner"_s);
    listener->FreeNotification(partner);
    // Drops whatever arrived during the set-up, so that only later notifications are compared.
    listener->heard.clear();
    declareItem<TReservedConstItem>(cls, u"Sibling"_s)->Free();
    EXPECT_EQ(listener->heard, QStringList());
    partner->Free();
    EXPECT_EQ(listener->heard, QStringList {u"remove Partner"_s});
    // Three items were filed and two freed, which leaves the listener.
    EXPECT_EQ(cls->CompItemCount(), 1);
}

TEST_F(DeclarationItems, LookupWalksMastersAndParents)
{
    TCls *outer = declareClass(u"TOuter"_s);
    TCls *inner = FindOrDeclareCls(u"TInner"_s, outer);
    auto *shared = declareItem<TReservedConstItem>(outer, u"Shared"_s);
    auto *global = declareItem<TReservedConstItem>(root, u"GlobalOne"_s);
    // The lookup starts in `inner`, goes on to `outer` and ends at the root, so the two hits lie
    // one and two levels up.
    EXPECT_EQ(inner->FindItem(u"shared"_s), shared);
    EXPECT_EQ(inner->FindItem(u"GLOBALONE"_s), global);
    EXPECT_EQ(inner->FindItem(u"Missing"_s), nullptr);
    // ItemCount includes the items reachable through the outer class, while CompItemCount covers
    // the class's own items only.
    EXPECT_EQ(inner->ItemCount(), inner->CompItemCount() + outer->ItemCount());
}

TEST_F(DeclarationItems, MasterlessLookupFindsFormComponentsThroughTheSiteClass)
{
    OwnedPtr<TProbeBase> form(TProbeBase::Create(nullptr));
    TComponent *button = TComponent::Create(form.get());
    button->SetName(u"Button1"_s);
    TCls *site = FindOrDeclareCls(SiteClassName(form.get()), root);
    auto *field = declareItem<TReservedConstItem>(site, u"Button1"_s);
    // The owner is a plain component and not a declaration container, so this object gets no
    // master and its lookup has to go by way of the form.
    TComp *code = TComp::Create(form.get());
    EXPECT_EQ(code->Master(), nullptr);
    // The result is the item declared in the site class, not the button component of the same
    // name.
    EXPECT_EQ(code->FindItem(u"button1"_s), field);
    EXPECT_EQ(code->FindItem(u"Button2"_s), nullptr);
    // The button still exists after this, but without the site class there is no declaration to
    // return for it.
    site->Free();
    EXPECT_EQ(code->FindItem(u"Button1"_s), nullptr);
}

TEST_F(DeclarationItems, ValueEventsComeBeforeCallbacks)
{
    TCls *cls = declareClass(u"TEvents"_s);
    auto *prop = declareItem<TPropItem>(cls, u"Prop"_s);
    OwnedPtr<TProbeReceiver> receiver(TProbeReceiver::Create(nullptr));
    OwnedPtr<TProbeBase> instance(TProbeBase::Create(nullptr));

    Variant value;
    // With neither an event nor a callback set, reading the property yields the instance itself.
    prop->GetValue(value, instance.get());
    EXPECT_EQ(VariantToObject(value), instance.get());

    prop->OnGetValue = MakeMethod<&TProbeReceiver::GetValue>(receiver.get());
    prop->OnSetValue = MakeMethod<&TProbeReceiver::SetValue>(receiver.get());
    prop->OnGetStored = MakeMethod<&TProbeReceiver::GetStored>(receiver.get());
    // Both routes are now set at once. The getter would give 1 and the setter would fail the test,
    // so either one being used shows up. The unary plus turns the lambdas into plain function
    // pointers.
    prop->SetCallbacks(
        +[](Variant &result, TObject *, Variant *, int) { result = 1; },
        +[](Variant &, TObject *, Variant *, int) { FAIL() << "setter called"; });
    prop->GetValue(value, instance.get());
    EXPECT_EQ(value, Variant(u"event:instance"_s));
    prop->SetValue(instance.get(), 9);
    EXPECT_EQ(receiver->written, Variant(9));
    EXPECT_FALSE(prop->IsStored(instance.get()));
}

TEST_F(DeclarationItems, StoredCallbackAnswersAsBoolean)
{
    TCls *cls = declareClass(u"TStoredTests"_s);
    auto *prop = declareItem<TPropItem>(cls, u"Prop"_s);
    // The callback answers with a variant that is not a boolean: the number 0 has to read as false
    // and, below, the text "True" as true.
    prop->SetStoredTest({[](Variant &result, TObject *, Variant *, int) { result = 0; }, {}});
    EXPECT_FALSE(prop->IsStored(nullptr));
    prop->SetStoredTest(
        {[](Variant &result, TObject *, Variant *, int) { result = u"True"_s; }, {}});
    EXPECT_TRUE(prop->IsStored(nullptr));
}

TEST_F(DeclarationItems, FrameItemsWithoutAValueFrameNameThemselves)
{
    TCls *cls = declareClass(u"TFrames"_s);
    auto *param = declareItem<TParamItem>(cls, u"Amount"_s);
    OwnedPtr<TProbeBase> notFrame(TProbeBase::Create(nullptr));
    struct Case
    {
        TObject *frame;
        QString message;
    };
    const Case cases[] = {
        {nullptr, u"Amount! TFrameItem.FindValueFrame(Slf = nil)"_s},
        {notFrame.get(), u"Amount! TFrameItem.FindValueFrame(Slf is not TValueFrame)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Variant value;
        // The exception is caught by hand because its exact text is compared; reading and writing
        // must fail with the same message.
        try {
            param->GetValue(value, c.frame);
            ADD_FAILURE() << "no exception on read";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        try {
            param->SetValue(c.frame, 1);
            ADD_FAILURE() << "no exception on write";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(DeclarationItems, ValueClassNamesDeclarePlaceholdersUnderTheRoot)
{
    TCls *cls = declareClass(u"TTyped"_s);
    auto *item = declareItem<TReservedConstItem>(cls, u"Item"_s);
    // An item without a value class reports a single space, not an empty string.
    EXPECT_EQ(item->ClsName(), u" "_s);
    // Naming an unknown class declares it under the root, so the item has a class at once.
    item->SetClsName(u"TNotYetKnown"_s);
    ASSERT_NE(item->Cls(), nullptr);
    EXPECT_EQ(item->Cls()->ClsParent(), root);
    EXPECT_EQ(item->ClsName(), u"TNotYetKnown"_s);
    // A known class is found whatever the case, so no second "float" is declared.
    item->SetClsName(u"float"_s);
    EXPECT_EQ(item->Cls(), FindClsByName(u"Float"_s));
    // A dotted name clears the item's class and declares no placeholder.
    item->SetClsName(u"Unit.TB"_s);
    EXPECT_EQ(item->Cls(), nullptr);
    EXPECT_EQ(FindClsByName(u"Unit.TB"_s), nullptr);
}

} // namespace
} // namespace kiv
