/*
 * Registers native classes with the script declaration model and checks the tree of script
 * classes, property items and event signatures that comes out. ScriptClassOf is the usual entry:
 * it registers a class with its ancestors and the event types of its properties, after which
 * FindClsByName and FindItem can see them. Most tests therefore call it first, even where its
 * result is dropped. Later tests cover placeholders declared ahead of their native class, adapters
 * bound to event signatures, and components created by name from a script routine.
 */
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "foundation/tkiverror.h"
#include "modelfixture.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"
#include "script/declarations/tsyspropitem.h"

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

using DeclarationClasses = DeclarationModel;

TEST_F(DeclarationClasses, NativeClassRegistersItsAncestorsFirstAndOnce)
{
    auto *child = as<TCls>(ScriptClassOf(TProbeChild::classInfo()));
    ASSERT_NE(child, nullptr);
    // Only the child was registered, yet the base is found, so the ancestors came along. The
    // lower-case spelling shows that the lookup ignores case.
    TCls *base = FindClsByName(u"tprobebase"_s);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(child->ClsParent(), base);
    EXPECT_EQ(base->ClsParent(), FindClsByName(u"TComponent"_s));
    EXPECT_EQ(FindClsByName(u"TObject"_s)->ClsParent(), root);
    EXPECT_EQ(child->NativeClass(), TProbeChild::classInfo());
    EXPECT_EQ(GetClass(u"TProbeChild"_s), TProbeChild::classInfo());
    EXPECT_EQ(NativeScriptClassOf(u"TPROBECHILD"_s), TProbeChild::classInfo());
    // A second request answers the same object, so pointers to a script class stay good across
    // repeated registration. The casts bring both sides to the interface type.
    EXPECT_EQ(ScriptClassOf(TProbeChild::classInfo()), static_cast<ICls *>(child));
    EXPECT_EQ(ScriptClassOf(nullptr), static_cast<ICls *>(root));
}

