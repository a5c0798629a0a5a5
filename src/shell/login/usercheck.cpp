/*
 * Checks a user name and password through a stored procedure whose name, parameters and way of
 * answering depend on the database server. UserCheckCallFor describes the call as plain data
 * without touching a data set, PrepareUserCheck points a data set at the procedure, and
 * RunUserCheck fills the parameters, runs it and turns the answer into an identifier and a
 * privileged mark. The steps go in that order, since RunUserCheck relies on the data set already
 * having its parameters.
 */
#include "shell/login/usercheck.h"

#include "foundation/kivdbintf.h"
#include "platform/classes/rtti.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "shell/shellmessages.h"

namespace kiv {

namespace usercheck {

// Declared sizes, not lengths of the values: LICNAME goes out as an empty string and still needs
// room for what comes back.
constexpr int kNameSize = 255;
constexpr int kLicenceSize = 1024;

TUserCheckParam textParam(const QString &name, const QString &value, int size, TParamType dir)
{
    return {name, Variant(value), ftString, size, dir};
}

// The identifier and licence name every kind but SQL Server passes; the identifier's value
// carries its type.
void addOutputs(TUserCheckCall &call, const Variant &idValue, TFieldType idType)
{
    call.Params.push_back({QStringLiteral("ID"), idValue, idType, -1, ptInputOutput});
    call.Params.push_back(
        textParam(QStringLiteral("LICNAME"), QString(), kLicenceSize, ptInputOutput));
}

// What differs by server kind beyond the procedure's name and parameter text.
struct KindPlan
{
    // Credentials passed as ptInputOutput let the procedure answer in them: with OutputParams,
    // UPASS carries the password in and the privileged mark out.
    TParamType credentials;
    bool passesOutputs;
    bool floatId;
    TUserCheckRun run;
    TUserCheckReadBack readBack;
};

KindPlan planFor(TDatabaseKind kind)
{
    switch (kind) {
    case TDatabaseKind::PostgreSQL:
        return {ptInput, true, false, TUserCheckRun::Open, TUserCheckReadBack::FirstColumn};
    case TDatabaseKind::Other:
        return {ptInput, false, false, TUserCheckRun::Open, TUserCheckReadBack::Fields};
    // An unknown kind is called as Oracle is. There is no default label, so a kind added to the
    // enum without a case here gets this plan too.
    case TDatabaseKind::Unknown:
    case TDatabaseKind::Oracle:
        break;
    }
    return {ptInputOutput, true, true, TUserCheckRun::Execute, TUserCheckReadBack::OutputParams};
}

int identifierOf(const Variant &value)
{
    return value.isEmpty() || value.isNull() ? 0 : value.toInt();
}

// The type the value binds as, the given one when the value tells none.
TFieldType bindingType(const TUserCheckParam &param)
{
    const TFieldType derived = ValueFieldType(param.Value, ftUnknown);
    return derived == ftUnknown ? param.DataType : derived;
}

void fillParam(TParam *target, const TUserCheckParam &param)
{
    const TFieldType type = bindingType(param);
    // A parameter may still have another type; it is then cleared before the type changes, and the
    // value goes in last, once type, direction and size are set.
    if (target->DataType() != type) {
        target->Clear();
        target->SetDataType(type);
    }
    target->SetParamType(param.Direction);
    target->SetSize(param.Size);
    target->SetValue(param.Value);
}

TParams *requireParams(TDataSet *dataSet)
{
    TParams *params = ProcParamsOf(dataSet);
    if (!params)
        throw EDatabaseError(QString::fromUtf16(shellmsg::kNoProcParams).arg(dataSet->Name()));
    return params;
}

} // namespace usercheck

TUserCheckCall UserCheckCallFor(
    const TDatabaseKindRecord &kind, const QString &userName, const QString &password)
{
    using namespace usercheck;
    TUserCheckCall call;
    if (kind.SqlOledb) {
        call.Procedure = QStringLiteral("XP_USER");
        call.ParamText
            = QStringLiteral(":UNAME OUTPUT, :UPASS OUTPUT, :ID OUTPUT, :LICNAME OUTPUT");
    } else if (kind.Kind == TDatabaseKind::Other) {
        call.Procedure = QStringLiteral("SP_USER");
        call.ParamText = QStringLiteral(":UNAME, :UPASS");
    } else {
        call.Procedure = QStringLiteral("XP_USER");
        call.ParamText = QStringLiteral(":UNAME, :UPASS, :ID, :LICNAME");
    }
    // For PostgreSQL this yields UNAME, UPASS, an integer ID of 0 and LICNAME, in the order of the
    // parameter text, as RunUserCheck matches them by position.
    const KindPlan plan = planFor(kind.Kind);
    call.Params = {textParam(QStringLiteral("UNAME"), userName, kNameSize, plan.credentials),
        textParam(QStringLiteral("UPASS"), password, kNameSize, plan.credentials)};
    if (plan.passesOutputs)
        addOutputs(
            call, plan.floatId ? Variant(0.0) : Variant(0), plan.floatId ? ftFloat : ftInteger);
    call.Run = plan.run;
    call.ReadBack = plan.readBack;
    return call;
}

TParams *ProcParamsOf(TDataSet *dataSet)
{
    // The property is looked up before it is read and its object's class is checked before the
    // cast, so a "Params" of another class gives nil as well.
    if (!dataSet || !GetPropInfo(dataSet, QStringLiteral("Params")))
        return nullptr;
    TObject *params = GetObjectProp(dataSet, QStringLiteral("Params"));
    return params && params->InheritsFrom(TParams::classInfo()) ? static_cast<TParams *>(params)
                                                                : nullptr;
}

void PrepareUserCheck(TDataSet *dataSet, const TUserCheckCall &call)
{
    ISelectProc *proc = Supports<ISelectProc>(dataSet);
    if (!proc)
        throw EDatabaseError(QString::fromUtf16(shellmsg::kNotAProcDataSet).arg(dataSet->Name()));
    if (proc->GetName() == call.Procedure)
        return;
    dataSet->Close();
    // Clearing the text first keeps the old procedure's parameters from being paired with the new
    // name.
    proc->SetParams(QString());
    proc->SetName(call.Procedure);
    proc->SetParams(call.ParamText);
}

TUserCheckResult RunUserCheck(TDataSet *dataSet, const TUserCheckCall &call)
{
    using namespace usercheck;
    TParams *params = requireParams(dataSet);
    for (std::size_t i = 0; i < call.Params.size(); ++i) {
        // Parameters beyond those of the call are left as they are; one too few stops the check
        // before anything is run.
        if (int(i) >= params->Count())
            throw EDatabaseError(dbMessage(DbMessage::ParameterNotFound, {call.Params[i].Name}));
        fillParam(params->Items(int(i)), call.Params[i]);
    }
    // Closed so that Open runs the procedure with the values just set instead of leaving an
    // earlier answer in place.
    dataSet->Close();
    if (call.Run == TUserCheckRun::Execute) {
        IQueryControl *query = Supports<IQueryControl>(dataSet);
        if (!query)
            throw EDatabaseError(QString::fromUtf16(shellmsg::kCannotExecute).arg(dataSet->Name()));
        query->Execute();
    } else {
        dataSet->Open();
    }
    TUserCheckResult result;
    switch (call.ReadBack) {
    case TUserCheckReadBack::FirstColumn:
        // An answer without a row or a column leaves Id at 0, which refuses the user.
        if (dataSet->FieldCount() > 0 && !dataSet->IsEmpty()) {
            dataSet->First();
            result.Id = identifierOf(dataSet->Fields(0)->Value());
        }
        break;
    case TUserCheckReadBack::Fields:
        if (!dataSet->IsEmpty()) {
            result.Id = identifierOf(dataSet->FieldByName(QStringLiteral("ID"))->Value());
            // The mark is read for an accepted user alone, so a refused result has Privileged
            // false.
            if (result.Id != 0)
                result.Privileged
                    = dataSet->FieldByName(QStringLiteral("UPASS"))->AsString() == u"1";
        }
        break;
    case TUserCheckReadBack::OutputParams:
        result.Id = identifierOf(params->ParamByName(QStringLiteral("ID"))->Value());
        if (result.Id != 0)
            result.Privileged = params->ParamByName(QStringLiteral("UPASS"))->AsString() == u"1";
        break;
    }
    return result;
}

} // namespace kiv
