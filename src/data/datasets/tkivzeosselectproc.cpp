/*
 * Forwards the name, call text and parameter filling of a data set to the one executor it owns.
 * Once runDestruction has released that executor, getters give fallback texts and setters do
 * nothing.
 */
#include "data/datasets/tkivzeosselectproc.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVZeosSelectProc::describe(ClassBuilder<TKIVZeosSelectProc> &c)
{
    c.implements<IDataSetControl>();
    // Asked by its GUID text, which the two share, the data set answers with its component name.
    c.implements<IMasterControl>();
    c.implementsBy<ISelectProc, &TKIVZeosSelectProc::SPExec>();
    c.prop(u"ObjectName"_s, &TKIVZeosSelectProc::ObjectName, &TKIVZeosSelectProc::SetObjectName);
    c.prop(u"ProcExec"_s, &TKIVZeosSelectProc::ProcExec, &TKIVZeosSelectProc::SetProcExec);
    c.prop(u"SPExec"_s, &TKIVZeosSelectProc::SPExec, &TKIVZeosSelectProc::SetSPExec);
}

void TKIVZeosSelectProc::runDestruction()
{
    // Goes before the inherited teardown, while the data set passed to its Create is still intact.
    m_exec.reset();
    inherited::runDestruction();
}

void TKIVZeosSelectProc::SetSPExec(TZSPExec *exec)
{
    // A null argument keeps the present call text instead of clearing it.
    if (m_exec && exec)
        m_exec->Assign(exec);
}

QString TKIVZeosSelectProc::ObjectName() const
{
    return m_exec ? m_exec->Name() : u" "_s;
}

void TKIVZeosSelectProc::SetObjectName(const QString &name)
{
    if (m_exec && m_exec->Name() != name)
        m_exec->SetName(name);
}

QString TKIVZeosSelectProc::ProcExec() const
{
    return m_exec ? m_exec->Data() : QString();
}

void TKIVZeosSelectProc::SetProcExec(const QString &data)
{
    if (m_exec)
        m_exec->SetData(data);
}

void TKIVZeosSelectProc::DoBeforeOpen()
{
    inherited::DoBeforeOpen();
    // Runs before TKIVZeosSPList scans FILTER and ORDER, since that class calls this step first.
    if (m_exec && HasAliasDesc())
        m_exec->FillParams();
}

} // namespace kiv