TEST_F(DeclarationClasses, PublishedPropertiesBecomeItemsOfTheirKind)
{
    auto *child = as<TCls>(ScriptClassOf(TProbeChild::classInfo()));
    TCls *base = FindClsByName(u"TProbeBase"_s);
    struct Case
    {
        QString name;
        const ClassInfo *itemClass;
        TCls *owner;
    };
    // The owner column names the class that introduces the property: a property is filed there
    // once and reached from descendants by inheritance.
    const Case cases[] = {
        {u"Count"_s, TOrdSysPropItem::classInfo(), base},
        {u"Active"_s, TOrdSysPropItem::classInfo(), base},
        {u"Title"_s, TStrSysPropItem::classInfo(), base},
        {u"Ratio"_s, TFloatSysPropItem::classInfo(), base},
        {u"Data"_s, TVariantSysPropItem::classInfo(), base},
        {u"Big"_s, TInt64SysPropItem::classInfo(), base},
        {u"OnProbe"_s, TMethodSysPropItem::classInfo(), base},
        {u"Peer"_s, TClassSysPropItem::classInfo(), child},
        {u"Name"_s, TStrSysPropItem::classInfo(), FindClsByName(u"TComponent"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TCompItem *item = child->FindItem(c.name.toUpper());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ClassType(), c.itemClass);
        EXPECT_EQ(item->Owner(), c.owner);
    }
    // Of the nine properties above only Peer is filed on the child itself; the other eight belong
    // to its ancestors.
    EXPECT_EQ(child->CompItemCount(), 1);
    EXPECT_EQ(as<TCompItem>(child->FindItem(u"Peer"_s))->Cls(), base);
}

TEST_F(DeclarationClasses, KindsScriptsCannotSeeGetNoItem)
{
    for (TTypeKind kind : {tkArray, tkRecord, tkObject, tkDynArray, tkInterfaceRaw, tkProcVar,
             tkUnknown, tkPointer}) {
        SCOPED_TRACE(int(kind));
        // A null item class is the answer for a kind that gets no item.
        EXPECT_EQ(TSysPropItem::ItemClassOf(kind), nullptr);
    }
}

TEST_F(DeclarationClasses, PublishedPropertiesReadAndWriteTheInstance)
{
    ScriptClassOf(TProbeChild::classInfo());
    OwnedPtr<TProbeChild> probe(TProbeChild::Create(nullptr));
    OwnedPtr<TProbeChild> peer(TProbeChild::Create(nullptr));
    TCls *cls = FindClsByName(u"TProbeChild"_s);
    struct Case
    {
        QString name;
        Variant written;
        Variant read;
    };
    // Values are converted to the type of the property on the way in: the text "12" reads back as
    // the number 12, true as the ordinal 1, and 5 written to a string as "5". The Big row does not
    // fit in 32 bits, so it would expose a narrowing.
    const Case cases[] = {
        {u"Count"_s, Variant(u"12"_s), Variant(12)},
        {u"Active"_s, Variant(true), Variant(1)},
        {u"Title"_s, Variant(5), Variant(u"5"_s)},
        {u"Ratio"_s, Variant(2.5), Variant(2.5)},
        {u"Data"_s, Variant(u"any"_s), Variant(u"any"_s)},
        {u"Big"_s, Variant(5000000000LL), Variant(5000000000LL)},
        {u"Peer"_s, ObjectToVariant(peer.get()), ObjectToVariant(peer.get())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto *item = as<TSysPropItem>(cls->FindItem(c.name));
        ASSERT_NE(item, nullptr);
        item->SetValue(probe.get(), c.written);
        Variant value;
        item->GetValue(value, probe.get());
        // The type is compared apart from the value, so that an equal value of another type does
        // not pass.
        EXPECT_EQ(value.type(), c.read.type());
        EXPECT_EQ(value, c.read);
    }
    EXPECT_EQ(probe->m_peer, peer.get());
    auto *active = as<TSysPropItem>(cls->FindItem(u"Active"_s));
    EXPECT_TRUE(active->IsStored(probe.get()));
    // IsStored looks at the instance at the time of the call, so changing the member behind the
    // item is enough to turn the answer.
    probe->m_active = false;
    EXPECT_FALSE(active->IsStored(probe.get()));
}

TEST_F(DeclarationClasses, EventPropertiesTakeTheSignatureOfTheirType)
{
    // Nothing registers the event types by name; they are declared while the properties of
    // TProbeBase are.
    ScriptClassOf(TProbeBase::classInfo());
    auto *probe = as<TProcedureCls>(FindClsByName(u"TProbeEvent"_s));
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(probe->ParamCount(), 2);
    EXPECT_EQ(probe->Params(0)->Name(), u"Sender"_s);
    EXPECT_EQ(probe->Params(1)->Name(), u"Count"_s);
    EXPECT_TRUE(probe->Params(1)->Flags().contains(pfVar));
    EXPECT_EQ(as<TCompItem>(FindClsByName(u"TProbeBase"_s)->FindItem(u"OnProbe"_s))->Cls(), probe);

    auto *check = as<TFunctionCls>(FindClsByName(u"TProbeCheck"_s));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->ResultClsName(), u"Boolean"_s);
}

TEST_F(DeclarationClasses, PlaceholderMovesUnderItsNativeParent)
{
    // With no context and no native class known, the name becomes a placeholder directly under the
    // root.
    ICls *declared = DeclareScriptClass(nullptr, u"TProbeLate"_s);
    auto *late = as<TCls>(declared);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->ClsParent(), root);
    EXPECT_EQ(late->NativeClass(), nullptr);

    // Registration fills in the existing placeholder instead of making a second class, so
    // references taken earlier remain valid.
    EXPECT_EQ(ScriptClassOf(TProbeLate::classInfo()), declared);
    EXPECT_EQ(late->ClsParent(), FindClsByName(u"TComponent"_s));
    EXPECT_EQ(late->NativeClass(), TProbeLate::classInfo());
    // The move has two sides: the name must leave the root and appear under the native parent.
    EXPECT_FALSE(root->OwnItemExists(u"TProbeLate"_s));
    EXPECT_TRUE(FindClsByName(u"TComponent"_s)->OwnItemExists(u"TProbeLate"_s));
    EXPECT_NE(late->FindItem(u"OnLate"_s), nullptr);
}

TEST_F(DeclarationClasses, DeclaringUnderAContextMovesTheClass)
{
    ICls *probe = ScriptClassOf(TProbeBase::classInfo());
    // Real can be found by its bare name afterwards, but its parent is now the context class and
    // Float no longer owns it.
    ICls *real = DeclareScriptClass(probe, u"Real"_s);
    EXPECT_EQ(real, static_cast<ICls *>(FindClsByName(u"Real"_s)));
    EXPECT_EQ(as<TCls>(real)->ClsParent(), as<TCls>(probe));
    EXPECT_FALSE(FindClsByName(u"Float"_s)->OwnItemExists(u"Real"_s));
    // An empty name answers the root whatever the context is, and the root itself must not be
    // moved under that context.
    EXPECT_EQ(DeclareScriptClass(probe, QString()), static_cast<ICls *>(root));
    EXPECT_EQ(root->Owner(), nullptr);
}

TEST_F(DeclarationClasses, DeclaringAnAncestorUnderItsDescendantIsRefused)
{
    ICls *child = ScriptClassOf(TProbeChild::classInfo());
    TCls *base = FindClsByName(u"TProbeBase"_s);
    TComponent *before = base->Owner();
    // The base is already the parent of the child, so the move would close a loop in the class
    // tree. The owner noted before shows that the refusal leaves the tree as it was.
    EXPECT_THROW(DeclareScriptClass(child, u"TProbeBase"_s), TKIVError);
    EXPECT_EQ(base->Owner(), before);
    EXPECT_EQ(as<TCls>(child)->ClsParent(), base);
}

