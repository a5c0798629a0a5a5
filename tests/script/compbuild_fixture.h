#pragma once

#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tlist.h"
#include "platform/classes/tstringlist.h"
#include "script/declarations/trootcls.h"
#include "script/hosting/scriptbuild.h"
#include "script/hosting/tkivcustomapp.h"
#include "script/hosting/tkivcustomscript.h"
#include "script/hosting/tkivscriptdesc.h"
#include "script/hosting/tkivscriptitem.h"
#include "script/scriptformshooks.h"
#include "support/answeringpresenter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kiv::hostingtest {

using namespace Qt::StringLiterals;

// A plain component for the item syntax and the builds: an integer, a text, and the notify event
// the build calls after a read.
class TScriptTestBox : public TComponent
{
    KIV_CLASS(TScriptTestBox, TComponent)

public:
    static void describe(ClassBuilder<TScriptTestBox> &c)
    {
        c.prop(u"Number"_s, &TScriptTestBox::m_number);
        c.prop(u"Text"_s, &TScriptTestBox::m_text);
        c.prop(u"AfterReadComponent"_s, &TScriptTestBox::AfterReadComponent);
        c.method<&TScriptTestBox::Handler>(u"Handler"_s);
    }
    int m_number = 0;
    QString m_text;
    TNotifyEvent AfterReadComponent;
    // What Handler saw: the sender's class and, for a list, the names of its components.
    QStringList handlerSaw;
    // Names of boxes as they are freed, when set.
    static inline QStringList *freeLog = nullptr;

    void Handler(TObject *sender)
    {
        handlerSaw << (sender ? sender->ClassName() : u"nil"_s);
        if (auto *list = dynamic_cast<TList *>(sender))
            for (int i = 0; i < list->Count(); ++i)
                handlerSaw << static_cast<TComponent *>(list->Items(i))->Name();
    }

protected:
    using TComponent::TComponent;
    void BeforeDestruction() override
    {
        if (freeLog)
            freeLog->append(Name());
        TComponent::BeforeDestruction();
    }
};

// The application whose ExecuteScript records each call and answers the component unchanged, or
// what the test maps the script name to.
class TRecordingApp : public TKIVCustomApp
{
    KIV_CLASS(TRecordingApp, TKIVCustomApp)

public:
    QStringList calls;
    std::map<QString, TComponent *> answers;

    TComponent *ExecuteScript(TComponent *component, const QString &name) override
    {
        calls << (component ? component->Name() : u"nil"_s) + u":"_s + name;
        const auto found = answers.find(name);
        return found != answers.end() ? found->second : component;
    }

protected:
    using TKIVCustomApp::TKIVCustomApp;
};

// Finds components by name in the parent, as the application's own scripts do.
class TNamingScript : public TKIVCustomScript
{
    KIV_CLASS(TNamingScript, TKIVCustomScript)

public:
    TComponent *ResolveName(const QString &name, const ClassInfo *cls, TComponent *parent) override
    {
        if (TComponent *found = TKIVCustomScript::ResolveName(name, cls, parent))
            return found;
        return parent && !name.isEmpty() ? parent->FindComponent(name) : nullptr;
    }

protected:
    using TKIVCustomScript::TKIVCustomScript;
};

// Every item of a parsed script as "desc#:bang;raw;name;class;scripts;text;codename;code;start".
inline QStringList dumpScript(TKIVCustomScript *script)
{
    QStringList out;
    for (int d = 0; d < script->DescCount(); ++d) {
        TKIVScriptDesc *desc = script->Desc(d);
        for (int i = 0; i < desc->Count(); ++i) {
            TKIVScriptItem *item = desc->Item(i);
            const auto joined = [](TStringList *lines) {
                QStringList all;
                for (int k = 0; lines && k < lines->Count(); ++k)
                    all << lines->Get(k);
                return all.join(u'/');
            };
            out << u"%1:%2;%3;%4;%5;%6;%7;%8;%9;%10"_s.arg(d)
                       .arg(item->Bang ? u"!"_s : u"."_s, item->Raw ? u"R"_s : QString(),
                           item->Name, item->Class ? item->Class->name() : QString(),
                           joined(item->ScriptNames()), joined(item->Lines()), item->CodeName,
                           joined(item->CodeLines()))
                       .arg(item->StartLine);
        }
    }
    return out;
}

// The root environment and declaration model, the test box registered, an application owned by
// the test, and a presenter that records every box.
class HostingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        InitDeclarationModel();
        RegisterClass(TScriptTestBox::classInfo());
        m_owner = TComponent::Create(nullptr);
        app = TRecordingApp::Create(m_owner);
        app->SetName(u"App"_s);
        ScriptBuild() = {};
    }
    void TearDown() override
    {
        FreeAndNil(m_owner);
        UnRegisterClass(TScriptTestBox::classInfo());
        ResetScriptFormsHooks();
        DoneDeclarationModel();
        DoneRootEnv();
        ScriptBuild() = {};
    }

    TComponent *owner() const { return m_owner; }

    // The lines parsed into the script, which is freed with the test.
    TKIVCustomScript *load(TKIVCustomScript *script, const QStringList &lines)
    {
        m_scripts.emplace_back(script);
        TStringList list;
        list.AddStrings(lines);
        script->LoadSource(&list);
        return script;
    }
    TKIVCustomScript *parse(const QStringList &lines)
    {
        return load(TKIVCustomScript::Create(app), lines);
    }

    QStringList boxes() const
    {
        QStringList texts;
        for (const auto &request : presenter.requests)
            texts << request.text;
        return texts;
    }

    TRecordingApp *app = nullptr;
    AnsweringPresenter presenter;
    ScopedMessagePresenter scopedPresenter {presenter};

private:
    TComponent *m_owner = nullptr;
    std::vector<OwnedPtr<TKIVCustomScript>> m_scripts;
};

} // namespace kiv::hostingtest
