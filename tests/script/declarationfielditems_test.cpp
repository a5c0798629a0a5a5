/*
 * Reads objects through the kinds of field item a script class can hold, and assigns registered
 * constants to dataset fields and parameters. The items are created under the root by
 * declareItem() and read by read(), which turns the Variant back into an object, null when there
 * is none. The tests move between instances and free objects between reads, because an item may
 * outlive what it points at.
 */
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "foundation/tkiverror.h"
#include "modelfixture.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "script/declarations/tcomponentfielditem.h"
#include "script/declarations/treservedconstitem.h"
#include "script/declarations/tsysfielditem.h"

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

// Publishes an object field, and hears the texts assigned to a field.
class TFieldHolder : public TComponent
{
    KIV_CLASS(TFieldHolder, TComponent)

public:
    static void describe(ClassBuilder<TFieldHolder> &c)
    {
        c.field(u"Partner"_s, &TFieldHolder::Partner);
    }
    // Hooked to OnSetText below; it only records the text, so the length of the list tells how
    // often a field was assigned as text.
    void SetText(TField *, const QString &text) { texts.append(text); }

    TComponent *Partner = nullptr;
    QStringList texts;

protected:
    using TComponent::TComponent;
};

class DeclarationFieldItems : public DeclarationModel
{
protected:
    template<class T> T *declareItem(const QString &name)
    {
        // The root owns the item, so the tests do not free it.
        T *item = T::Create(root);
        item->SetName(name);
        return item;
    }
    static TObject *read(TConstItem *item, TObject *instance)
    {
        Variant value;
        item->GetValue(value, instance);
        return VariantToObject(value);
    }
};

TEST_F(DeclarationFieldItems, ComponentFieldFollowsItsInstanceAndLooksAgainAfterAFree)
{
    OwnedPtr<TComponent> first(TComponent::Create(nullptr));
    OwnedPtr<TComponent> second(TComponent::Create(nullptr));
    TComponent *firstEdit = TComponent::Create(first.get());
    firstEdit->SetName(u"Edit1"_s);
    TComponent *secondEdit = TComponent::Create(second.get());
    secondEdit->SetName(u"Edit1"_s);
    auto *item = declareItem<TComponentFieldItem>(u"Edit1"_s);

    EXPECT_EQ(read(item, first.get()), firstEdit);
    EXPECT_EQ(item->Component(), firstEdit);
    // The component remembered from the first instance must not be answered for the second,
    // although both are named Edit1.
    EXPECT_EQ(read(item, second.get()), secondEdit);
    // Freeing the remembered component clears it from the item, so the next read searches again
    // instead of using a dead pointer.
    secondEdit->Free();
    EXPECT_EQ(item->Component(), nullptr);
    EXPECT_EQ(read(item, second.get()), nullptr);
    TComponent *replacement = TComponent::Create(second.get());
    replacement->SetName(u"Edit1"_s);
    // The failed search before this one was not remembered either.
    EXPECT_EQ(read(item, second.get()), replacement);
    EXPECT_EQ(read(item, nullptr), nullptr);
}

TEST_F(DeclarationFieldItems, StaticAndPublishedFieldsReadTheirObjects)
{
    OwnedPtr<TFieldHolder> holder(TFieldHolder::Create(nullptr));
    OwnedPtr<TComponent> partner(TComponent::Create(nullptr));
    holder->Partner = partner.get();

    auto *published = declareItem<TSysFieldItem>(u"Partner"_s);
    EXPECT_EQ(read(published, holder.get()), partner.get());
    // A plain TComponent publishes no Partner, and reading from it gives null rather than an
    // error.
    EXPECT_EQ(read(published, partner.get()), nullptr);

    TObject *global = partner.get();
    auto *fixed = declareItem<TStaticFieldItem>(u"Global"_s);
    // The item keeps the address of the variable, so the reassignment below shows up without
    // another call.
    fixed->SetVariable(&global);
    EXPECT_EQ(read(fixed, nullptr), partner.get());
    global = holder.get();
    EXPECT_EQ(read(fixed, nullptr), holder.get());

    auto *one = declareItem<TStaticComponentFieldItem>(u"One"_s);
    one->SetComponent(partner.get());
    EXPECT_EQ(read(one, holder.get()), partner.get());
    partner.reset();
    // Unlike the variable above, this item is tied to one component, ignores the instance, and
    // reads null once that component is freed.
    EXPECT_EQ(read(one, holder.get()), nullptr);
    EXPECT_THROW(published->SetValue(holder.get(), 1), TKIVError);
}

TEST_F(DeclarationFieldItems, ConstantsAssignTextOrValueToFieldsAndParameters)
{
    OwnedPtr<TFieldHolder> holder(TFieldHolder::Create(nullptr));
    TMemDataSet *dataSet = TMemDataSet::Create(holder.get());
    dataSet->FieldDefs()->Add(u"N"_s, ftInteger);
    dataSet->Open();
    // A field takes values only while its record is being edited or inserted, so this comes before
    // the assignments.
    dataSet->Append();
    TField *field = dataSet->FieldByName(u"N"_s);
    field->OnSetText = MakeMethod<&TFieldHolder::SetText>(holder.get());
    OwnedPtr<TParams> params(TParams::Create(holder.get()));
    TParam *param = params->CreateParam(ftUnknown, u"P"_s, ptInput);

    auto *text = as<TReservedConstItem>(RegisterConst(u"kivText"_s, u"12"_s));
    auto *number = as<TReservedConstItem>(RegisterConst(u"kivNumber"_s, 5));
    // A text constant goes in as text and so passes through OnSetText; the number below is set as
    // a value and bypasses it, leaving one recorded text.
    field->Assign(text);
    EXPECT_EQ(holder->texts, QStringList {u"12"_s});
    field->Assign(number);
    EXPECT_EQ(field->AsInteger(), 5);
    EXPECT_EQ(holder->texts.size(), 1);

    param->Assign(text);
    EXPECT_EQ(param->Value(), Variant(u"12"_s));
    // The parameter started as ftUnknown and takes its type from the text.
    EXPECT_EQ(param->DataType(), ftString);
    param->Assign(number);
    EXPECT_EQ(param->Value().toInt(), 5);
    // A target that does not know constants refuses the assignment.
    EXPECT_THROW(holder->Assign(number), EConvertError);
}

} // namespace
} // namespace kiv
