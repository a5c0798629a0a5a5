/*
 * Checks the panel list, the choice of a library file, and how a panel reacts to a script ID and
 * to the window it hosts. The panel reaches the application object through the root environment,
 * so a test installs one there before it expects script texts. A form can offer a panel list
 * through an interface; panels hosting a window appear on it and leave when they or the window are
 * freed. The class registry, root environment and library folder outlive a test object, so the
 * fixture undoes them after each test.
 */
#include "controls/controlsstartup.h"
#include "controls/kivpanel.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/classregistry.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::kivpanel_test {
using namespace Qt::StringLiterals;

// The application object as the panel asks it for stored scripts: it pushes every name it is
// asked for, as the real one does.
class TScriptApp : public TComponent, public IrApp
{
    KIV_CLASS(TScriptApp, TComponent)

public:
    static void describe(ClassBuilder<TScriptApp> &c) { c.implements<IrApp>(); }
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }
    QString GetScriptText(const QString &name) override
    {
        // Pushed before the lookup, so even a name without a stored script lands on the stack and
        // the caller has to pop it. For such a name the returned text is empty.
        names.append(name);
        return scripts.value(name);
    }
    QStringList GetNameStack() override { return names; }
    void PopScriptName() override
    {
        // removeLast must not be called on an empty list, so a surplus pop is ignored.
        if (!names.isEmpty())
            names.removeLast();
    }
    QStringList names;
    QHash<QString, QString> scripts;

protected:
    using TComponent::TComponent;
};

// A form that keeps a panel list, as the shell's base form does.
class TListForm : public TForm
{
    KIV_CLASS(TListForm, TForm)

public:
    static void describe(ClassBuilder<TListForm> &c)
    {
        // The interface is answered by the object that panels() returns, not by the form itself.
        c.implementsBy<IKIVPanelList, &TListForm::panels>();
    }
    // Null once the list has been reset, which the last test uses to let a panel outlive the list.
    IKIVPanelList *panels() { return list.get(); }
    std::shared_ptr<TKIVPanelList> list = MakeShared<TKIVPanelList>();

protected:
    using TForm::TForm;
};

class KivPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterClass(TListForm::classInfo());
        InitRootEnv();
    }
    void TearDown() override
    {
        // The folder is set outside the fixture and would otherwise carry over into the next test.
        SetPanelLibraryFolder({});
        // The environment must let go of the application object before it is freed; the
        // environment itself is closed only after that.
        RootEnv()->slot<IrApp>().clear();
        app.reset();
        DoneRootEnv();
        UnRegisterClass(TListForm::classInfo());
        UnregisterControlsClasses();
    }
    // Needs the root environment opened by SetUp. The fixture keeps ownership, so the returned
    // pointer must not be freed by the test.
    TScriptApp *installApp()
    {
        app.reset(TScriptApp::Create(nullptr));
        RootEnv()->setService<IrApp>(app.get());
        return app.get();
    }
    // Creates an empty file, as only the name matters. A failed assertion leaves this helper but
    // does not stop the calling test.
    static void touch(const QDir &dir, const QString &name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OwnedPtr<TScriptApp> app;
};

TEST_F(KivPanel, ThePanelListAnswersIndexesAndNeverFreesItsPanels)
{
    OwnedPtr<TForm> form(TCustomForm::CreateNew<TForm>(nullptr));
    std::shared_ptr<TKIVPanelList> list = MakeShared<TKIVPanelList>();
    IKIVPanelList *intf = nullptr;
    ASSERT_TRUE(IntfSupports(static_cast<IInterface *>(list.get()), intf));
    // The text is fixed because the interface is also looked up by it alone, as the last test
    // does.
    EXPECT_STREQ(IKIVPanelList::iid().guid, "{EA831780-7433-4F80-B7F6-C330CBAC4E8E}");
    TKIVPanel *a = TKIVPanel::Create(form.get());
    TKIVPanel *b = TKIVPanel::Create(form.get());
    TKIVPanel *c = TKIVPanel::Create(form.get());
    EXPECT_EQ(intf->Add(a), 0);
    EXPECT_EQ(intf->Add(b), 1);
    EXPECT_EQ(intf->Add(c), 2);
    struct Case
    {
        const char *name;
        TKIVPanel *panel;
        int former;
        int count;
    };
    // The expected index is the one held just before removal. Taking b out of a, b, c leaves a, c;
    // then a goes from 0, which moves c from 1 to 0. A panel that is not listed gives -1 and
    // changes no count.
    const Case cases[] {{"the middle one", b, 1, 2}, {"again: no longer listed", b, -1, 2},
        {"the first", a, 0, 1}, {"the last left", c, 0, 0}};
    for (const Case &x : cases) {
        SCOPED_TRACE(x.name);
        EXPECT_EQ(intf->Remove(x.panel), x.former);
        EXPECT_EQ(intf->Count(), x.count);
    }
    intf->Add(c);
    EXPECT_EQ(intf->Items(0), c);
    EXPECT_EQ(intf->Items(1), nullptr);
    EXPECT_EQ(intf->Items(-1), nullptr);
    // Frees the list, so intf must not be used after this; only the panel is looked at.
    list.reset();
    EXPECT_EQ(c->Owner(), form.get()) << "the list went; its panels stay";
}

