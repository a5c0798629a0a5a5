#include "foundation/forms/kivlibforms.h"
#include "modalprobe.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/forms/kernel/tapplication.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Ends its modal showing at once with mrOk and notes how it was shown. A form made while
// showOnCreate is set shows itself on creation, so that showing it modally raises.
class TExecuteProbeForm : public TForm
{
    KIV_CLASS(TExecuteProbeForm, TForm)
public:
    static inline bool showOnCreate = false;
    // Frees itself from its modal loop instead of ending it.
    static inline bool freeInLoop = false;
    static inline QList<TCustomForm *> shownModally;
    static inline QList<bool> callerEnabled;
    static inline TCustomForm *caller = nullptr;
    static inline WeakRef<TCustomForm> lastMade;
    // The variable under test and what it held while a form was shown modally.
    static inline TCustomForm **variable = nullptr;
    static inline QList<TCustomForm *> variableInLoop;

protected:
    using TForm::TForm;
    void DoCreate() override
    {
        TForm::DoCreate();
        lastMade = this;
        if (showOnCreate)
            Show();
    }
    void DoShow() override
    {
        TForm::DoShow();
        if (!Modal())
            return;
        shownModally << this;
        variableInLoop << *variable;
        callerEnabled << caller->Enabled();
        if (freeInLoop)
            runLater([this] { Free(); });
        else
            SetModalResult(mrOk);
    }
};

using ExecuteProc = int (*)(const ClassInfo *, TCustomForm *&);

struct ExecuteRow
{
    const char *name;
    ExecuteProc execute;
    bool temporary;
    bool plain;
};

const ExecuteRow kExecuteRows[] = {
    {"ExecuteForm", ExecuteForm, false, false},
    {"ExecuteTempForm", ExecuteTempForm, true, false},
    {"ExecuteFormPlain", ExecuteFormPlain, false, true},
    {"ExecuteTempFormPlain", ExecuteTempFormPlain, true, true},
};

class ExecuteFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses<TExecuteProbeForm>();
        m_caller = readProbeForm(kCallerFormText);
        m_caller->Show();
        QApplication::setActiveWindow(m_caller->Handle());
        QCoreApplication::processEvents();
        TExecuteProbeForm::caller = m_caller.get();
    }
    void TearDown() override
    {
        TExecuteProbeForm::showOnCreate = false;
        TExecuteProbeForm::freeInLoop = false;
        TExecuteProbeForm::shownModally.clear();
        TExecuteProbeForm::callerEnabled.clear();
        TExecuteProbeForm::caller = nullptr;
        TExecuteProbeForm::lastMade.reset();
        TExecuteProbeForm::variable = nullptr;
        TExecuteProbeForm::variableInLoop.clear();
    }

    OwnedPtr<TModalProbeForm> m_caller;
};

// Every variant with the variable empty or holding a form, ending normally or raising (the form
// is visible already): the form shown, the variable afterwards and whether the form lives.
TEST_F(ExecuteFormTest, theVariableAndTheFormAfterEachVariant)
{
    for (const ExecuteRow &row : kExecuteRows) {
        for (const bool holding : {false, true}) {
            for (const bool raising : {false, true}) {
                SCOPED_TRACE(u"%1, variable %2, %3"_s
                                 .arg(QString::fromUtf8(row.name),
                                     holding ? u"holding a form"_s : u"empty"_s,
                                     raising ? u"raising"_s : u"normal end"_s)
                                 .toStdString());
                TearDown();
                SetUp();
                TCustomForm *variable = nullptr;
                TExecuteProbeForm::variable = &variable;
                if (holding) {
                    TComponent *held = nullptr;
                    Application()->CreateForm(TExecuteProbeForm::classInfo(), held);
                    variable = static_cast<TCustomForm *>(held);
                    if (raising)
                        variable->Show();
                }
                TExecuteProbeForm::showOnCreate = raising;
                const TCustomForm *before = variable;
                TExecuteProbeForm::lastMade.reset();
                int result = mrNone;
                try {
                    result = row.execute(TExecuteProbeForm::classInfo(), variable);
                    EXPECT_FALSE(raising);
                } catch (const EInvalidOperation &) {
                    EXPECT_TRUE(raising);
                }
                // A form made here lives on unless the execution was temporary; a form held
                // before always does and stays in the variable.
                const WeakRef<TCustomForm> made = TExecuteProbeForm::lastMade;
                EXPECT_EQ(bool(made), !holding && !row.temporary);
                const bool freed = !holding && row.temporary;
                if (freed) {
                    EXPECT_EQ(variable, nullptr);
                } else {
                    ASSERT_NE(variable, nullptr);
                    EXPECT_EQ(variable, holding ? before : made.get());
                }
                EXPECT_EQ(TExecuteProbeForm::shownModally.size(), raising ? 0 : 1);
                if (!raising) {
                    EXPECT_EQ(result, mrOk);
                    EXPECT_EQ(TExecuteProbeForm::callerEnabled, QList<bool> {row.plain});
                    EXPECT_EQ(TExecuteProbeForm::variableInLoop, TExecuteProbeForm::shownModally);
                    if (!freed) {
                        EXPECT_EQ(TExecuteProbeForm::shownModally.first(), variable);
                    }
                }
                EXPECT_TRUE(m_caller->Enabled());
                if (variable)
                    variable->Free();
            }
        }
    }
}

// The loop freed the form a temporary execution made: it is not freed again.
TEST_F(ExecuteFormTest, aTemporaryFormFreedWhileItShowsIsNotFreedTwice)
{
    TExecuteProbeForm::freeInLoop = true;
    TCustomForm *variable = nullptr;
    TExecuteProbeForm::variable = &variable;
    EXPECT_EQ(ExecuteTempForm(TExecuteProbeForm::classInfo(), variable), mrCancel);
    EXPECT_EQ(TExecuteProbeForm::shownModally.size(), 1);
    EXPECT_FALSE(TExecuteProbeForm::lastMade);
    EXPECT_EQ(variable, nullptr);
    EXPECT_TRUE(m_caller->Enabled());
}

} // namespace
} // namespace kiv
