#pragma once

#include "env/databasekind.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"

#include <QString>

#include <vector>

namespace kiv {

class TDataSet;
class TParams;

enum class TUserCheckRun { Open, Execute };
// Where the identifier and the privileged mark come from.
enum class TUserCheckReadBack {
    FirstColumn, // the first column of the first row; never privileged
    Fields, // the fields "ID" and "UPASS"
    OutputParams, // the output parameters "ID" and "UPASS"
};

struct TUserCheckParam
{
    QString Name;
    Variant Value;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    TParamType Direction = ptUnknown;
};

// How the server kind's user-check procedure is called.
struct TUserCheckCall
{
    QString Procedure;
    QString ParamText;
    // By position.
    std::vector<TUserCheckParam> Params;
    TUserCheckRun Run = TUserCheckRun::Open;
    TUserCheckReadBack ReadBack = TUserCheckReadBack::FirstColumn;
};

struct TUserCheckResult
{
    // 0: refused.
    int Id = 0;
    bool Privileged = false;
};

// The procedure and parameter text by the SQLOLEDB flag, then the server kind; the parameters
// and what is read back by the server kind.
TUserCheckCall UserCheckCallFor(
    const TDatabaseKindRecord &kind, const QString &userName, const QString &password);

// The parameters of a procedure data set (its published "Params"); nil when it has none.
TParams *ProcParamsOf(TDataSet *dataSet);

// Sets the procedure of the data set (ISelectProc) when it differs: closed, parameter text
// cleared, procedure, then the parameter text.
void PrepareUserCheck(TDataSet *dataSet, const TUserCheckCall &call);
// Fills the parameters by position, runs the call and reads the answer. A parameter the data
// set lacks raises EDatabaseError; the driver's errors go on to the caller.
TUserCheckResult RunUserCheck(TDataSet *dataSet, const TUserCheckCall &call);

} // namespace kiv
