#include "controls/accesscontrols.h"
#include "data/services/tkivaccessobjects.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tscrollbox.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tcustomframe.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kiv::accesscontrols_test {
using namespace Qt::StringLiterals;

constexpr int kView = -9997521;
constexpr int kPanelKind = -300480;
constexpr int kButtonKind = -300490;
constexpr int kSheetKind = -300350;

// The registry the probe controls ask, and what they did, in order.
TKIVAccessObjects *g_registry = nullptr;
QStringList g_applied;

// A client form with an identifier for the access records.
class TClientProbeForm : public TForm, public IXKIVClientForm
{
    KIV_CLASS(TClientProbeForm, TForm)

public:
    static void describe(ClassBuilder<TClientProbeForm> &c) { c.implements<IXKIVClientForm>(); }
    int GetFormID() override { return formId; }
    int GetCurrentObjectID() override { return 0; }
    void GetCurrentListName(QString &) override { }

    int formId = 10;

protected:
    using TForm::TForm;
};

// A panel that shows itself only where its identifier is allowed, and then hides its nearest
// group box as well, as the access-aware page control does with its splitter panel.
class TAccessProbePanel : public TPanel, public IAccessControl
{
    KIV_CLASS(TAccessProbePanel, TPanel)

public:
    static void describe(ClassBuilder<TAccessProbePanel> &c) { c.implements<IAccessControl>(); }
    void ApplyAccessRights() override
    {
        g_applied.append(Name());
        if (!g_registry)
            return;
        SetVisible(g_registry->IsAllowed(this, ident, kView));
        if (!Visible())
            SetParentOfClassVisible(this, TGroupBox::classInfo(), false);
    }
    int GetAccessKind() override { return kPanelKind; }

    QString ident = u"Кнопки"_s;

protected:
    using TPanel::TPanel;
};

// A button enabled only where its caption is allowed in its context.
class TAccessProbeButton : public TButton, public IAccessControl
{
    KIV_CLASS(TAccessProbeButton, TButton)

public:
    static void describe(ClassBuilder<TAccessProbeButton> &c) { c.implements<IAccessControl>(); }
    void ApplyAccessRights() override
    {
        g_applied.append(Name());
        if (g_registry)
            SetEnabled(g_registry->IsAllowedInContext(this, Caption(), kView));
    }
    int GetAccessKind() override { return kButtonKind; }

protected:
    using TButton::TButton;
};

// A tab sheet whose tab shows only where its caption is allowed, as the access-aware sheet does.
class TAccessProbeSheet : public TTabSheet, public IAccessControl
{
    KIV_CLASS(TAccessProbeSheet, TTabSheet)

public:
    static void describe(ClassBuilder<TAccessProbeSheet> &c) { c.implements<IAccessControl>(); }
    void ApplyAccessRights() override
    {
        g_applied.append(Name());
        if (g_registry)
            SetTabVisible(g_registry->IsAllowed(this, Caption(), kView));
    }
    int GetAccessKind() override { return kSheetKind; }

protected:
    using TTabSheet::TTabSheet;
};

// The walk skips exactly this class name, not the classes derived from it.
class TCustomButtonControl : public TButtonControl
{
    KIV_CLASS(TCustomButtonControl, TButtonControl)

protected:
    using TButtonControl::TButtonControl;
};

class TDerivedButtonControl : public TCustomButtonControl
{
    KIV_CLASS(TDerivedButtonControl, TCustomButtonControl)

protected:
    using TCustomButtonControl::TCustomButtonControl;
};

template<class T> T *place(TWinControl *parent, const QString &name, const QString &caption = {})
{
    T *control = T::Create(parent->Owner() ? parent->Owner() : parent);
    control->SetName(name);
    control->SetParent(parent);
    if (!caption.isEmpty())
        control->SetCaption(caption);
    return control;
}

class AccessControls : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallAccessControlHook();
        // Group boxes stand for the system's filter group boxes among the caption containers.
        AccessContainerClasses().push_back(TGroupBox::classInfo());
        g_registry = registry.get();
        g_applied.clear();
        form->SetName(u"ClientForm"_s);
    }
    void TearDown() override
    {
        g_registry = nullptr;
        auto &classes = AccessContainerClasses();
        classes.erase(
            std::remove(classes.begin(), classes.end(), TGroupBox::classInfo()), classes.end());
        RemoveAccessControlHook();
    }

    void add(TKIVAccessObject record)
    {
        registry->AddRecord(std::make_unique<TKIVAccessObject>(std::move(record)));
    }

    OwnedPtr<TKIVAccessObjects> registry {TKIVAccessObjects::Create()};
    OwnedPtr<TClientProbeForm> form {TForm::CreateNew<TClientProbeForm>(nullptr)};
};

