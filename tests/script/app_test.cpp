/*
 * Exercises how a TKIVApp finds stored scripts by name and builds components from them into a
 * target. Script tables are registered as sources; the newest one holding a name wins, and a file
 * of that name is read only when no source has it. The tests then read back the components in the
 * target, the name stack, which a good build restores and a failing one leaves filled, and the
 * load messages. ScriptBuild() and the application server mode are not tied to one application, so
 * state in them carries over between steps.
 */
#include "appfixture.h"
#include "compbuild_fixture.h"
#include "data/connections/appservermode.h"
#include "platform/classes/componentstreaming.h"
#include "platform/core/streamfile.h"
#include "platform/core/streamstring.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "script/app/tkivapp.h"
#include "script/hosting/tscriptdataset.h"

#include <QDir>
#include <QTemporaryDir>

namespace kiv::hostingtest {
namespace {

class App : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        kivApp = TKIVApp::Create(owner());
        // Builds add their components here and made() lists them, so successive builds in one test
        // pile up.
        target = TScriptTestBox::Create(owner());
        target->SetName(u"Target"_s);
    }
    void addSource(std::vector<std::pair<QString, QString>> rows)
    {
        kivApp->AddScriptDataSet(TScriptDataSet::Create(scriptTable(owner(), std::move(rows))));
    }
    // The names of the boxes the builds made in the target, in creation order.
    QStringList made() const
    {
        QStringList names;
        for (int i = 0; i < target->ComponentCount(); ++i)
            names << target->Components(i)->Name();
        return names;
    }

    TKIVApp *kivApp = nullptr;
    TScriptTestBox *target = nullptr;
};

TEST_F(App, TheNewestSourceBuildsANameAndEverySourceBuildsADot)
{
    EXPECT_EQ(kivApp->ExecuteScript(target, u"Окно"_s), target);
    EXPECT_TRUE(kivApp->NameStack().isEmpty()); // no sources: nothing done
    // The sources share the dot name, and the last two hold the window name in different case, so
    // the component that appears tells which row was used.
    addSource({{u"."_s, u".First:TScriptTestBox"_s}});
    addSource({{u"."_s, u".Second:TScriptTestBox"_s}, {u"Окно"_s, u".Old:TScriptTestBox"_s}});
    addSource({{u"."_s, u".Third:TScriptTestBox"_s}, {u"окно"_s, u".New:TScriptTestBox"_s}});
    // Padding is trimmed and case ignored: the newest source's lower-case row matches, giving New
    // and not Old.
    EXPECT_EQ(kivApp->ExecuteScript(target, u"  Окно "_s), target);
    EXPECT_EQ(made(), QStringList {u"New"_s});
    EXPECT_EQ(kivApp->ExecuteScript(target, u"."_s), target);
    // New is left from the build before; the dot then runs each source's row from the newest back
    // to the first.
    EXPECT_EQ(made(), (QStringList {u"New"_s, u"Third"_s, u"Second"_s, u"First"_s}));
    EXPECT_TRUE(kivApp->NameStack().isEmpty());
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
}

TEST_F(App, TheFilePairIsTriedOnlyWhenNoSourceHasTheName)
{
    QTemporaryDir folder;
    const QString base = folder.filePath(u"Пара"_s);
    {
        // The object text is converted to the binary form and saved; the inner block ends the
        // stream's life before a build may open the file.
        TStringStream input(u"object Target: TScriptTestBox\n  Number = 8\nend\n"_s);
        TFileStream output(base + u".DFM"_s, fmCreate);
        ObjectTextToResource(&input, &output);
    }
    addSource({{base, u".Stored:TScriptTestBox"_s}});
    kivApp->ExecuteScript(target, base);
    // The source has the name: the pair beside it is not read.
    EXPECT_EQ(target->m_number, 0);
    EXPECT_EQ(made(), QStringList {u"Stored"_s});
    TScriptTestBox *other = TScriptTestBox::Create(owner());
    const QString unstored = folder.filePath(u"Другая"_s);
    // The copy lies under a name no source has, so this time Number = 8 is taken from the file.
    QFile::copy(base + u".DFM"_s, unstored + u".DFM"_s);
    EXPECT_EQ(kivApp->ExecuteScript(other, unstored), other);
    EXPECT_EQ(other->m_number, 8);
}

