/*
 * Exposes a function's result class as a name property, which reads as a single space when there
 * is none and resolves a written name to an existing or placeholder class.
 */
#include "script/declarations/tfunctioncls.h"

namespace kiv {

void TFunctionCls::describe(ClassBuilder<TFunctionCls> &c)
{
    c.prop(QStringLiteral("ResultClsName"), &TFunctionCls::ResultClsName,
        &TFunctionCls::SetResultClsName);
}

QString TFunctionCls::ResultClsName() const
{
    const TCls *cls = ResultCls();
    return cls ? cls->Name() : QStringLiteral(" ");
}

void TFunctionCls::SetResultClsName(const QString &name)
{
    SetResultCls(ClsByNameOrPlaceholder(name));
}

} // namespace kiv