TEST_F(DeclarationClasses, AdapterBindsSignaturesDescribedBeforeAndAfterIt)
{
    ScriptClassOf(TProbeBase::classInfo());
    auto *probe = as<TEntryCls>(FindClsByName(u"TProbeEvent"_s));
    EXPECT_EQ(probe->EventClass(), nullptr);
    // Registered twice: a repeat must neither throw nor disturb the binding made by the first
    // call.
    RegisterEventPackage(TProbeAdapter::classInfo());
    RegisterEventPackage(TProbeAdapter::classInfo());
    EXPECT_EQ(probe->EventClass(), TProbeAdapter::classInfo());
    EXPECT_EQ(probe->EventMethod(), TProbeAdapter::classInfo()->methodAddress(u"MProbeEvent"_s));
    // A signature for which the adapter has no handler stays unbound.
    EXPECT_EQ(as<TEntryCls>(FindClsByName(u"TProbeCheck"_s))->EventClass(), nullptr);

    // The other order: this event type is described only after the adapter is registered, and is
    // bound as it is declared.
    ScriptClassOf(TProbeLate::classInfo());
    EXPECT_EQ(
        as<TEntryCls>(FindClsByName(u"TLateEvent"_s))->EventClass(), TProbeAdapter::classInfo());
}

TEST_F(DeclarationClasses, OnlyEventPackagesRegisterAsAdapters)
{
    // The cast gives both elements one type, without which the braced list would not deduce.
    for (const ClassInfo *cls :
        {TStringList::classInfo(), static_cast<const ClassInfo *>(nullptr)}) {
        EXPECT_THROW(RegisterEventPackage(cls), TKIVError);
    }
}

TEST_F(DeclarationClasses, FiringAnAdapterCallsWithItsParentAndClearsTheArguments)
{
    OwnedPtr<TProbeBase> form(TProbeBase::Create(nullptr));
    TProbeAdapter *adapter = TProbeAdapter::Create(form.get());
    // The parent is what the routine receives as its instance, as seenInstance shows below.
    adapter->SetParentComponent(form.get());
    TObject *seenInstance = nullptr;
    Variant seenFirst;
    adapter->SetRoutine({nullptr, [&](Variant &result, TObject *instance, Variant *args, int) {
                             seenInstance = instance;
                             seenFirst = args[0];
                             result = 1;
                         }});
    Variant args[] = {Variant(3), Variant(4)};
    // The last argument is the highest index, not a count: 1 stands for two arguments, as 0 does
    // for one in the CreateComponent calls.
    EXPECT_EQ(adapter->FireFrom(adapter, args, 1), Variant(1));
    EXPECT_EQ(seenInstance, form.get());
    // The sender takes the first slot before the routine runs, so the routine sees the adapter and
    // not the 3 passed in.
    EXPECT_EQ(VariantToObject(seenFirst), adapter);
    EXPECT_TRUE(args[0].isEmpty());
    EXPECT_TRUE(args[1].isEmpty());
    EXPECT_EQ(adapter->GetParentComponent(), form.get());
}

TEST_F(DeclarationClasses, CreateComponentMakesRegisteredComponents)
{
    ScriptClassOf(TProbeChild::classInfo());
    ScriptClassOf(TStringList::classInfo());
    auto *create = as<TEntryItem>(root->FindItem(u"CreateComponent"_s));
    ASSERT_NE(create, nullptr);
    Variant result;
    Variant name(u"tprobechild"_s);
    create->Call(result, nullptr, &name, 0);
    // The component comes back without an owner, so the caller has to free it.
    OwnedPtr<TObject> made(VariantToObject(result));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), TProbeChild::classInfo());
    EXPECT_EQ(static_cast<TComponent *>(made.get())->Owner(), nullptr);

    struct Case
    {
        QString name;
        const char *reason;
    };
    // Each row fails at a different check. TStringList was registered above, so it is found and
    // gets as far as the component check.
    const Case cases[] = {
        {u"TNoSuchClass"_s, "not found"},
        {u"Integer"_s, "is not class"},
        {u"TStringList"_s, "is not component class"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        Variant argument(c.name);
        try {
            create->Call(result, nullptr, &argument, 0);
            // Without this a call that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const TKIVError &e) {
            // For Integer the text is: ... "CreateComponent" ... "Integer" ... "is not class",
            // with the name spelled as the caller gave it.
            EXPECT_EQ(e.message(),
                uR"( ... "CreateComponent" ... ")"_s + c.name + uR"(" ... ")"_s
                    + QString::fromLatin1(c.reason) + u'"');
        }
    }
}

} // namespace
} // namespace kiv
