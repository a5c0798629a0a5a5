/*
 * Follows data modules through their life. One made by Application()->CreateForm is filled from
 * its registered resource, has its field bound before its create handler runs, and can then be
 * found through Screen and by name; one made by CreateNew stays empty. A form with a component
 * property shows that a path into a module resolves, and that the reference clears when the module
 * goes. The resource has to be registered before CreateForm is called.
 */
#include "platform/classes/findglobalcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tdatamodule.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/ttimer.h"
#include "support/probeform.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

// Its components come from ":/forms/probemodule.txt"; OnCreate logs whether its field is bound.
class TProbeDataModule : public TDataModule
{
    KIV_CLASS(TProbeDataModule, TDataModule)
public:
    static void describe(ClassBuilder<TProbeDataModule> &c)
    {
        c.method<&TProbeDataModule::ModuleCreate>(u"ModuleCreate"_s);
        c.field(u"Timer1"_s, &TProbeDataModule::Timer1);
    }
    void ModuleCreate(TObject *)
    {
        // Gives "module create Timer1" when the field was bound before the handler ran, and
        // "module create unbound" when it was not.
        probeLog().append(u"module create "_s + (Timer1 ? Timer1->Name() : u"unbound"_s));
    }
    TTimer *Timer1 = nullptr;

protected:
    using TDataModule::TDataModule;
};

// A form with a published reference to any component, as forms refer to a module's data sets.
class TModuleUserForm : public TForm
{
    KIV_CLASS(TModuleUserForm, TForm)
public:
    static void describe(ClassBuilder<TModuleUserForm> &c)
    {
        c.prop(u"Source"_s, &TModuleUserForm::Source, &TModuleUserForm::SetSource);
    }
    TComponent *Source() const { return m_source.get(); }
    void SetSource(TComponent *source) { m_source = source; }

protected:
    using TForm::TForm;

private:
    // Does not own the component, and reads as null once that component is destroyed.
    WeakRef<TComponent> m_source;
};

namespace {

class DataModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probeLog().clear();
        RegisterClasses<TProbeDataModule, TModuleUserForm>();
        RegisterFormResource(TProbeDataModule::classInfo(), u":/forms/probemodule.txt"_s);
    }
    void TearDown() override
    {
        // The registration is not tied to the fixture object, so it is undone here for the tests
        // that follow.
        UnregisterFormResource(TProbeDataModule::classInfo());
        flushDeletes();
    }
};

TEST_F(DataModules, createdByTheApplicationTheyReadTheirResourceAndAreFoundByName)
{
    TProbeDataModule *module = nullptr;
    Application()->CreateForm(module);
    // The application is the module's owner, but the test holds it as well so that it can destroy
    // the module midway.
    OwnedPtr<TProbeDataModule> owned(module);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(probeLog(), QStringList {u"module create Timer1"_s});
    EXPECT_EQ(module->Owner(), Application());
    EXPECT_EQ(module->Name(), u"ProbeModule"_s);
    ASSERT_NE(module->Timer1, nullptr);
    EXPECT_FALSE(module->Timer1->Enabled());
    // A data module is never the main form.
    EXPECT_NE(Application()->MainForm(), static_cast<TComponent *>(module));
    // The newest module is the last in Screen's list.
    EXPECT_EQ(Screen()->DataModules(Screen()->DataModuleCount() - 1), module);
    // The first part of "Module.Component" paths, found without regard to case.
    EXPECT_EQ(FindGlobalComponent(u"ProbeModule"_s), module);
    EXPECT_EQ(FindGlobalComponent(u"probemodule"_s), module);

    // A form read afterwards finds the module's component by its path.
    OwnedPtr<TModuleUserForm> form = readForm<TModuleUserForm>(
        u"object UserForm: TModuleUserForm\n  Source = ProbeModule.Timer1\nend\n"_s);
    EXPECT_EQ(form->Source(), module->Timer1);

    // Compared as a difference, so that the test does not depend on how many modules exist.
    const int modules = Screen()->DataModuleCount();
    owned.reset();
    EXPECT_EQ(Screen()->DataModuleCount(), modules - 1);
    EXPECT_EQ(FindGlobalComponent(u"ProbeModule"_s), nullptr);
    // The timer went with its module, so the form's weak reference must be null and not dangling.
    EXPECT_EQ(form->Source(), nullptr);
}

TEST_F(DataModules, createNewReadsNothingButIsFoundByTheNameItIsGiven)
{
    OwnedPtr<TProbeDataModule> module(TDataModule::CreateNew<TProbeDataModule>(nullptr));
    EXPECT_EQ(module->Timer1, nullptr);
    EXPECT_EQ(module->ComponentCount(), 0);
    EXPECT_TRUE(probeLog().isEmpty());
    // Nothing was read, so the module has no name from a resource; setting one is enough for it to
    // be found.
    module->SetName(u"Later"_s);
    EXPECT_EQ(FindGlobalComponent(u"Later"_s), module.get());
}

} // namespace
} // namespace kiv
