/*
 * Turns a property's parameter text into a type or a value for data-set fields and statement
 * parameters. SetParamName sorts the text on entry: a leading "=" is read as a type code, anything
 * else is kept as the keyword. AssignTo later fills the target, the default text first and then,
 * for a parameter, what the keyword yields.
 */
#include "data/descriptors/tdbpropdesc.h"

#include "data/datasets/tkivcounter.h"
#include "foundation/kivlib.h"
#include "platform/core/datetime.h"
#include "platform/core/numbertext.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Letters are matched exactly, so a lower-case "d" gives ftUnknown.
TFieldType typeOfCode(QChar letter)
{
    switch (letter.unicode()) {
    case '@':
        return ftDateTime;
    case 'A':
        return ftString;
    case 'D':
        return ftDate;
    case 'I':
        return ftInteger;
    case 'L':
        return ftBoolean;
    case 'N':
        return ftFloat;
    case 'T':
        return ftTime;
    default:
        return ftUnknown;
    }
}

// The data set whose parameter list holds the parameter; nil for a free-standing one.
TDataSet *dataSetOfParam(const TParam *param)
{
    // Climbs the chain of owners until one is a data set or the chain ends.
    for (TPersistent *owner = param->GetOwner(); owner; owner = owner->GetOwner()) {
        if (owner->InheritsFrom(TDataSet::classInfo()))
            return static_cast<TDataSet *>(owner);
    }
    return nullptr;
}

} // namespace

void TDBPropDesc::describe(ClassBuilder<TDBPropDesc> &c)
{
    c.implements<IrSearchFieldDesc>();
    c.prop(u"DataSize"_s, &TDBPropDesc::DataSize);
    c.prop(u"DefaultValue"_s, &TDBPropDesc::DefaultValue, &TDBPropDesc::SetDefaultValue);
    c.prop(u"FieldType"_s, &TDBPropDesc::FieldType);
    c.prop(u"ModifySQL"_s, &TDBPropDesc::ModifySQL, &TDBPropDesc::SetModifySQL);
    c.prop(u"ParamName"_s, &TDBPropDesc::ParamName, &TDBPropDesc::SetParamName);
    c.prop(u"Search"_s, &TDBPropDesc::Search, &TDBPropDesc::SetSearch);
}

void TDBPropDesc::SetParamName(const QString &value)
{
    if (!value.startsWith(u'=')) {
        m_dbTexts.set(ParamNameText, value);
        return;
    }
    // "=A30" gives ftString with size 30 and "=D" gives ftDate with size 0. A lone "=" or an
    // unknown letter resets both, and digits after an unknown letter are not read.
    const TFieldType type = value.size() > 1 ? typeOfCode(value.at(1)) : ftUnknown;
    int size = 0;
    if (type != ftUnknown && value.size() > 2)
        size = StrToInt(value.mid(2));
    // Assigned only after the conversion, so a size that raises leaves the earlier type and size
    // in place.
    m_fieldType = type;
    m_dataSize = size;
}

void TDBPropDesc::AssignTo(TPersistent *dest)
{
    if (dest && dest->InheritsFrom(TField::classInfo())) {
        if (!DefaultValue().isEmpty())
            static_cast<TField *>(dest)->SetEditText(DefaultValue());
        return;
    }
    if (dest && dest->InheritsFrom(TParam::classInfo())) {
        auto *param = static_cast<TParam *>(dest);
        if (!DefaultValue().isEmpty())
            param->SetText(DefaultValue());
        // Runs after the default text, so a keyword that yields a value replaces it and an unknown
        // keyword leaves it.
        assignKeyword(param);
        return;
    }
    TFieldDesc::AssignTo(dest);
}

void TDBPropDesc::assignKeyword(TParam *param) const
{
    const QString keyword = ParamName().toUpper();
    const TFieldType type = param->DataType();
    if (keyword.startsWith(u"COUNTER"_s)) {
        int counterId = 0;
        // "COUNTER" has 7 characters: "COUNTER12" asks for counter 12 and plain "COUNTER" for
        // counter 0. A tail that is no number leaves the default.
        if (keyword.size() > 7 && !TryStrToInt(keyword.mid(7), counterId))
            return;
        // The counter of the parameter's own database, never another connection's.
        if (TKIVCounter *counter = CounterOfDataSet(dataSetOfParam(param)))
            counter->FillParam(counterId, param);
    } else if (keyword == u"CLEAR"_s) {
        // Marked as bound after clearing, so the empty parameter counts as supplied.
        param->Clear();
        param->SetBound(true);
    } else if (keyword == u"SPACE"_s) {
        param->SetText(QString());
    } else if (keyword == u"DATE"_s) {
        // Parameters of other types keep the default text; the same holds for TIME below.
        if (type == ftDate)
            param->SetAsDate(WorkDate());
        else if (type == ftDateTime)
            param->SetAsDateTime(WorkDate());
    } else if (keyword == u"TIME"_s) {
        if (type == ftTime)
            param->SetAsTime(Time());
        else if (type == ftDateTime)
            param->SetAsDateTime(Time());
    } else if (keyword == u"NOW"_s) {
        if (type == ftDateTime)
            param->SetAsDateTime(Now());
        else
            param->SetText(NewUniqueKey(0));
    } else if (keyword == u"NOW0"_s || keyword == u"NOW16"_s || keyword == u"NOW41"_s) {
        // The digits after "NOW" are the argument, 16 for "NOW16". Unlike plain NOW, these give a
        // key even to a date-time parameter.
        param->SetText(NewUniqueKey(keyword.mid(3).toInt()));
    }
}

} // namespace kiv
