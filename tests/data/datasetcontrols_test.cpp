/*
 * Checks the control objects attached to fields and data sets: what they answer while their target
 * lives, and what becomes of them once it closes or is freed. Field controls can stand alone or be
 * filed with a data-set control, which finds them by field name. Parameter tests reach one
 * collection by three routes: the database control, the TDataParam items it hands out, and the
 * IrDataParams interface queried from the data set. Each route ends in the control's virtual
 * accessors, which TParamsControl maps onto a real TParams, while the plain TDBControl shows the
 * answers without one.
 */
#include "data/bindings/tdataparam.h"
#include "data/bindings/tdatasetcontrol.h"
#include "data/bindings/tdbcontrol.h"
#include "data/bindings/tfieldcontrol.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/classes/weakref.h"
#include "platform/db/tparams.h"
#include "support/datafixture.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;

// A data-set control over a TParams collection, the way the database binding reads parameters.
class TParamsControl : public TDBControl
{
    KIV_CLASS(TParamsControl, TDBControl)

public:
    // Owned by the control, so freeing the control frees every parameter too; items handed out
    // earlier have to notice that.
    OwnedPtr<TParams> params {TParams::Create()};

    // Hands out a borrowed pointer; the collection stays with the control.
    TCollection *GetParams() override { return params.get(); }
    QString GetParamName(TCollectionItem *item) override { return param(item)->Name(); }
    void SetParamName(TCollectionItem *item, const QString &name) override
    {
        param(item)->SetName(name);
    }
    Variant GetParamValue(TCollectionItem *item) override { return param(item)->Value(); }
    void SetParamValue(TCollectionItem *item, const Variant &value) override
    {
        param(item)->SetValue(value);
    }
    TFieldType GetParamDataType(TCollectionItem *item) override { return param(item)->DataType(); }
    void SetParamDataType(TCollectionItem *item, TFieldType type) override
    {
        param(item)->SetDataType(type);
    }
    int GetParamType(TCollectionItem *item) override { return param(item)->ParamType(); }
    void SetParamType(TCollectionItem *item, TParamType type) override
    {
        param(item)->SetParamType(type);
    }

protected:
    using TDBControl::TDBControl;

private:
    // The cast is unchecked, so each accessor above must be given an item of a TParams collection.
    static TParam *param(TCollectionItem *item) { return static_cast<TParam *>(item); }
};

class KivFieldControls : public DataLayerTest
{
protected:
    TDataSet *dataSet = makeDataSet(u"Orders"_s);
    // Initialised from dataSet, so it must stay declared after it. The field is dynamic: the
    // pointer is good only until the data set closes.
    TField *name = dataSet->FieldByName(u"NAME"_s);
};

TEST_F(KivFieldControls, AFieldAnswersItsControl)
{
    TFieldControl *control = track(TFieldControl::Create(name));
    EXPECT_EQ(control->GetField(), name);
    EXPECT_EQ(control->GetDataSet(), dataSet);
    EXPECT_TRUE(control->HasField());
    EXPECT_TRUE(control->HasDataSet());
    EXPECT_EQ(control->GetFieldName(), u"NAME"_s);
    EXPECT_EQ(GetStrProp(control, u"FieldName"_s), u"NAME"_s);

    // The field is asked here, not the control: it answers for the interfaces of the control
    // attached to it.
    IrFieldControl *published = nullptr;
    ASSERT_TRUE(QueryObjectInterface(name, published));
    EXPECT_EQ(published->GetFieldName(), u"NAME"_s);
    // The caption stays empty and does not fall back to the field name.
    EXPECT_EQ(published->GetCaption(), u""_s);
    IFieldControl *own = nullptr;
    ASSERT_TRUE(QueryObjectInterface(name, own));
    EXPECT_EQ(own->GetFieldControl(), control);

    // A control that was never filed with a data-set control outlives its field. It then answers
    // nil and a placeholder name, and has to be freed by hand at the end.
    dataSet->Close();
    EXPECT_EQ(control->GetField(), nullptr) << "the dynamic field went with the close";
    EXPECT_EQ(control->GetFieldName(), u"(Field = nil)"_s);
    EXPECT_EQ(control->GetDataSet(), nullptr);
    EXPECT_FALSE(control->HasField());
    EXPECT_FALSE(control->HasDataSet());
    control->Free();
}