TEST_F(App, TheNameStackAndTheLineAfterSuccessErrorsAndIncludes)
{
    // Two dots include another script by name: the first row builds Main, then Head through its
    // include, whose own include only sets Text. The broken row fails at its end, on text given to
    // the numeric Number.
    addSource({{u"Главная"_s, u".Main:TScriptTestBox\n..Шапка\nNumber = 3"_s},
        {u"Шапка"_s, u".Head:TScriptTestBox\n..Низ"_s}, {u"Низ"_s, u"Text = 'низ'"_s},
        {u"Сломанная"_s, u".Head:TScriptTestBox\n..Низ\n\n.Bad:TScriptTestBox\nNumber = 'x'"_s}});
    kivApp->ExecuteScript(target, u"Главная"_s);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(made(), (QStringList {u"Main"_s, u"Head"_s}));
    // Includes pushed their names; a good build leaves the stack as it found it.
    EXPECT_TRUE(kivApp->NameStack().isEmpty());
    TScriptTestBox *other = TScriptTestBox::Create(owner());
    kivApp->ExecuteScript(other, u"Сломанная"_s);
    EXPECT_EQ(boxes().size(), 1);
    // The failing build's names stay, with that of the include it had already finished.
    EXPECT_EQ(kivApp->NameStack(), (QStringList {u"Сломанная"_s, u"Низ"_s}));
    EXPECT_TRUE(ScriptBuild().ErrorFlag);
    EXPECT_EQ(kivApp->Line(), ScriptBuild().LineCounter);
    EXPECT_GT(kivApp->Line(), 0) << boxes().join(u'\n').toStdString();
    // The text of a stored script comes from the first source and is pushed too.
    EXPECT_EQ(kivApp->GetScriptText(u" Низ "_s).trimmed(), u"Text = 'низ'"_s);
    // Asking for a text pushes its name with nothing to pop it, and clears the error flag left by
    // the failed build.
    EXPECT_EQ(kivApp->NameStack().last(), u"Низ"_s);
    EXPECT_FALSE(ScriptBuild().ErrorFlag);
}

// A box whose "Clear" clears the application's load messages while it is read, as a window
// rebuilt in the middle of a build does.
class TLoadClearingBox : public TComponent
{
    KIV_CLASS(TLoadClearingBox, TComponent)

public:
    static void describe(ClassBuilder<TLoadClearingBox> &c)
    {
        c.prop(u"Clear"_s, &TLoadClearingBox::clear, &TLoadClearingBox::setClear);
    }
    // Static because the build creates the box from its class name, leaving the test no moment to
    // hand an application to the instance.
    static inline IrApp *clearing = nullptr;
    int clear() const { return 0; }
    void setClear(int)
    {
        if (clearing)
            clearing->ClearLoadMessages();
    }

protected:
    using TComponent::TComponent;
};

TEST_F(App, LoadMessagesAreWhatAFailingBuildLeaves)
{
    RegisterClass(TLoadClearingBox::classInfo());
    TLoadClearingBox::clearing = kivApp;
    addSource({{u"Целая"_s, u".Good:TScriptTestBox\n..Низ"_s}, {u"Низ"_s, u"Text = 'низ'"_s},
        {u"Сломанная"_s, u".Fine:TScriptTestBox\n\n.Bad:TScriptTestBox\nNumber = 'x'"_s},
        {u"Чистка"_s, u".Clearing:TLoadClearingBox\nClear = 1"_s}});
    kivApp->ExecuteScript(target, u"Целая"_s);
    EXPECT_EQ(kivApp->GetLoadMessages(), QStringList {});
    kivApp->ExecuteScript(target, u"Сломанная"_s);
    EXPECT_EQ(kivApp->GetLoadMessages(), QStringList {u"Сломанная"_s});
    EXPECT_EQ(kivApp->GetMessageNumber(), kivApp->Line());
    EXPECT_GT(kivApp->GetMessageNumber(), 0);
    kivApp->ClearLoadMessages();
    EXPECT_EQ(kivApp->GetLoadMessages(), QStringList {});
    // Cleared under a build that started over a name: the list is not padded back to it.
    EXPECT_EQ(kivApp->GetScriptText(u"Внешняя"_s), QString());
    kivApp->ExecuteScript(target, u"Чистка"_s);
    EXPECT_EQ(made().last(), u"Clearing"_s);
    EXPECT_EQ(kivApp->GetLoadMessages(), QStringList {});
    // The static pointer outlives the test and would otherwise keep pointing at this fixture's
    // application.
    TLoadClearingBox::clearing = nullptr;
    UnRegisterClass(TLoadClearingBox::classInfo());
}

