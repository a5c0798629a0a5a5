/*
 * Checks how page controls, tab sheets, speed buttons and button panels change with the user's
 * rights. login() puts an app with a recording rights service into the root environment; a test
 * then fills its denied list, lets controls apply their rights, and compares both their state and
 * the questions asked. Until login() has run there is no such service, and the controls are
 * expected to stay as they are.
 */
#include "controls/accesscontrols.h"
#include "controls/controlsstartup.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivctrls.h"
#include "dbgrid_testing.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kiv::kivaccessctrls_test {
using namespace Qt::StringLiterals;

// The rights service: every text is allowed unless listed; each question is recorded.
class TListedAccess : public TComponent, public IAccessObjects
{
    KIV_CLASS(TListedAccess, TComponent)

public:
    static void describe(ClassBuilder<TListedAccess> &c) { c.implements<IAccessObjects>(); }
    TKIVAccessObject *FindRecord(TComponent *, const QString &, int) override { return nullptr; }
    bool IsAllowed(TComponent *, const QString &text, int kind) override
    {
        // Recorded before the answer is worked out, so refused questions are logged as well. The
        // leading word shows which method was asked, as in "view Договоры -9997521".
        asked << u"view "_s + text + u' ' + QString::number(kind);
        return !denied.contains(text);
    }
    TKIVAccessObject *FindChild(TKIVAccessObject *, const QString &, int) override
    {
        return nullptr;
    }
    bool IsAllowedInContext(TComponent *, const QString &text, int kind) override
    {
        // The different first word lets a test tell a question asked in context from a plain one
        // about the same text.
        asked << u"context "_s + text + u' ' + QString::number(kind);
        return !denied.contains(text);
    }
    // Allows without recording, so a question that came this way would not show up in asked.
    bool IsAllowedByText(const QString &, const QString &, int, int) override { return true; }
    QStringList denied;
    QStringList asked;

protected:
    using TComponent::TComponent;
};

class AccessAwareControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment and the hook are in place before the form is created, and TearDown takes
        // them away only after the form is gone.
        RegisterControlsClasses();
        InitRootEnv();
        InstallAccessControlHook();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 400, 300);
        // Being the outermost caption, this is the text a control can fall back on when nothing
        // nearer to it has one.
        form->SetCaption(u"Окно"_s);
        form->Show();
    }
    void TearDown() override
    {
        // The order matters: the form goes while the app is still there, and the environment's
        // slot is cleared before the app is freed, so it is not left pointing at a destroyed
        // object.
        form.reset();
        RootEnv()->slot<IrApp>().clear();
        app.reset();
        RemoveAccessControlHook();
        DoneRootEnv();
        UnregisterControlsClasses();
    }
    TListedAccess *login()
    {
        // Each call makes a new app and a new service, so both the denied list and the log of
        // questions start empty. The returned pointer is good only until the next call or
        // TearDown.
        app.reset(dbgrid_testing::TFakeRootApp::Create(nullptr));
        auto *access = TListedAccess::Create(app.get());
        app->access = access;
        // Published last, once the app already carries its rights service.
        RootEnv()->setService<IrApp>(app.get());
        return access;
    }
    // A page control in a splitter panel in a captioned group box.
    TKIVPageControl *pagesInPanel(TSplitterPanel *&panel, const QString &boxCaption)
    {
        // The form owns all three controls, while the parents are nested: pages in panel, panel in
        // box, box in form. A search for a caption therefore goes from the pages through the panel
        // to the box, and then to the form.
        auto *box = TKIVGroupBox::Create(form.get());
        box->SetParent(form.get());
        box->SetBounds(0, 0, 400, 300);
        box->SetCaption(boxCaption);
        panel = TSplitterPanel::Create(form.get());
        panel->SetParent(box);
        panel->SetHeight(120);
        panel->SetAlign(alTop);
        auto *pages = TKIVPageControl::Create(form.get());
        pages->SetParent(panel);
        return pages;
    }
    OwnedPtr<TForm> form;
    OwnedPtr<dbgrid_testing::TFakeRootApp> app;
};