TEST_F(KivFieldControls, AssigningGoesThroughTheField)
{
    TField *id = dataSet->FieldByName(u"ID"_s);
    // Puts the data set into insert state, without which the field values below could not be set.
    dataSet->Append();
    name->SetAsString(u"12"_s);
    TFieldControl *control = track(TFieldControl::Create(name));

    // With the control as source, the value is read from its field: the text "12" of NAME arrives
    // in ID as the integer 12.
    id->Assign(control);
    EXPECT_EQ(id->AsInteger(), 12);

    id->SetAsInteger(7);
    // With the control as target, the value is written to its field: 7 from ID becomes the text
    // "7" in NAME.
    control->Assign(id);
    EXPECT_EQ(name->AsString(), u"7"_s);

    dataSet->Cancel();
    dataSet->Close();
    control->Assign(id);
    EXPECT_EQ(control->GetField(), nullptr) << "without a field nothing happens";
    control->Free();
}

class KivDataSetControls : public DataLayerTest
{
protected:
    TDataSet *dataSet = makeDataSet(u"Orders"_s);
    TDataSetControl *control = track(TDataSetControl::Create(dataSet));

    // Makes a control for the field and files it with the data-set control. The field is looked up
    // on each call, so the helper also works after a reopen, when the earlier field objects are
    // gone.
    TFieldControl *fieldControl(const QString &name)
    {
        TFieldControl *made = track(TFieldControl::Create(dataSet->FieldByName(name)));
        control->AddFieldControl(made);
        return made;
    }
};

TEST_F(KivDataSetControls, ActiveFollowsTheDataSet)
{
    EXPECT_TRUE(control->GetActive());
    EXPECT_TRUE(GetOrdProp(control, u"Active"_s));
    // Closing only ends the active state; the link to the data set is lost when the data set
    // itself is freed. The control survives both.
    dataSet->Close();
    EXPECT_FALSE(control->GetActive());
    EXPECT_TRUE(control->HasDataSet());
    dataSet->Free();
    EXPECT_FALSE(control->HasDataSet());
    EXPECT_FALSE(control->GetActive());
}

TEST_F(KivDataSetControls, FieldControlsAreFoundByFieldName)
{
    TFieldControl *id = fieldControl(u"ID"_s);
    TFieldControl *name = fieldControl(u"NAME"_s);
    // The lower-case name finds the control of ID, so the lookup ignores case.
    EXPECT_EQ(control->FindFieldControl(u"id"_s), id);
    EXPECT_EQ(control->FieldControlByName(u"NAME"_s), name);
    // For an unknown name the Find method returns nil and the ByName method raises, with the text
    // of the underlying string list.
    EXPECT_EQ(control->FindFieldControl(u"CODE"_s), nullptr);
    EXPECT_EQ(datatest::messageOf([&] { control->FieldControlByName(u"CODE"_s); }),
        u"TFastStringList.ItemByName('CODE') = nil"_s);
}

TEST_F(KivDataSetControls, AFieldThatGoesTakesItsControlAlong)
{
    TFieldControl *id = fieldControl(u"ID"_s);
    fieldControl(u"NAME"_s);
    const WeakRef<TFieldControl> watched(id);
    // Closing frees the dynamic fields, and each filed control goes with its field. The weak
    // reference shows this without touching the freed control.
    dataSet->Close();
    EXPECT_FALSE(watched) << "freed with its field";
    EXPECT_EQ(control->FieldControls()->Count(), 0);

    // Opening again creates new field objects, so a new control can be filed under ID, whose old
    // entry is gone.
    dataSet->Open();
    TFieldControl *fresh = fieldControl(u"ID"_s);
    EXPECT_EQ(control->FindFieldControl(u"ID"_s), fresh);
    // The other direction: the field stays, and the control takes itself off the list when freed.
    fresh->Free();
    EXPECT_EQ(control->FindFieldControl(u"ID"_s), nullptr) << "a control freed alone leaves";
}

// A second control filed under the same field name takes over the name; each goes with its own
// field.
TEST_F(KivDataSetControls, AControlOfAnOlderFieldGoesWithThatField)
{
    // Fetched first, so that the older field can be freed on its own while its data set stays
    // open.
    TField *oldName = dataSet->FieldByName(u"NAME"_s);
    TFieldControl *old = fieldControl(u"NAME"_s);
    TDataSet *other = makeDataSet(u"Other"_s);
    TFieldControl *newer = track(TFieldControl::Create(other->FieldByName(u"NAME"_s)));
    control->AddFieldControl(newer);
    const WeakRef<TFieldControl> watchedOld(old);
    const WeakRef<TFieldControl> watchedNewer(newer);

    // Both controls were filed under NAME, so the removal must go by the control and not by the
    // name; otherwise the newer entry would be lost here.
    oldName->Free();
    EXPECT_FALSE(watchedOld);
    EXPECT_TRUE(watchedNewer);
    EXPECT_EQ(control->FindFieldControl(u"NAME"_s), newer);
    other->Close();
    EXPECT_FALSE(watchedNewer);
    EXPECT_EQ(control->FieldControls()->Count(), 0);
}

