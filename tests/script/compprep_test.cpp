/*
 * Prepares components for scripting and checks which script class their routines and named parts
 * are filed under. The first four tests go through prepare(), find the resulting class by its
 * generated name with siteOf(), and run what was compiled with call(). The last one leaves the
 * compiler out: DeclareComponentFields files items straight into the native classes. Forms belong
 * to owner() and parts to their form, so freeing a form takes its parts along.
 */
#include "compprep_fixture.h"
#include "script/declarations/tcomponentfielditem.h"
#include "script/declarations/tsysfielditem.h"

namespace kiv::hostingtest {
namespace {

// A box that publishes a field for its part "Inner".
class TFieldBox : public TScriptTestBox
{
    KIV_CLASS(TFieldBox, TScriptTestBox)

public:
    // The field is published on TFieldBox, so a class derived from it reaches Inner only by
    // inheritance.
    static void describe(ClassBuilder<TFieldBox> &c) { c.field(u"Inner"_s, &TFieldBox::Inner); }
    TScriptTestBox *Inner = nullptr;

protected:
    using TScriptTestBox::TScriptTestBox;
};

// Adds no field of its own, which keeps the class of the instance apart from the class that
// introduces Inner.
class TDerivedFieldBox : public TFieldBox
{
    KIV_CLASS(TDerivedFieldBox, TFieldBox)

protected:
    using TFieldBox::TFieldBox;
};

using CompPrep = PreparationTest;

TEST_F(CompPrep, TheSiteClassIsNamedOwnedAndReusedAndKnowsTheParts)
{
    TScriptTestBox *form = TScriptTestBox::Create(owner());
    TScriptTestBox *part = TScriptTestBox::Create(form);
    part->SetName(u"Part"_s);
    TScriptTestBox::Create(form); // unnamed: no item

    ASSERT_EQ(
        prepare(form, {u"function TМояФорма.Шаг: Integer; begin Result := 5 end;"_s, u"END."_s}),
        QString());
    TSiteInstanceCls *site = siteOf(form);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Name(), SiteClassName(form));
    EXPECT_TRUE(site->Name().startsWith(u"TScriptTestBox_"_s));
    EXPECT_EQ(site->Owner(), form);
    EXPECT_EQ(site->ClsParent(), RegisterNativeClass(TScriptTestBox::classInfo()));
    // The short name is held only while compiling; afterwards a lookup of it finds nothing.
    EXPECT_EQ(FindClsByName(u"T"_s), nullptr);
    // The routine of the unknown class went to the site class, compiled while it was "T".
    EXPECT_EQ(call(site, u"Шаг"_s), Variant(5));
    auto *field = dynamic_cast<TComponentFieldItem *>(site->FindItem(u"Part"_s));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Cls(), RegisterNativeClass(TScriptTestBox::classInfo()));

    // Prepared again: the same class gains the new routine and keeps the old one.
    ASSERT_EQ(
        prepare(form, {u"function TМояФорма.Ещё: Integer; begin Result := 6 end;"_s, u"END."_s}),
        QString());
    EXPECT_EQ(siteOf(form), site);
    EXPECT_EQ(site->Owner(), form);
    EXPECT_EQ(call(site, u"Шаг"_s), Variant(5));
    EXPECT_EQ(call(site, u"Ещё"_s), Variant(6));
    // The part is not declared again.
    EXPECT_EQ(site->FindItem(u"Part"_s), field);

    // Freed with its component.
    const WeakRef<TSiteInstanceCls> alive(site);
    // The site class is owned by the form, so site and field both dangle from here on; only the
    // weak reference may still be asked.
    form->Free();
    EXPECT_FALSE(alive);
}

TEST_F(CompPrep, WhileCompilingTheSiteClassIsTEvenOverADeclaredT)
{
    // A real class named T is in place first, so the compiler has two candidates for that name.
    TCls *declaredT = FindOrDeclareCls(u"T"_s, root);
    TScriptTestBox *form = TScriptTestBox::Create(owner());
    ASSERT_EQ(
        prepare(form, {u"procedure TФорма.Шаг; begin Note('шаг') end;"_s, u"END."_s}), QString());
    EXPECT_EQ(FindClsByName(u"T"_s), declaredT);
    EXPECT_EQ(declaredT->FindItem(u"Шаг"_s), nullptr);
    EXPECT_EQ(call(siteOf(form), u"Шаг"_s), Variant());
    EXPECT_EQ(notes(), QStringList {u"шаг"_s});
}

TEST_F(CompPrep, ACompileErrorComesBackWithTheNameRestored)
{
    TScriptTestBox *form = TScriptTestBox::Create(owner());
    // The first function is complete before the faulty "procedure ;" is reached, so the call below
    // can show that routines compiled ahead of an error stay usable.
    const QString error = prepare(form,
        {u"function TФорма.Раньше: Integer; begin Result := 1 end;"_s, u"procedure ;"_s,
            u"END."_s});
    EXPECT_FALSE(error.isEmpty());
    TSiteInstanceCls *site = siteOf(form);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Name(), SiteClassName(form));
    EXPECT_EQ(FindClsByName(u"T"_s), nullptr);
    EXPECT_EQ(call(site, u"Раньше"_s), Variant(1));
}

TEST_F(CompPrep, ANamedCodeSectionOrNoCodeCompilesNothing)
{
    TScriptTestBox *form = TScriptTestBox::Create(owner());
    // The text could not compile, so an empty error shows that a code name keeps the compiler
    // away. The site class is made all the same.
    EXPECT_EQ(prepare(form, {u"this is no code"_s}, false, u"Имя"_s), QString());
    ASSERT_NE(siteOf(form), nullptr);
    TScriptTestBox *other = TScriptTestBox::Create(owner());
    // An empty list reaches PrepareComponent as a null pointer, and then not even a site class is
    // made.
    EXPECT_EQ(prepare(other, {}), QString());
    EXPECT_EQ(siteOf(other), nullptr);
}

TEST_F(CompPrep, DeclareComponentFieldsFilesPublishedFieldsWhereIntroduced)
{
    TDerivedFieldBox *form = TDerivedFieldBox::Create(owner());
    // Inner matches a published field of the base class, Other matches none, and the third part
    // has no name to declare.
    TScriptTestBox::Create(form)->SetName(u"Inner"_s);
    TScriptTestBox::Create(form)->SetName(u"Other"_s);
    TScriptTestBox::Create(form);
    root->DeclareComponentFields(form);

    TCls *introducing = RegisterNativeClass(TFieldBox::classInfo());
    TCls *own = RegisterNativeClass(TDerivedFieldBox::classInfo());
    auto *inner = dynamic_cast<TSysFieldItem *>(introducing->FindItem(u"Inner"_s));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Cls(), RegisterNativeClass(TScriptTestBox::classInfo()));
    // FindItem also searches the ancestors, so OwnItemExists is needed to show that Inner was not
    // filed on the derived class as well.
    EXPECT_FALSE(own->OwnItemExists(u"Inner"_s));
    auto *other = dynamic_cast<TComponentFieldItem *>(own->FindItem(u"Other"_s));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(own->OwnItemExists(u"Other"_s));
    EXPECT_EQ(other->Cls(), RegisterNativeClass(TScriptTestBox::classInfo()));
    // Known names are not declared twice.
    const int count = own->CompItemCount();
    root->DeclareComponentFields(form);
    EXPECT_EQ(own->CompItemCount(), count);
}

} // namespace
} // namespace kiv::hostingtest
