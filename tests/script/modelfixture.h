#pragma once

#include "env/trootenv.h"
#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/teventpackage.h"
#include "script/declarations/trootcls.h"

#include <gtest/gtest.h>

namespace kiv::scripttest {

using namespace Qt::StringLiterals;

KIV_EVENT(TProbeEvent, void(TObject *, int &), "Sender", "Count")
KIV_EVENT(TProbeCheck, bool(TObject *), "Sender")
KIV_EVENT(TLateEvent, void(TObject *), "Sender")

// A native class with one published property of each kind scripts see.
class TProbeBase : public TComponent
{
    KIV_CLASS(TProbeBase, TComponent)

public:
    static void describe(ClassBuilder<TProbeBase> &c)
    {
        c.prop(u"Count"_s, &TProbeBase::m_count);
        c.prop(u"Active"_s, &TProbeBase::m_active).stored(&TProbeBase::m_active);
        c.prop(u"Title"_s, &TProbeBase::m_title);
        c.prop(u"Ratio"_s, &TProbeBase::m_ratio);
        c.prop(u"Data"_s, &TProbeBase::m_data);
        c.prop(u"Big"_s, &TProbeBase::m_big);
        c.prop(u"OnProbe"_s, &TProbeBase::OnProbe);
        c.prop(u"OnCheck"_s, &TProbeBase::OnCheck);
    }

    int m_count = 0;
    bool m_active = false;
    QString m_title;
    double m_ratio = 0;
    Variant m_data;
    long long m_big = 0;
    TProbeEvent OnProbe;
    TProbeCheck OnCheck;

protected:
    explicit TProbeBase(TComponent *owner)
        : TComponent(owner)
    { }
};

class TProbeChild : public TProbeBase
{
    KIV_CLASS(TProbeChild, TProbeBase)

public:
    static void describe(ClassBuilder<TProbeChild> &c) { c.prop(u"Peer"_s, &TProbeChild::m_peer); }

    TProbeBase *m_peer = nullptr;

protected:
    using TProbeBase::TProbeBase;
};

// A class first named by scripts, registered natively later.
class TProbeLate : public TComponent
{
    KIV_CLASS(TProbeLate, TComponent)

public:
    static void describe(ClassBuilder<TProbeLate> &c) { c.prop(u"OnLate"_s, &TProbeLate::OnLate); }

    TLateEvent OnLate;

protected:
    using TComponent::TComponent;
};

// An event adapter serving TProbeEvent and TLateEvent.
class TProbeAdapter : public TEventPackage
{
    KIV_CLASS(TProbeAdapter, TEventPackage)

public:
    static void describe(ClassBuilder<TProbeAdapter> &c)
    {
        c.method<&TProbeAdapter::MProbeEvent>(u"MProbeEvent"_s);
        c.method<&TProbeAdapter::MLateEvent>(u"MLateEvent"_s);
    }
    void MProbeEvent(TObject *, int &) { }
    void MLateEvent(TObject *) { }

protected:
    using TEventPackage::TEventPackage;
};

// The declaration model started inside its own root environment, with the compiler installed as
// the program's start-up installs it.
class DeclarationModel : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        root = RootCls();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override
    {
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
    }

    // What a lookup or registration answered, seen as the model class it must be.
    template<class T, class S> static T *as(S *answer) { return dynamic_cast<T *>(answer); }

    TRootCls *root = nullptr;
};

} // namespace kiv::scripttest