TEST_F(AccessControls, aControlsFormIsItsNearestParentForm)
{
    TPanel *panel = place<TPanel>(form.get(), u"Panel"_s);
    TFrame *frame = place<TFrame>(panel, u"Frame"_s);
    TEdit *inFrame = place<TEdit>(frame, u"InFrame"_s);
    // A form shown inside another one (work windows are pages) is the form of its controls.
    TClientProbeForm *inner = TForm::CreateNew<TClientProbeForm>(form.get());
    inner->SetParent(panel);
    TEdit *onInner = place<TEdit>(inner, u"OnInner"_s);
    const OwnedPtr<TEdit> loose(TEdit::Create(nullptr));

    const struct
    {
        const char *name;
        TControl *control;
        TCustomForm *expected;
    } cases[] = {
        {"direct child", panel, form.get()},
        {"inside a frame on a panel", inFrame, form.get()},
        {"on an embedded form", onInner, inner},
        {"the embedded form itself", inner, form.get()},
        {"a form has no parent form", form.get(), nullptr},
        {"a control without parent", loose.get(), nullptr},
        {"nil", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NearestParentForm(c.control), c.expected);
        EXPECT_EQ(AccessControlHook().formOf(c.control), c.expected);
    }
}

TEST_F(AccessControls, theContextIsTheNearestContainerCaptionWithoutItsFirstAmpersand)
{
    form->SetCaption(u"&Клиенты"_s);
    TGroupBox *outer = place<TGroupBox>(form.get(), u"Outer"_s, u"Сч&&ета"_s);
    TGroupBox *blank = place<TGroupBox>(outer, u"Blank"_s, u"&"_s);
    TPanel *captioned = place<TPanel>(blank, u"Captioned"_s, u"Панель"_s);
    TEdit *deep = place<TEdit>(captioned, u"Deep"_s);
    TGroupBox *direct = place<TGroupBox>(form.get(), u"Direct"_s, u"&Архив"_s);
    TEdit *inDirect = place<TEdit>(direct, u"InDirect"_s);
    TEdit *onForm = place<TEdit>(form.get(), u"OnForm"_s);
    const OwnedPtr<TPanel> loosePanel(TPanel::Create(nullptr));
    loosePanel->SetCaption(u"Без формы"_s);
    TEdit *outside = place<TEdit>(loosePanel.get(), u"Outside"_s);

    const struct
    {
        const char *name;
        TControl *control;
        QString expected;
    } cases[] = {
        // The blank box's caption is empty without its "&"; the panel is no container.
        {"past a blank container and a panel", deep, u"Сч&ета"_s},
        {"ampersand before the first letter", inDirect, u"Архив"_s},
        // Only parents count, so a container's own caption is not its context.
        {"a container asks its parents", direct, u"Клиенты"_s},
        {"the form's caption", onForm, u"Клиенты"_s},
        {"no container at all", outside, QString()},
        {"a form has none", form.get(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParentCaptionOf(c.control), c.expected);
        EXPECT_EQ(AccessControlHook().parentCaptionOf(c.control), c.expected);
    }
}

TEST_F(AccessControls, registryQuestionsFindTheFormAndContextThroughTheHook)
{
    // "Архив" (1) is the context of the buttons; "Удалить" (2) below it is forbidden, so is
    // "Печать" (3) for the panels of form 10 only.
    add({10, 0, true, 1, 0, kButtonKind, u"Архив"_s});
    add({10, kView, false, 2, 1, 0, u"Удалить"_s});
    add({10, kView, false, 3, 0, kPanelKind, u"Печать"_s});
    TGroupBox *box = place<TGroupBox>(form.get(), u"Box"_s, u"&Архив документов"_s);
    TAccessProbeButton *remove = place<TAccessProbeButton>(box, u"Remove"_s, u"Удалить"_s);
    TAccessProbeButton *show = place<TAccessProbeButton>(box, u"Show"_s, u"Открыть"_s);
    TAccessProbePanel *print = place<TAccessProbePanel>(form.get(), u"Print"_s);

    EXPECT_FALSE(registry->IsAllowedInContext(remove, u"Удалить"_s, kView));
    EXPECT_TRUE(registry->IsAllowedInContext(show, u"Открыть"_s, kView));
    EXPECT_EQ(registry->FindRecord(print, u"Печать счёта"_s, kView), registry->RecordAt(2));
    EXPECT_FALSE(registry->IsAllowed(print, u"Печать"_s, kView));

    form->formId = 11;
    EXPECT_TRUE(registry->IsAllowed(print, u"Печать"_s, kView));
    EXPECT_TRUE(registry->IsAllowedInContext(remove, u"Удалить"_s, kView));

    // Moved out of every form, a control is always allowed.
    form->formId = 10;
    const OwnedPtr<TPanel> loose(TPanel::Create(nullptr));
    print->SetParent(loose.get());
    EXPECT_EQ(registry->FindRecord(print, u"Печать"_s, kView), nullptr);
    EXPECT_TRUE(registry->IsAllowed(print, u"Печать"_s, kView));
    print->SetParent(nullptr);
}

// What is no control (a scenario's action, its list) has the records of the form that owns it:
// through the control's parent walk it had no form, and no record ever refused it.
TEST_F(AccessControls, whatIsNoControlHasTheRecordsOfTheFormThatOwnsIt)
{
    add({10, kView, false, 4, 0, 0, u"Карточка администратора"_s});
    TActionList *list = TActionList::Create(form.get());
    TAction *action = TAction::Create(form.get());
    action->SetActionList(list);
    const OwnedPtr<TAction> loose(TAction::Create(nullptr));
    const struct
    {
        const char *name;
        TComponent *component;
        TCustomForm *form;
        bool allowed;
    } cases[] = {
        {"an action of the form", action, form.get(), false},
        {"the form's action list", list, form.get(), false},
        {"an action of no form", loose.get(), nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessControlHook().formOf(c.component), c.form);
        EXPECT_EQ(registry->IsAllowed(c.component, u"Карточка администратора"_s, kView), c.allowed);
    }
    form->formId = 11;
    EXPECT_TRUE(registry->IsAllowed(action, u"Карточка администратора"_s, kView));
}

TEST_F(AccessControls, applyingRightsVisitsEveryLevelButTheExactButtonControlClass)
{
    // Form: A (access) holding A1 (access); Plain holding B (access); Skipped (exactly
    // TCustomButtonControl, itself access-aware through a child) holding C; Derived holding D.
    TAccessProbePanel *a = place<TAccessProbePanel>(form.get(), u"A"_s);
    place<TAccessProbePanel>(a, u"A1"_s);
    TPanel *plain = place<TPanel>(form.get(), u"Plain"_s);
    place<TAccessProbePanel>(plain, u"B"_s);
    auto *skipped = place<TCustomButtonControl>(form.get(), u"Skipped"_s);
    place<TAccessProbePanel>(skipped, u"C"_s);
    auto *derived = place<TDerivedButtonControl>(form.get(), u"Derived"_s);
    place<TAccessProbePanel>(derived, u"D"_s);
    place<TAccessProbeButton>(form.get(), u"E"_s, u"Сохранить"_s);

    ApplyAccessRights(form.get());
    // Direct children first, then each windowed child's subtree in order.
    EXPECT_EQ(g_applied, (QStringList {u"A"_s, u"E"_s, u"A1"_s, u"B"_s, u"D"_s}));

    g_applied.clear();
    ApplyAccessRights(skipped);
    EXPECT_EQ(g_applied, QStringList {u"C"_s}) << "asked directly, its children apply theirs";

    g_applied.clear();
    ApplyAccessRights(nullptr);
    ApplyAccessRights(place<TEdit>(form.get(), u"Leaf"_s));
    EXPECT_TRUE(g_applied.isEmpty());
}

TEST_F(AccessControls, aForbiddenPanelHidesItselfAndItsNearestGroupBox)
{
    add({10, kView, false, 1, 0, kPanelKind, u"Кнопки"_s});
    TGroupBox *outerBox = place<TGroupBox>(form.get(), u"OuterBox"_s);
    TGroupBox *innerBox = place<TGroupBox>(outerBox, u"InnerBox"_s);
    TAccessProbePanel *forbidden = place<TAccessProbePanel>(innerBox, u"Forbidden"_s);
    TGroupBox *otherBox = place<TGroupBox>(form.get(), u"OtherBox"_s);
    TAccessProbePanel *allowed = place<TAccessProbePanel>(otherBox, u"Allowed"_s);
    allowed->ident = u"Печать"_s;

    ApplyAccessRights(form.get());
    EXPECT_FALSE(forbidden->Visible());
    EXPECT_FALSE(innerBox->Visible());
    EXPECT_TRUE(outerBox->Visible());
    EXPECT_TRUE(allowed->Visible());
    EXPECT_TRUE(otherBox->Visible());
}

TEST_F(AccessControls, theNearestParentOfTheClassGetsTheVisibleFlag)
{
    TPanel *outer = place<TPanel>(form.get(), u"Outer"_s);
    TGroupBox *box = place<TGroupBox>(outer, u"Box"_s);
    TPanel *inner = place<TPanel>(box, u"Inner"_s);
    TEdit *edit = place<TEdit>(inner, u"Edit"_s);

    const struct
    {
        const char *name;
        const ClassInfo *cls;
        TControl *changed;
    } cases[] = {
        {"nearest panel", TPanel::classInfo(), inner},
        {"a base class matches", TCustomGroupBox::classInfo(), box},
        {"the form", TCustomForm::classInfo(), form.get()},
        {"no such parent", TScrollBox::classInfo(), nullptr},
        {"no class", nullptr, nullptr},
    };
    const std::vector<TControl *> chain {edit, inner, box, outer, form.get()};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (TControl *control : chain)
            control->SetVisible(true);
        SetParentOfClassVisible(edit, c.cls, false);
        for (TControl *control : chain)
            EXPECT_EQ(control->Visible(), control != c.changed) << control->Name().toStdString();
    }
    inner->SetVisible(false);
    SetParentOfClassVisible(edit, TPanel::classInfo(), true);
    EXPECT_TRUE(inner->Visible());
    SetParentOfClassVisible(nullptr, TPanel::classInfo(), false);
}

