#pragma once

#include "script/declarations/tentrycls.h"

namespace kiv {

// The signature of a function, with its result class.
class TFunctionCls : public TEntryCls
{
    KIV_CLASS(TFunctionCls, TEntryCls)

public:
    static void describe(ClassBuilder<TFunctionCls> &c);

    TCls *ResultCls() const { return m_resultCls.get(); }
    void SetResultCls(TCls *cls) { m_resultCls = cls; }
    // The result class's name, " " when none; a name no class has yet declares a placeholder
    // class under the root class.
    QString ResultClsName() const;
    void SetResultClsName(const QString &name);

protected:
    using TEntryCls::TEntryCls;

private:
    WeakRef<TCls> m_resultCls;
};

// The signature of an event type whose methods are of another function kind.
class TSafeFunctionCls : public TFunctionCls
{
    KIV_CLASS(TSafeFunctionCls, TFunctionCls)

protected:
    using TFunctionCls::TFunctionCls;
};

} // namespace kiv