TEST_F(AccessAwareControls, APageControlHidesItselfAndItsSplitterPanelWhereForbidden)
{
    struct Case
    {
        const char *name;
        QString boxCaption;
        QStringList denied;
        bool visible;
        QString asked;
    };
    // The question carries the caption without its key mark, so "&Договоры" is asked as
    // "Договоры". A caption of "&" alone counts as empty, and the form's "Окно" is asked for
    // instead.
    const Case cases[] {
        {"permitted", u"&Договоры"_s, {}, true, u"view Договоры -9997521"_s},
        {"forbidden by the container's caption", u"&Договоры"_s, {u"Договоры"_s}, false,
            u"view Договоры -9997521"_s},
        {"an empty container caption: the next one up", u"&"_s, {u"Окно"_s}, false,
            u"view Окно -9997521"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListedAccess *access = login();
        access->denied = c.denied;
        TSplitterPanel *panel = nullptr;
        TKIVPageControl *pages = pagesInPanel(panel, c.boxCaption);
        pages->ApplyAccessRights();
        // Comparing the whole list also proves that one question was enough. This relies on the
        // fresh login in each pass.
        EXPECT_EQ(access->asked, QStringList {c.asked});
        EXPECT_EQ(pages->Visible(), c.visible);
        // The panel must follow its page control, otherwise an empty strip would remain where the
        // pages were.
        EXPECT_EQ(panel->Visible(), c.visible);
        // The kind the control reports about itself is not the kind it passes in its question.
        EXPECT_EQ(pages->GetAccessKind(), -300300);
    }
}

TEST_F(AccessAwareControls, WithoutAnyCaptionThePageControlAsksForTheDefault)
{
    TListedAccess *access = login();
    access->denied = {u"Закладки"_s};
    // The pages sit directly on the form, so without this caption there is none left and the fixed
    // text "Закладки" is asked for.
    form->SetCaption({});
    auto *pages = TKIVPageControl::Create(form.get());
    pages->SetParent(form.get());
    pages->ApplyAccessRights();
    EXPECT_EQ(access->asked, QStringList {u"view Закладки -9997521"_s});
    EXPECT_FALSE(pages->Visible());
    // The default serves the question only and is not kept as the control's identifier.
    EXPECT_TRUE(pages->AccessIdent().isEmpty());
}

TEST_F(AccessAwareControls, TheIdentifierIsAppliedOnce)
{
    TListedAccess *access = login();
    auto *pages = TKIVPageControl::Create(form.get());
    pages->SetParent(form.get());
    auto *buttons = TKIVButtonPanel::Create(form.get());
    buttons->SetParent(form.get());
    // The first identifier that is not empty stays; "Другие" is ignored.
    pages->SetAccessIdent(u"Вкладки"_s);
    pages->SetAccessIdent(u"Другие"_s);
    // An empty identifier does not count as the first one, so "Панель" is still accepted after it.
    buttons->SetAccessIdent({});
    buttons->SetAccessIdent(u"Панель"_s);
    buttons->SetAccessIdent(u"Снова"_s);
    EXPECT_EQ(pages->AccessIdent(), u"Вкладки"_s);
    EXPECT_EQ(buttons->AccessIdent(), u"Панель"_s);
    // An accepted identifier asks its question at once, without a call to ApplyAccessRights(). The
    // three ignored calls ask nothing, which leaves two questions.
    EXPECT_EQ(access->asked, (QStringList {u"view Вкладки -9997521"_s, u"view Панель -9997521"_s}));
}

TEST_F(AccessAwareControls, TabsButtonsAndSpeedButtonsFollowTheirRights)
{
    TListedAccess *access = login();
    access->denied = {u"Счета"_s, u"Печать"_s, u"Кнопки"_s};
    auto *pages = TKIVPageControl::Create(form.get());
    pages->SetParent(form.get());
    auto *allowed = TKIVTabSheet::Create(form.get());
    allowed->SetCaption(u"Договоры"_s);
    allowed->SetPageControl(pages);
    auto *forbidden = TKIVTabSheet::Create(form.get());
    forbidden->SetCaption(u"Счета"_s);
    forbidden->SetPageControl(pages);
    allowed->ApplyAccessRights();
    forbidden->ApplyAccessRights();
    // A forbidden tab sheet loses its tab, whereas a forbidden speed button below stays visible
    // and is only disabled.
    EXPECT_TRUE(allowed->TabVisible());
    EXPECT_FALSE(forbidden->TabVisible());

    auto *print = TKIVSpeedButton::Create(form.get());
    print->SetParent(form.get());
    print->SetCaption(u"Печать"_s);
    auto *save = TKIVSpeedButton::Create(form.get());
    save->SetParent(form.get());
    save->SetCaption(u"Сохранить"_s);
    print->ApplyAccessRights();
    save->ApplyAccessRights();
    EXPECT_FALSE(print->Enabled());
    EXPECT_TRUE(save->Enabled());
    EXPECT_TRUE(access->asked.contains(u"context Печать -9997521"_s));

    // Leaves the button panel no caption to go by, so it asks for its default text, which is
    // denied above.
    form->SetCaption({});
    auto *buttons = TKIVButtonPanel::Create(form.get());
    buttons->SetParent(form.get());
    buttons->ApplyAccessRights();
    EXPECT_FALSE(buttons->Visible()) << "no identifier, no caption: \"Кнопки\"";
}

TEST_F(AccessAwareControls, DeactivatingTheActiveTabMovesToTheNextWrapping)
{
    auto *pages = TKIVPageControl::Create(form.get());
    pages->SetParent(form.get());
    TKIVTabSheet *sheets[3];
    // The loop variable is a reference to the array element, so the created sheets are stored. The
    // order of SetPageControl() calls is the order of the tabs.
    for (TKIVTabSheet *&sheet : sheets) {
        sheet = TKIVTabSheet::Create(form.get());
        sheet->SetPageControl(pages);
    }
    sheets[2]->SetActive(true);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    sheets[0]->SetActive(false);
    EXPECT_EQ(pages->ActivePage(), sheets[2]) << "not the active one: nothing";
    // With three tabs, the one after index 2 is (2 + 1) % 3 = 0.
    sheets[2]->SetActive(false);
    EXPECT_EQ(pages->ActivePage(), sheets[0]) << "after the last, the first";
    sheets[0]->SetActive(false);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
}

TEST_F(AccessAwareControls, BeforeLoginNothingChanges)
{
    TSplitterPanel *panel = nullptr;
    TKIVPageControl *pages = pagesInPanel(panel, u"Договоры"_s);
    // There is no login yet, so the identifier can only be remembered, not checked.
    pages->SetAccessIdent(u"Закрыто"_s);
    auto *sheet = TKIVTabSheet::Create(form.get());
    sheet->SetPageControl(pages);
    auto *button = TKIVSpeedButton::Create(form.get());
    button->SetParent(form.get());
    // The list type is spelled out because three different pointer types give the compiler no
    // common one to deduce.
    for (IAccessControl *control : std::initializer_list<IAccessControl *> {pages, sheet, button})
        control->ApplyAccessRights();
    EXPECT_TRUE(pages->Visible());
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(sheet->TabVisible());
    EXPECT_TRUE(button->Enabled());
    // The identifier was taken before login; a later login applies it through the form.
    TListedAccess *access = login();
    access->denied = {u"Закрыто"_s};
    // Starts at the form and has to reach the page control two containers further down.
    ApplyAccessRights(form.get());
    EXPECT_FALSE(pages->Visible());
}

} // namespace kiv::kivaccessctrls_test