// Tab sheets are caption containers once the hook is installed: a sheet captioned "&Счета" is
// the context "Счета" of the buttons on it.
TEST_F(AccessControls, aTabSheetCaptionWithAnAmpersandIsTheContextOfItsControls)
{
    form->SetCaption(u"Клиенты"_s);
    // "Счета" (1) is the buttons' context, "Удалить" (2) below it is forbidden; the sheet
    // "Документы" (3) may not be seen.
    add({10, 0, true, 1, 0, kButtonKind, u"Счета"_s});
    add({10, kView, false, 2, 1, 0, u"Удалить"_s});
    add({10, kView, false, 3, 0, kSheetKind, u"Документы"_s});
    TPageControl *pages = place<TPageControl>(form.get(), u"Pages"_s);
    TAccessProbeSheet *accounts = place<TAccessProbeSheet>(pages, u"Accounts"_s, u"&Счета"_s);
    accounts->SetPageControl(pages);
    TAccessProbeSheet *documents = place<TAccessProbeSheet>(pages, u"Documents"_s, u"Документы"_s);
    documents->SetPageControl(pages);
    TTabSheet *blank = place<TTabSheet>(pages, u"Blank"_s, u"&"_s);
    blank->SetPageControl(pages);
    TAccessProbeButton *remove = place<TAccessProbeButton>(accounts, u"Remove"_s, u"Удалить"_s);
    TAccessProbeButton *print = place<TAccessProbeButton>(accounts, u"Print"_s, u"Печать"_s);
    TAccessProbeButton *elsewhere = place<TAccessProbeButton>(blank, u"Elsewhere"_s, u"Удалить"_s);

    EXPECT_EQ(ParentCaptionOf(remove), u"Счета"_s);
    EXPECT_EQ(ParentCaptionOf(elsewhere), u"Клиенты"_s) << "a blank sheet passes to the form";
    EXPECT_EQ(NearestParentForm(remove), form.get());

    ApplyAccessRights(form.get());
    EXPECT_EQ(g_applied,
        (QStringList {u"Accounts"_s, u"Documents"_s, u"Remove"_s, u"Print"_s, u"Elsewhere"_s}));
    EXPECT_FALSE(remove->Enabled());
    EXPECT_TRUE(print->Enabled());
    EXPECT_TRUE(elsewhere->Enabled()) << "the form's caption is no context with records";
    EXPECT_TRUE(accounts->TabVisible());
    EXPECT_FALSE(documents->TabVisible());
}

} // namespace kiv::accesscontrols_test
