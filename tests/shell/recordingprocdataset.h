#pragma once

#include "foundation/kivdbintf.h"
#include "platform/classes/tobject.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"

#include <QStringList>

#include <map>
#include <vector>

namespace kiv::shelltest {

// A procedure data set without a server: it records what is done to it, makes its parameters
// from the parameter text as the real one does, and answers an open with the rows and an
// execute with the output values it is given.
// Its procedure texts are answered by an executor beside it, as the system's select procedures
// do: ISelectProc's SetName would otherwise take the component's.
class TRecordingProcDataSet : public TMemDataSet, public ILocationControl, public IQueryControl
{
    KIV_CLASS(TRecordingProcDataSet, TMemDataSet)

public:
    static void describe(ClassBuilder<TRecordingProcDataSet> &c)
    {
        c.prop(QStringLiteral("Params"), &TRecordingProcDataSet::Params);
        c.implements<ILocationControl>();
        c.implements<IQueryControl>();
    }

    TParams *Params() const { return m_params.get(); }

    QStringList log;
    // The columns and rows an open answers.
    std::vector<std::pair<QString, TFieldType>> columns;
    std::vector<std::vector<Variant>> rows;
    // The output parameter values an execute writes.
    std::map<QString, Variant> outputs;

    ISelectProc *procedure() { return &m_executor; }
    HRESULT QueryInterface(const InterfaceId &id, void **object) override
    {
        if (&id == &ISelectProc::iid()) {
            *object = static_cast<ISelectProc *>(&m_executor);
            return S_OK;
        }
        return TMemDataSet::QueryInterface(id, object);
    }
    QString GetListID() override { return m_listId; }
    void SetListID(const QString &listId) override
    {
        log.append(QStringLiteral("list ") + listId);
        m_listId = listId;
    }
    QString GetSQLText() override { return {}; }
    void SetSQLText(const QString &) override { }
    void SetParamCheck(bool) override { }
    void SetTimeout(int) override { }
    void Execute() override
    {
        log.append(QStringLiteral("execute"));
        for (const auto &[name, value] : outputs)
            m_params->ParamByName(name)->SetValue(value);
    }
    void PrepareExecution() override { }

protected:
    explicit TRecordingProcDataSet(TComponent *owner)
        : TMemDataSet(owner)
        , m_params(TParams::Create(this))
    { }

    void InternalOpen() override
    {
        log.append(QStringLiteral("open"));
        FieldDefs()->Clear();
        for (const auto &[name, type] : columns)
            FieldDefs()->Add(name, type, type == ftString ? 40 : 0);
        TMemDataSet::InternalOpen();
    }
    void DoAfterOpen() override
    {
        for (const std::vector<Variant> &row : rows) {
            Append();
            for (std::size_t i = 0; i < row.size(); ++i)
                Fields(int(i))->SetValue(row[i]);
            Post();
        }
        First();
        TMemDataSet::DoAfterOpen();
    }

private:
    class Executor : public ISelectProc
    {
    public:
        explicit Executor(TRecordingProcDataSet &owner)
            : m_owner(owner)
        { }
        HRESULT QueryInterface(const InterfaceId &, void **object) override
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        QString GetData() override { return {}; }
        void SetData(const QString &) override { }
        QString GetName() override { return m_name; }
        void SetName(const QString &name) override
        {
            m_owner.log.append(QStringLiteral("name ") + name);
            m_name = name;
        }
        QString GetParams() override { return m_paramText; }
        void SetParams(const QString &text) override
        {
            m_owner.log.append(QStringLiteral("params ") + text);
            m_paramText = text;
            m_owner.m_params->ParseSQL(text, true);
        }

    private:
        TRecordingProcDataSet &m_owner;
        QString m_name;
        QString m_paramText;
    };

    OwnedPtr<TParams> m_params;
    Executor m_executor {*this};
    QString m_listId;
};

} // namespace kiv::shelltest
