#pragma once

#include "foundation/tdisplayedobjectdesc.h"
#include "platform/classes/tstringlist.h"

namespace kiv {

// A descriptor with NAME=value parameters, filled from its metadata row.
class TParametrizedObjectDesc : public TDisplayedObjectDesc
{
    KIV_CLASS(TParametrizedObjectDesc, TDisplayedObjectDesc)

public:
    static void describe(ClassBuilder<TParametrizedObjectDesc> &c);

    // Created on first access; owned by the descriptor.
    TStringList *ParamValues();
    // One NAME=value per line; empty while the list was never created.
    QString ParamValuesStr() const;
    bool HasParamValues() const { return m_paramValues != nullptr; }

    void SetParamValue(const QString &name, const QString &value);
    // Empty when the list was never created or has no such name.
    QString GetParamValue(const QString &name) const;

protected:
    explicit TParametrizedObjectDesc(TCollection *collection)
        : TDisplayedObjectDesc(collection)
    { }

    void runDestruction() override;

private:
    OwnedPtr<TStringList> m_paramValues;
};

} // namespace kiv
