/*
 * Hands out key numbers to fields and parameters. FillField and FillParam go the same way: check
 * the target, take a number with NextValue, write it as text or number, then report through
 * AfterFill; an exception from NextValue leaves the target as it was. NextValue raises here, so a
 * descendant must override it before either can fill anything. CounterOfDataSet chooses the
 * counter to ask, from the connection first and from the shared weak reference second.
 */
#include "data/datasets/tkivcounter.h"

#include "data/datamessages.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"

#include <algorithm>
#include <cstdlib>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxKeyDigits = 10;

WeakRef<TKIVCounter> &defaultCounter()
{
    static WeakRef<TKIVCounter> counter;
    return counter;
}

// The digits padded with zeros to `digits`, the sign in front of them.
QString keyText(int value, int digits)
{
    // Widened first, because the absolute value of the smallest int does not fit an int. The sign
    // is not counted in the width: -42 with 5 digits gives "-00042".
    const QString magnitude = QString::number(std::abs(static_cast<qint64>(value)));
    const QString padded = magnitude.rightJustified(digits, u'0');
    return value < 0 ? u'-' + padded : padded;
}

} // namespace

bool TKIVCounter::FillField(int counterId, TField *field)
{
    if (!field || !field->IsNull())
        return false;
    const TFieldType type = field->DataType();
    if (type != ftString && type != ftInteger && type != ftFloat)
        return false;
    // Taken only after the checks, so a refused field uses up no number. For 42, a text field of
    // size 6 gets "000042" and one of size 20 gets "0000000042".
    const int value = NextValue(counterId);
    if (type == ftString)
        field->SetAsString(keyText(value, std::min(field->Size(), kMaxKeyDigits)));
    else if (type == ftInteger)
        field->SetAsInteger(value);
    else
        field->SetAsFloat(value);
    AfterFill(counterId);
    return true;
}

bool TKIVCounter::FillParam(int counterId, TParam *param)
{
    // Unlike FillField, this overwrites a parameter that already has a value.
    if (!param || (param->DataType() != ftString && param->DataType() != ftInteger))
        return false;
    const int value = NextValue(counterId);
    if (param->DataType() == ftString)
        param->SetAsString(keyText(value, kMaxKeyDigits));
    else
        param->SetAsInteger(value);
    AfterFill(counterId);
    return true;
}

void TKIVCounter::ReservedOperation1(int) { }

int TKIVCounter::ReservedOperation2(int)
{
    return 0;
}

int TKIVCounter::NextValue(int)
{
    throw Exception(QString::fromUtf16(datamsg::kNoCounter));
}

void TKIVCounter::AfterFill(int) { }

TKIVCounter *DefaultCounter()
{
    return defaultCounter().get();
}

void SetDefaultCounter(TKIVCounter *counter)
{
    defaultCounter() = WeakRef<TKIVCounter>(counter);
}

TKIVCounter *CounterOfDataSet(TDataSet *dataSet)
{
    auto *connectionRef = QueryObjectInterface<IConnectionRef>(dataSet);
    if (TComponent *connection = connectionRef ? connectionRef->GetConnection() : nullptr) {
        for (int i = 0; i < connection->ComponentCount(); ++i) {
            TComponent *owned = connection->Components(i);
            if (owned->InheritsFrom(TKIVCounter::classInfo()))
                return static_cast<TKIVCounter *>(owned);
        }
    }
    return DefaultCounter();
}

} // namespace kiv