TEST_F(App, ScriptTextsInTheApplicationServerModes)
{
    struct Row
    {
        const char *title;
        QString connection;
        bool withSource;
        QString text; // what GetScriptText answers
        QStringList stack; // the name stack after it
    } rows[] = {
        {"no mode, no source: nothing pushed", u"APPSERVER=L"_s, false, {}, {}},
        {"no mode, a source: its text", {}, true, u".Made:TScriptTestBox"_s, {u"Имя"_s}},
        {"mode S, no source: pushed, no text", u"APPSERVER=S"_s, false, {}, {u"Имя"_s}},
        {"mode D, a source: pushed, no text", u"APPSERVER=d"_s, true, {}, {u"Имя"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        // The mode is global, so each row sets its own and the reset after the loop keeps it from
        // later tests.
        SetAppServerMode(row.connection);
        TKIVApp *fresh = TKIVApp::Create(owner());
        if (row.withSource) {
            // addSource() works on kivApp, so the new application takes its place for the call and
            // then goes back.
            std::swap(kivApp, fresh);
            addSource({{u"Имя"_s, u".Made:TScriptTestBox"_s}});
            std::swap(kivApp, fresh);
        }
        // Raised beforehand to see whether the call clears it: it drops exactly in the rows where
        // a name is pushed.
        ScriptBuild().ErrorFlag = true;
        EXPECT_EQ(fresh->GetScriptText(u"Имя "_s).trimmed(), row.text);
        EXPECT_EQ(fresh->NameStack(), row.stack);
        EXPECT_EQ(ScriptBuild().ErrorFlag, row.stack.isEmpty());
        // In modes S and D a build is attempted even without sources.
        TScriptTestBox *box = TScriptTestBox::Create(owner());
        EXPECT_EQ(fresh->ExecuteScript(box, u"Имя"_s), box);
        EXPECT_EQ(fresh->NameStack().size(), row.stack.size()) << boxes().join(u'\n').toStdString();
    }
    ResetAppServerMode();
}

TEST_F(App, ASourceRegisteredOpenIsReadOnceAndCanBeRemoved)
{
    // The setup loading registers its script tables open.
    TAppScriptTable *data = scriptTable(owner(), {{u"Имя"_s, u".Open:TScriptTestBox"_s}});
    data->Open();
    kivApp->AddScriptDataSet(static_cast<TDataSet *>(data));
    kivApp->ExecuteScript(target, u"Имя"_s);
    EXPECT_EQ(made(), QStringList {u"Open"_s});
    // A row it gains while open is read only after it was closed.
    data->rows.emplace_back(u"Новое"_s, u".New:TScriptTestBox"_s);
    // The missing name is no error: nothing is built and the target keeps Open alone.
    kivApp->ExecuteScript(target, u"Новое"_s);
    EXPECT_EQ(made(), QStringList {u"Open"_s});
    // Closing makes the next build read the rows afresh, and it then finds the new one.
    data->Close();
    kivApp->ExecuteScript(target, u"Новое"_s);
    EXPECT_EQ(made(), (QStringList {u"Open"_s, u"New"_s}));
    kivApp->RemoveScriptDataSet(data);
    EXPECT_EQ(kivApp->SourceCount(), 0);
    TScriptTestBox *other = TScriptTestBox::Create(owner());
    kivApp->ExecuteScript(other, u"Имя"_s);
    EXPECT_EQ(other->ComponentCount(), 0);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
}

} // namespace
} // namespace kiv::hostingtest