class KivDBControls : public DataLayerTest
{
protected:
    TDataSet *dataSet = makeDataSet(u"Orders"_s);
};

// The plain TDBControl has no collection behind it, so counts are 0, lookups are nil, and clearing
// must simply do nothing.
TEST_F(KivDBControls, WithoutParametersEveryLookupIsNil)
{
    TDBControl *control = track(TDBControl::Create(dataSet));
    EXPECT_EQ(control->ParamCount(), 0);
    EXPECT_EQ(control->ParamItem(0), nullptr);
    EXPECT_EQ(control->DataItem(0), nullptr);
    EXPECT_EQ(control->FindDataItem(u"ID"_s), nullptr);
    EXPECT_EQ(control->FindParam(u"ID"_s), nullptr);
    EXPECT_EQ(control->ParseSQL(u"select :ID"_s, true), u""_s);
    control->ClearParams();

    IrDataParams *params = nullptr;
    ASSERT_TRUE(QueryObjectInterface(dataSet, params));
    EXPECT_EQ(params->GetCount(), 0);
    EXPECT_EQ(params->GetItem(0), nullptr);
    EXPECT_EQ(params->FindItem(u"ID"_s), nullptr);
    // The interface came from the data set, yet the object behind it is the control.
    EXPECT_EQ(params->GetOwnerObject(), control);
    EXPECT_THROW(params->ItemByName(u"ID"_s), EDatabaseError);
    // Called a second time because EXPECT_THROW does not give the message, which starts with the
    // name of the data set.
    EXPECT_EQ(datatest::messageOf([&] { params->ItemByName(u"ID"_s); }),
        u"Orders: Parameter \"ID\" not found"_s);
}

TEST_F(KivDBControls, ParametersAreFoundIgnoringCase)
{
    TParamsControl *control = track(TParamsControl::Create(dataSet));
    control->params->CreateParam(ftInteger, u"ID"_s, ptInput);
    control->params->CreateParam(ftString, u"Название"_s, ptInput);
    // Differs from the first parameter only in case. Every spelling of the name must therefore
    // lead to index 0, never to index 2.
    control->params->CreateParam(ftString, u"id"_s, ptInput);

    EXPECT_EQ(control->ParamCount(), 3);
    EXPECT_EQ(control->FindParam(u"id"_s), control->params->Items(0)) << "the first of the name";
    // Case is ignored for Cyrillic letters as well, not just for ASCII.
    EXPECT_EQ(control->FindParam(u"НАЗВАНИЕ"_s), control->params->Items(1));
    EXPECT_EQ(control->ParamByName(u"Id"_s), control->params->Items(0));
    EXPECT_EQ(control->FindParam(u"CODE"_s), nullptr);
    EXPECT_THROW(control->ParamByName(u"CODE"_s), EDatabaseError);
    // One past the last index and a negative index both give nil instead of raising.
    EXPECT_EQ(control->ParamItem(3), nullptr);
    EXPECT_EQ(control->ParamItem(-1), nullptr);
}

TEST_F(KivDBControls, DataItemsReadAndWriteThroughTheControl)
{
    TParamsControl *control = track(TParamsControl::Create(dataSet));
    control->params->CreateParam(ftInteger, u"ID"_s, ptInput);
    control->params->CreateParam(ftString, u"NAME"_s, ptOutput);
    // Clears the mark so that the check below can only see the one set by writing a value.
    control->SetParamsModified(false);

    std::shared_ptr<TDataParam> item = control->DataItemByName(u"name"_s);
    EXPECT_EQ(item->GetName(), u"NAME"_s);
    EXPECT_EQ(item->GetIndex(), 1);
    EXPECT_EQ(item->GetDataType(), ftString);
    EXPECT_EQ(item->GetParamType(), ptOutput);
    // The value travels from the item through the control's SetParamValue into the TParam, and
    // marks the parameters as modified on the way.
    item->SetValue(u"Иванов"_s);
    EXPECT_TRUE(control->ParamsModified());
    EXPECT_EQ(control->params->Items(1)->Value(), Variant(u"Иванов"_s));
    EXPECT_EQ(item->GetValue(), Variant(u"Иванов"_s));

    control->SetParamsModified(false);
    item->SetName(u"TITLE"_s);
    item->SetDataType(ftMemo);
    item->SetParamType(ptInputOutput);
    EXPECT_FALSE(control->ParamsModified()) << "only values mark the parameters";
    EXPECT_EQ(control->params->Items(1)->Name(), u"TITLE"_s);
    EXPECT_EQ(control->params->Items(1)->DataType(), ftMemo);
    EXPECT_EQ(control->params->Items(1)->ParamType(), ptInputOutput);

    // Moves the parameter itself: ID, TITLE becomes TITLE, ID. The item follows its parameter to
    // index 0 and does not stay with position 1.
    item->SetIndex(0);
    EXPECT_EQ(control->params->Items(0)->Name(), u"TITLE"_s);
    EXPECT_EQ(item->GetIndex(), 0);
    EXPECT_EQ(control->DataItemOf(control->params->Items(1))->GetName(), u"ID"_s);
}

