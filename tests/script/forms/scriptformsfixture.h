#pragma once

#include "data/forms/tkivdatasource.h"
#include "env/kivenvintf.h"
#include "platform/forms/actions/tcustomaction.h"
#include "script/forms/scriptforms.h"
#include "script/forms/tyds.h"
#include "script/tyfixture.h"

namespace kiv::tytest {

// Turns its action off or hides it when the action is updated, and records executions.
class TActionSwitch : public TComponent
{
    KIV_CLASS(TActionSwitch, TComponent)

public:
    bool enable = true;
    bool show = true;
    bool handle = true;
    int executed = 0;

    void ActionExecute(TObject *) { ++executed; }
    void ActionUpdate(TObject *sender)
    {
        auto *action = static_cast<TAction *>(sender);
        action->SetEnabled(enable);
        action->SetVisible(show);
    }

protected:
    using TComponent::TComponent;
};

// Commit and rollback, or the version control's start and stop, logged.
class TActionCtrlLog : public TComponent, public IrTrnCtrl, public IrVerCtrl
{
    KIV_CLASS(TActionCtrlLog, TComponent)

public:
    static void describe(ClassBuilder<TActionCtrlLog> &c)
    {
        c.implements<IrTrnCtrl>();
        c.implements<IrVerCtrl>();
    }
    QString prefix;
    QStringList *log = nullptr;
    bool GetState() override { return false; }
    bool Start() override { return note(u"start"_s); }
    bool Stop() override { return note(u"stop"_s); }
    void SetState(bool) override { }
    bool Commit() override { return note(u"commit"_s); }
    bool Rollback() override { return note(u"rollback"_s); }
    void SetPending(bool) override { }

protected:
    using TComponent::TComponent;

private:
    bool note(const QString &what)
    {
        log->append(prefix + what);
        return true;
    }
};

// The engine with its widget side installed as the program's start-up installs it.
class ScriptFormsTest : public TyTest
{
protected:
    void SetUp() override
    {
        TyTest::SetUp();
        InstallScriptForms();
    }
    void TearDown() override
    {
        RemoveScriptForms();
        TyTest::TearDown();
    }

    // An action whose update sets it as asked; with `handled` it has an execute handler.
    TAction *action(bool enable, bool show, bool handled = true)
    {
        TActionSwitch *switcher = TActionSwitch::Create(owner());
        switcher->enable = enable;
        switcher->show = show;
        TAction *made = TAction::Create(owner());
        if (handled)
            made->OnExecute = MakeMethod<&TActionSwitch::ActionExecute>(switcher);
        made->OnUpdate = MakeMethod<&TActionSwitch::ActionUpdate>(switcher);
        switches[made] = switcher;
        return made;
    }

    std::map<TAction *, TActionSwitch *> switches;
};

} // namespace kiv::tytest
