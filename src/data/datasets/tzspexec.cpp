#include "data/datasets/tzspexec.h"

#include "data/bindings/tkivlocationcontrol.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/datasets/paramfilling.h"
#include "data/descriptors/tdblistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace tzspexec {

const QString mainListID = u"KIV"_s;

template<class T> T *publishedObject(TObject *object, const QString &name)
{
    if (!object || !IsPublishedProp(object, name))
        return nullptr;
    TObject *value = GetObjectProp(object, name);
    return value && value->InheritsFrom(T::classInfo()) ? static_cast<T *>(value) : nullptr;
}

QString withoutParam(QString params, const QString &name)
{
    params.remove(u",:"_s + name);
    params.remove(u", :"_s + name);
    return params;
}

QString selectAllFrom(const QString &name, const QString &params)
{
    return u"SELECT * FROM "_s + name + u'(' + params + u')';
}

// An alias of the aliases table without a connection of its own shares the global one.
TSelectProcKind selectProcKindOf(TKIVLocationControl *control)
{
    TConnDesc *conn = nullptr;
    if (TAliasDesc *alias = AsClassOrNil<TAliasDesc>(control->GetAliasDesc()))
        conn = alias->GetConnDesc();
    else
        conn = AsClassOrNil<TConnDesc>(control->GetConnDesc());
    return conn ? conn->SelectProcKind() : spkUnknown;
}

TDBListDesc *listDescOf(TKIVLocationControl *control)
{
    TDataSetDesc *list = control->GetDataSetDesc();
    return list && list->InheritsFrom(TDBListDesc::classInfo()) ? static_cast<TDBListDesc *>(list)
                                                                : nullptr;
}

} // namespace tzspexec

using namespace tzspexec;

TDataSet *TZSPExec::DataSet() const
{
    TPersistent *owner = GetOwner();
    return owner && owner->InheritsFrom(TDataSet::classInfo()) ? static_cast<TDataSet *>(owner)
                                                               : nullptr;
}

TKIVLocationControl *TZSPExec::ListControl() const
{
    return publishedObject<TKIVLocationControl>(DataSet(), u"ListControl"_s);
}

TParams *TZSPExec::DataSetParams() const
{
    return publishedObject<TParams>(DataSet(), u"Params"_s);
}

void TZSPExec::Changed(TSPExecChanges)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || dataSet->Active())
        return;
    TKIVLocationControl *control = ListControl();
    if (!control || !control->GetAliasDesc() || Name().isEmpty())
        return;
    if (const std::optional<QString> text = CallText()) {
        auto *query = QueryObjectInterface<IQueryControl>(dataSet);
        if (query && query->GetSQLText() != *text)
            query->SetSQLText(*text);
    }
    FillParams();
}

std::optional<QString> TZSPExec::CallText()
{
    TKIVLocationControl *control = ListControl();
    if (!control)
        return std::nullopt;
    if (TDBListDesc *list = listDescOf(control); list && !list->ExecName().isEmpty())
        return execNameText(list->ExecName());
    if (Name().startsWith(u'*'))
        return selectAllFrom(control->QualifyObjectName(Name().mid(1)), Params());
    const QString name = control->QualifyObjectName(Name());
    switch (selectProcKindOf(control)) {
    case spkExec:
        return u"EXEC "_s + name + u' ' + Params();
    case spkSelect:
        return selectAllFrom(name, Params());
    case spkCursor:
        return cursorText(name);
    case spkUnknown:
    case spkCall:
        break;
    }
    return std::nullopt;
}

// The list's own call text; "?" and "/" separate the statements of a two-step call on
// PostgreSQL, the first taking the parameters without ORDER, the "/" form also without FILTER.
std::optional<QString> TZSPExec::execNameText(const QString &execName) const
{
    if (DatabaseKind().Kind != TDatabaseKind::PostgreSQL)
        return std::nullopt;
    const QString withoutOrder = withoutParam(Params(), u"ORDER"_s);
    const QString withoutFilter = withoutParam(withoutOrder, u"FILTER"_s);
    for (const auto &[separator, params] :
        {std::pair {u'?', withoutOrder}, std::pair {u'/', withoutFilter}}) {
        if (execName.contains(separator)) {
            QString text = execName;
            text.replace(separator, u'(' + params + u") ; SELECT * FROM "_s);
            return u"SELECT "_s + text;
        }
    }
    return selectAllFrom(execName, Params());
}

// A cursor-returning procedure is read through TABLE(), unless the list names a result table it
// fills; then it is only called.
QString TZSPExec::cursorText(const QString &qualified) const
{
    TKIVLocationControl *control = ListControl();
    QString name = qualified;
    if (control->GetListName() == mainListID) {
        TKIVDescList *registry = DescListsIfAny();
        if (TListDesc *known = registry ? registry->FindList(Name()) : nullptr)
            name = known->TableName();
    }
    TDBListDesc *list = listDescOf(control);
    if (list && !list->GetTempTableName(0).isEmpty())
        return u"CALL "_s + name + u'(' + Params() + u')';
    QString text = u"SELECT * FROM TABLE("_s + name + u'(' + Params() + u"))"_s;
    TParams *params = DataSetParams();
    TParam *filter = params ? params->FindParam(u"FILTER"_s) : nullptr;
    const QString condition = filter ? VarToStrDef(filter->Value(), QString()) : QString();
    if (!condition.isEmpty())
        text += u" RES where "_s + condition;
    return text;
}

void TZSPExec::FillParams()
{
    TDataSet *dataSet = DataSet();
    TParams *params = DataSetParams();
    if (!dataSet || !params)
        return;
    for (int index = 0; index < params->Count(); ++index) {
        TParam *param = params->Items(index);
        if (FillParamValue(dataSet, param))
            continue;
        // A plain name the master data set has a field of is left to the master link, which
        // fills it at the open and follows the master's moves: binding it to Null here kept the
        // master's value from it for good.
        if (TField *field = FindMasterField(dataSet, param->Name());
            field && field->DataSet()->Active()) {
            param->SetBound(false);
            continue;
        }
        if (param->DataType() == ftUnknown) {
            param->SetDataType(ftInteger);
            param->SetValue(Variant::null());
            // A default, not a binding: a master's field of the name still fills it.
            param->SetBound(false);
        }
    }
}

} // namespace kiv
