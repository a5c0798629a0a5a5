/*
 * Keeps a procedure call as one text and as its two halves. SetData splits a new text, SetName and
 * SetParams rebuild it through changePart, and all three store the new values before they call
 * Changed, so an override can already read them. Changed itself does nothing here.
 */
#include "data/datasets/tcustomspexec.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TCustomSPExec::describe(ClassBuilder<TCustomSPExec> &c)
{
    c.prop(u"Data"_s, &TCustomSPExec::GetData, &TCustomSPExec::SetData).stored(false);
    c.prop(u"Name"_s, &TCustomSPExec::GetName, &TCustomSPExec::SetName)
        .stored(&TCustomSPExec::IsNameStored);
    c.prop(u"Params"_s, &TCustomSPExec::GetParams, &TCustomSPExec::SetParams);
    c.implements<ISelectProc>();
}

void TCustomSPExec::SetData(const QString &text)
{
    m_data = text;
    // Only the first blank splits: "P_CALC 1, 2" gives the name "P_CALC" and the parameters "1,
    // 2"; without a blank the whole text is the name.
    const qsizetype blank = text.indexOf(u' ');
    const QString name = (blank < 0 ? text : text.left(blank)).trimmed();
    const QString params = blank < 0 ? QString() : text.mid(blank).trimmed();
    TSPExecChanges what;
    if (name != m_name)
        what.include(secName);
    if (params != m_params)
        what.include(secParams);
    m_name = name;
    m_params = params;
    Changed(what);
}

void TCustomSPExec::SetName(const QString &name)
{
    changePart(m_name, name, secName);
}

void TCustomSPExec::SetParams(const QString &params)
{
    changePart(m_params, params, secParams);
}

void TCustomSPExec::Changed(TSPExecChanges) { }

void TCustomSPExec::changePart(QString &part, const QString &value, TSPExecChange change)
{
    if (value == part)
        return;
    part = value;
    // The blank goes in even when the parameters are empty.
    m_data = m_name + u' ' + m_params;
    Changed(TSPExecChanges {change});
}

void TCustomSPExec::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TCustomSPExec::classInfo())) {
        SetData(static_cast<TCustomSPExec *>(source)->Data());
        return;
    }
    inherited::Assign(source);
}

} // namespace kiv
