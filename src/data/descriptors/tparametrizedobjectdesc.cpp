/*
 * Holds a descriptor's named parameters in a string list that is made only when needed. Writing a
 * value or asking for the list itself creates it; the text and single-value readers leave it
 * unmade and answer with an empty string.
 */
#include "data/descriptors/tparametrizedobjectdesc.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TParametrizedObjectDesc::describe(ClassBuilder<TParametrizedObjectDesc> &c)
{
    // Parameters come from the metadata rows, never from a stored form.
    c.prop(u"ParamValues"_s, &TParametrizedObjectDesc::ParamValues).stored(false);
    c.prop(u"ParamValuesStr"_s, &TParametrizedObjectDesc::ParamValuesStr).stored(false);
}

TStringList *TParametrizedObjectDesc::ParamValues()
{
    if (!m_paramValues)
        m_paramValues.reset(TStringList::Create());
    return m_paramValues.get();
}

QString TParametrizedObjectDesc::ParamValuesStr() const
{
    return m_paramValues ? m_paramValues->Text() : QString();
}

void TParametrizedObjectDesc::SetParamValue(const QString &name, const QString &value)
{
    // Goes through the accessor, not the field, so that the first value set also creates the list.
    ParamValues()->SetValues(name, value);
}

QString TParametrizedObjectDesc::GetParamValue(const QString &name) const
{
    return m_paramValues ? m_paramValues->Values(name) : QString();
}

void TParametrizedObjectDesc::runDestruction()
{
    m_paramValues.reset();
    TDisplayedObjectDesc::runDestruction();
}

} // namespace kiv