TEST_F(KivDBControls, TheBaseControlKnowsNothingOfAParameter)
{
    TDBControl *control = track(TDBControl::Create(dataSet));
    // A collection the control knows nothing about; only the item ties its parameter to the
    // control.
    OwnedPtr<TParams> params(TParams::Create());
    TParam *param = params->CreateParam(ftInteger, u"ID"_s, ptInput);
    param->SetValue(5);
    std::shared_ptr<TDataParam> item = control->DataItemOf(param);
    EXPECT_EQ(item->GetName(), u""_s);
    EXPECT_EQ(item->GetDataType(), ftUnknown);
    // The accessor returns a plain int, and -1 stands for no known type; hence the comparison as a
    // number.
    EXPECT_EQ(int(item->GetParamType()), -1);
    EXPECT_TRUE(VarIsNull(item->GetValue()));
    control->SetParamsModified(false);
    // The base accessor drops the 7 and the parameter keeps its 5, but the mark is set all the
    // same: it follows the write through the item, not a change in the collection.
    item->SetValue(7);
    EXPECT_EQ(param->Value(), Variant(5));
    EXPECT_TRUE(control->ParamsModified());
}

// Items handed out through the interface stay valid while their parameter lives; one whose
// parameter or control went raises instead of reaching freed memory.
TEST_F(KivDBControls, HandedOutItemsOutliveNothingTheyPointAt)
{
    TParamsControl *control = track(TParamsControl::Create(dataSet));
    control->params->CreateParam(ftInteger, u"ID"_s, ptInput);
    IrDataParams *params = nullptr;
    ASSERT_TRUE(QueryObjectInterface(dataSet, params));
    IrDataItem *byIndex = params->GetItem(0);
    // The pointers themselves are compared: lookup by index and by name must not create separate
    // items.
    EXPECT_EQ(params->FindItem(u"id"_s), byIndex) << "one item per parameter";
    EXPECT_EQ(params->ItemByName(u"ID"_s), byIndex);
    byIndex->SetValue(3);
    EXPECT_EQ(control->params->Items(0)->Value(), Variant(3));

    // The shared pointer keeps the item alive past the Clear below, but not the parameter behind
    // it.
    std::shared_ptr<TDataParam> kept = control->DataItem(0);
    params->Clear();
    EXPECT_EQ(params->GetCount(), 0);
    EXPECT_THROW(kept->GetValue(), EDatabaseError);
    EXPECT_EQ(datatest::messageOf([&] { kept->GetValue(); }),
        u"Параметр набора данных больше не существует"_s);

    // The second way to lose the target: here the parameter is not removed by itself but goes with
    // the control that owns it.
    control->params->CreateParam(ftInteger, u"ID"_s, ptInput);
    std::shared_ptr<TDataParam> again = control->DataItem(0);
    control->Free();
    EXPECT_THROW(again->SetValue(1), EDatabaseError);
}

TEST_F(KivDBControls, TheConnectionIsTheDataSets)
{
    // Relies on makeDataSet building a TProbeDataSet, whose connection member can be set directly.
    auto *probe = static_cast<datatest::TProbeDataSet *>(dataSet);
    TDBControl *control = track(TDBControl::Create(dataSet));
    EXPECT_EQ(control->GetConnection(), nullptr);
    // Any component will do as the connection, since only its identity is compared.
    probe->connection = owner();
    EXPECT_EQ(control->GetConnection(), owner());

    // A control may sit on a component that is no data set; it then has no connection to report.
    TComponent *plain = TComponent::Create(owner());
    EXPECT_EQ(track(TDBControl::Create(plain))->GetConnection(), nullptr) << "no data set";
}

} // namespace
} // namespace kiv
