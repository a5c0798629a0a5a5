#pragma once

#include "env/trootenv.h"
#include "platform/classes/tcomponent.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/declarations/trootcls.h"
#include "script/events/ty.h"
#include "script/scriptformshooks.h"
#include "support/answeringpresenter.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>

namespace kiv::tytest {

using namespace Qt::StringLiterals;

// The event handlers of one TY: each call is logged as "tag:event"; the codes they answer and
// an optional step run inside the handler (to free things, to raise) are set by the test.
class TRecorder : public TComponent
{
    KIV_CLASS(TRecorder, TComponent)

public:
    QString tag;
    QStringList *log = nullptr;
    std::int32_t beforeCode = 0;
    std::int32_t afterCode = 0;
    // Without a value OnScanIt answers the code it got.
    std::optional<std::int32_t> scanCode;
    bool accept = true;
    std::function<void()> inBefore;
    std::function<void()> inAfter;
    std::int32_t lastScanArg = 0;
    bool acceptStart = false;

    std::int32_t Before(TY *, TYA *, std::int32_t)
    {
        note(u"before"_s);
        if (inBefore)
            inBefore();
        return beforeCode;
    }
    std::int32_t After(TY *, TYA *, std::int32_t)
    {
        note(u"after"_s);
        if (inAfter)
            inAfter();
        return afterCode;
    }
    std::int32_t Scan(TY *, TYA *, std::int32_t code)
    {
        note(u"scan(%1)"_s.arg(code));
        lastScanArg = code;
        return scanCode.value_or(code);
    }
    void Accept(TObject *, bool &value)
    {
        note(value ? u"accept(true)"_s : u"accept(false)"_s);
        acceptStart = value;
        value = accept;
    }

protected:
    using TComponent::TComponent;

private:
    void note(const QString &event)
    {
        if (log)
            log->append(tag + u":"_s + event);
    }
};

// A root environment with the declaration model (which registers the engine's classes), a
// presenter that records every box, and an owner for the components of a test.
class TyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        InitDeclarationModel();
        m_owner = TComponent::Create(nullptr);
    }
    void TearDown() override
    {
        FreeAndNil(m_owner);
        ResetScriptFormsHooks();
        DoneDeclarationModel();
        DoneRootEnv();
    }

    TComponent *owner() const { return m_owner; }

    // A TY with a recorder for its BeforeIt, AfterIt and OnScanIt (OnAccept when asked).
    template<class T = TY>
    T *recorded(
        TComponent *parent, const QString &tag, std::int32_t onResult = 0, bool withAccept = false)
    {
        T *ty = T::Create(parent);
        TRecorder *recorder = TRecorder::Create(m_owner);
        recorder->tag = tag;
        recorder->log = &log;
        ty->BeforeIt = MakeMethod<&TRecorder::Before>(recorder);
        ty->AfterIt = MakeMethod<&TRecorder::After>(recorder);
        ty->OnScanIt = MakeMethod<&TRecorder::Scan>(recorder);
        if (withAccept)
            ty->OnAccept = MakeMethod<&TRecorder::Accept>(recorder);
        ty->SetOnResult(onResult);
        recorders[tag] = recorder;
        return ty;
    }

    TYA *args() { return TYA::Create(nullptr); }
    // An array of floats, bottom first.
    TYA *floats(std::initializer_list<double> values)
    {
        TYA *array = TYA::Create(nullptr);
        for (double value : values)
            array->Add(tyrFloat::Create(value));
        return array;
    }
    // The values of the array's holders, bottom first, as their Variant texts ("?" when the
    // holder has none).
    static QStringList contents(TYA *array)
    {
        QStringList out;
        for (int i = 0; i < array->Count(); ++i) {
            TYR *holder = array->ValueAt(i);
            try {
                out << holder->ClassName() + u" "_s + holder->AsVariant().toString();
            } catch (const Exception &) {
                out << holder->ClassName() + u" ?"_s;
            }
        }
        return out;
    }

    // A data set of the given fields, open, with one row of the given values (nil for none).
    TMemDataSet *dataSet(std::initializer_list<std::pair<QString, TFieldType>> fields)
    {
        TMemDataSet *made = TMemDataSet::Create(m_owner);
        for (const auto &[name, type] : fields)
            made->FieldDefs()->Add(name, type, type == ftString ? 20 : 0);
        made->CreateDataSet();
        return made;
    }

    QStringList log;
    std::map<QString, TRecorder *> recorders;
    AnsweringPresenter presenter;
    ScopedMessagePresenter scopedPresenter {presenter};

private:
    TComponent *m_owner = nullptr;
};

} // namespace kiv::tytest