TEST_F(KivPanel, ALibraryResolvesToTheGreatestMatchingNameOfTheFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    // A mix of names that differ in number, in extension and in stem, so that each part of the
    // match is put to the test.
    for (const char *name : {"lib1.so", "lib2.so", "lib10.so", "libx.txt", "other.so"})
        touch(dir, QString::fromLatin1(name));
    const QString prefix = folder.path() + u'/';
    struct Case
    {
        const char *name;
        QString file;
        QString expected;
    };
    // Ordinal order compares character by character, so the 2 of lib2.so beats the 1 of lib10.so
    // although 10 is the greater number.
    const Case cases[] {
        // "lib2.so" > "lib10.so" > "lib1.so" > "lib.so" in ordinal order.
        {"several matches", u"lib.so"_s, prefix + u"lib2.so"_s},
        {"no match: the name itself", u"none.so"_s, prefix + u"none.so"_s},
        {"the extension takes part", u"libx.dll"_s, prefix + u"libx.dll"_s},
        {"the given name when greater", u"lib9.so"_s, prefix + u"lib9.so"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveLibraryFile(folder.path(), c.file), c.expected);
    }
    EXPECT_EQ(ResolveLibraryFile(folder.path() + u"/missing"_s, u"lib.so"_s),
        folder.path() + u"/missing/lib.so"_s)
        << "a folder that cannot be read leaves the name as given";
}

TEST_F(KivPanel, ScriptIdWithALibrarySetsThePathThenTheCaption)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    touch(dir, u"lib1.so"_s);
    touch(dir, u"lib2.so"_s);
    SetPanelLibraryFolder(folder.path());
    OwnedPtr<TForm> form(TCustomForm::CreateNew<TForm>(nullptr));
    TKIVPanel *panel = TKIVPanel::Create(form.get());
    // The part before the @ names the script, the part after it the library file to be resolved in
    // the folder.
    panel->SetScriptID(u"Имя@lib.so"_s);
    EXPECT_TRUE(panel->LibraryPath().isEmpty()) << "nothing without an application object";

    TScriptApp *scripts = installApp();
    scripts->scripts.insert(u"Имя"_s, u"Сводка"_s);
    // A name already on the stack belongs to an outer script; it must survive, so the panel may
    // pop only what its own request pushed.
    scripts->names = {u"внешний"_s};
    panel->SetScriptID(u"Имя@lib.so"_s);
    EXPECT_EQ(panel->LibraryPath(), folder.path() + u"/lib2.so"_s);
    EXPECT_EQ(scripts->names, QStringList {u"внешний"_s});

    auto *window = TKIVxForm::Create(form.get());
    // The caption goes to the hosted window, so it can be observed only from here on.
    panel->HostClientWindow(window);
    panel->SetScriptID(u"Имя"_s);
    // The caption is a space followed by the script text, which is why a missing script below
    // leaves a lone space.
    EXPECT_EQ(window->Caption(), u" Сводка"_s);
    EXPECT_EQ(scripts->names, QStringList {u"внешний"_s}) << "the pushed name is popped again";
    panel->SetScriptID(u"Нет такого"_s);
    EXPECT_EQ(window->Caption(), u" "_s) << "no stored script: an empty text, no error";
    panel->SetScriptID({});
    EXPECT_EQ(window->Caption(), u" "_s);
}

TEST_F(KivPanel, APanelLeavesItsFormsListWhenItOrItsWindowGoes)
{
    OwnedPtr<TListForm> form(TCustomForm::CreateNew<TListForm>(nullptr));
    TKIVPanel *first = TKIVPanel::Create(form.get());
    TKIVPanel *second = TKIVPanel::Create(form.get());
    TKIVPanel *never = TKIVPanel::Create(form.get());
    first->SetParent(form.get());
    second->SetParent(form.get());
    auto *window1 = TKIVxForm::Create(form.get());
    auto *window2 = TKIVxForm::Create(form.get());
    first->HostClientWindow(window1);
    second->HostClientWindow(window2);
    // Three panels exist, but only the two that host a window are listed.
    EXPECT_EQ(form->list->Count(), 2);
    EXPECT_EQ(first->ActivePanel(), window1);
    // Asked by the GUID text alone, the form answers its list.
    const InterfaceId byGuid {"{EA831780-7433-4F80-B7F6-C330CBAC4E8E}", nullptr};
    void *found = nullptr;
    ASSERT_TRUE(QueryObjectInterface(form.get(), byGuid, &found));
    // The cast matters: a void pointer compares equal only to the address of the interface part,
    // which may differ from that of the list object.
    EXPECT_EQ(found, static_cast<IKIVPanelList *>(form->list.get()));

    never->Free();
    EXPECT_EQ(form->list->Count(), 2) << "a panel never listed changes nothing";
    // The panel itself lives on, but it forgets the window and leaves the list, so second moves to
    // index 0.
    window1->Free();
    EXPECT_EQ(first->ActivePanel(), nullptr);
    ASSERT_EQ(form->list->Count(), 1);
    EXPECT_EQ(form->list->Items(0), second);
    second->Free();
    EXPECT_EQ(form->list->Count(), 0);
    // The list freed first: a panel that goes later finds no list and nothing dangles.
    TKIVPanel *late = TKIVPanel::Create(form.get());
    late->HostClientWindow(TKIVxForm::Create(form.get()));
    // From here the form answers null for its list, and freeing the panel has to cope with that.
    form->list.reset();
    late->Free();
}

} // namespace kiv::kivpanel_test
