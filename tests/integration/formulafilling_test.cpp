/*
 * Fills parameters whose names begin with an underscore and checks the value and type they
 * receive. SetUp prepares one settings row and one root constant, so a name can be answered either
 * by the settings or by evaluating the rest of it as a formula. The settings and constants are
 * registered globally after start-up, which is why each test starts and stops the system itself.
 */
#include "app/tstartup.h"
#include "data/datasets/paramfilling.h"
#include "data/services/settingsstore.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "script/compiler/ecompilererror.h"
#include "script/declarations/trootcls.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

using namespace Qt::StringLiterals;

// A "_" parameter that no setting answers is filled by the script engine, called by name
// through the root environment: the data layer, the environment and the compiler together.
class FormulaFilling : public testing::Test
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivb"_s});
        AddCoreStartupSteps(startup);
        startup.start();
        owner.reset(TComponent::Create(nullptr));
        settings = TMemDataSet::Create(owner.get());
        settings->FieldDefs()->Add(u"ROOTID"_s, ftString, 40);
        settings->FieldDefs()->Add(u"VSTRING"_s, ftString, 100);
        settings->Open();
        // Stored without the underscore: the parameter "_Known" is answered by the row "Known".
        settings->AppendRecord({u"Known"_s, u"from the settings"_s});
        AddSettingsDataSet(settings);
        // Gives the formulas a known operand: "_kivRate * 14" becomes 3 * 14 = 42.
        RootCls()->AddConst(u"kivRate"_s, 3);
        dataSet = TMemDataSet::Create(owner.get());
        params.reset(TParams::Create());
    }
    void TearDown() override
    {
        // The parameters and then the data sets are freed while the system is still running;
        // stop() comes after them.
        params.reset();
        owner.reset();
        startup.stop();
        setProgramArguments({});
    }

    Variant fill(const QString &name)
    {
        TParam *param = params->CreateParam(ftUnknown, name, ptInput);
        // A value to be overwritten: without it, a parameter left untouched could pass for one
        // filled with Null.
        param->SetValue(u"old value"_s);
        EXPECT_TRUE(FillParamValue(dataSet, param)) << name.toStdString();
        return param->Value();
    }

    TStartup startup;
    OwnedPtr<TComponent> owner;
    OwnedPtr<TParams> params;
    TMemDataSet *settings = nullptr;
    TMemDataSet *dataSet = nullptr;
};

TEST_F(FormulaFilling, UnderscoreParametersRunThroughTheRealEngine)
{
    const struct
    {
        const char *name;
        QString param;
        Variant value;
    } cases[] = {
        {"a setting wins", u"_Known"_s, u"from the settings"_s},
        {"a root constant", u"_kivRate"_s, 3},
        {"an expression", u"_kivRate * 14"_s, 42},
        {"a built-in", u"_CalcFormula('2,5 * 2')"_s, 5.0},
        {"a blank answer is Null", u"_Result"_s, Variant::null()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Variant value = fill(c.param);
        // The type is checked on its own, so the built-in's 5.0 must come back as a floating-point
        // value and the blank answer as Null, not as an empty text.
        EXPECT_EQ(value.type(), c.value.type());
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(FormulaFilling, AScriptErrorGoesToTheCaller)
{
    // Does not use fill(), which expects success; here the exception has to pass through
    // FillParamValue to the caller.
    TParam *param = params->CreateParam(ftUnknown, u"_NoSuchName"_s, ptInput);
    try {
        FillParamValue(dataSet, param);
        ADD_FAILURE() << "filled";
    } catch (const ECompilerError &e) {
        // The quoted text is the name without its underscore, which is what the compiler was
        // given.
        EXPECT_EQ(e.message(), u"Syntax error in  (1): \r\nNoSuchName\n not found."_s);
    }
}

} // namespace
} // namespace kiv
