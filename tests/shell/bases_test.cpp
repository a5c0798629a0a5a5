/*
 * Checks the base pieces that the shell's windows and data modules build on: image lists, the root
 * and base forms, root membership and the chain of script runners. The forms and modules under
 * test are created without an owner and freed through OwnedPtr. Several tests replace program-wide
 * settings such as login flags, factories and hooks. Those hooks refer to the test's local
 * variables, so they have to be taken out again before the test returns, and in some cases only
 * after the object under test is gone.
 */
#include "controls/xkivformrefs.h"
#include "foundation/kivlog.h"
#include "platform/classes/rtti.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/ui/keyboard.h"
#include "shell/modules/kivadm.h"
#include "shell/windows/kivbasef.h"
#include "shelltesting.h"

namespace kiv::bases_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// Turns the number printed on the key into its code: fKey(11) is VK_F1 + 10. This works because
// the virtual key codes of the function keys are consecutive. The sum is an int, hence the cast
// back to Word.
constexpr Word fKey(int number)
{
    return Word(VK_F1 + number - 1);
}

class Bases : public ShellTest
{ };

TEST_F(Bases, theImageListsHaveTheirSizes)
{
    struct Case
    {
        TImageList *list;
        int width;
        int height;
        int allocBy;
    };
    const Case cases[] {
        {images()->BrowserHotImages, 16, 16, 16},
        {images()->NavigatorHotImages, 30, 20, 4},
        {images()->NavigatorImages, 30, 20, 4},
    };
    EXPECT_EQ(images()->Name(), u"KIVMainDM"_s);
    for (const Case &c : cases) {
        ASSERT_NE(c.list, nullptr);
        SCOPED_TRACE(qPrintable(c.list->Name()));
        EXPECT_EQ(c.list->Width(), c.width);
        EXPECT_EQ(c.list->Height(), c.height);
        EXPECT_EQ(c.list->AllocBy(), c.allocBy);
    }
}

TEST_F(Bases, destroyTagComponentsFreesExactlyThoseWithTheTag)
{
    OwnedPtr<TRootForm> form(TRootForm::Create(nullptr));
    // Weak references become null when their component is freed, so the test can ask about freed
    // components without touching them.
    std::vector<WeakRef<TComponent>> tagged;
    std::vector<WeakRef<TComponent>> others;
    // Gives three components with tag 7 and two others, one with a different tag and one with the
    // default 0.
    for (int tag : {7, 3, 7, 0, 7}) {
        TComponent *component = TComponent::Create(form.get());
        component->SetTag(tag);
        (tag == 7 ? tagged : others).emplace_back(component);
    }
    // Writing this property is a command rather than a stored value: it frees the components with
    // the given tag, and the property reads 0 again straight afterwards.
    SetOrdProp(form.get(), u"DestroyTagComponents"_s, 7);
    for (const auto &component : tagged)
        EXPECT_EQ(component.get(), nullptr);
    for (const auto &component : others)
        EXPECT_NE(component.get(), nullptr);
    EXPECT_EQ(GetOrdProp(form.get(), u"DestroyTagComponents"_s), 0);
    EXPECT_NE(form->RootPopupMenu, nullptr) << "its own components have tag 0";
}

TEST_F(Bases, designerItemsWaitForThePrivilegeAndTheInspector)
{
    OwnedPtr<TRootForm> form(TRootForm::Create(nullptr));
    EXPECT_EQ(form->Caption(), u"RootForm"_s);
    struct Item
    {
        TMenuItem *item;
        QString caption;
        TShortCut shortCut;
    };
    const Item items[] {
        {form->PopUpDesignerMI, u"Дизайнер ..."_s, ShortCut(VK_SPACE, {ssCtrl, ssShift})},
        {form->PopUpShowDesignerMI, u"Дизайнер (слева) ..."_s, ShortCut(fKey(11), {ssShift})},
        {form->PopUpFormDesignerMI, u"Дизайнер (форма)"_s, ShortCut(fKey(11), {ssCtrl})},
        {form->PopUpShowAllFields, u"Все поля"_s, ShortCut(fKey(12), {ssCtrl})},
    };
    for (const Item &item : items) {
        ASSERT_NE(item.item, nullptr);
        SCOPED_TRACE(qPrintable(item.caption));
        EXPECT_EQ(item.item->Caption(), item.caption);
        EXPECT_EQ(item.item->ShortCut(), item.shortCut);
        EXPECT_FALSE(item.item->Enabled()) << "before login";
    }
    EXPECT_EQ(form->RootPopupMenu->Images(), images()->BrowserHotImages);

    SetLoginFlags({true, false});
    // The handler is called directly, in place of opening the menu, and the items' states are
    // looked at after it has run with the new flags.
    form->RootPopupMenuPopup(form->RootPopupMenu);
    EXPECT_TRUE(form->PopUpShowAllFields->Enabled());
    for (TMenuItem *item :
        {form->PopUpDesignerMI, form->PopUpShowDesignerMI, form->PopUpFormDesignerMI})
        EXPECT_TRUE(item->Enabled()) << "offered to a privileged user";

    QStringList shown;
    // The hook collects the field lists instead of reaching a grid. Two clicks give "*" and then
    // an empty text, so the item works as a toggle and ends unchecked. The lambda refers to the
    // local `shown`, which is why the hook is cleared at the end.
    setGridFieldsHook([&](TComponent *, const QString &fields) { shown.append(fields); });
    form->PopUpShowAllFields->Click();
    form->PopUpShowAllFields->Click();
    EXPECT_EQ(shown, (QStringList {u"*"_s, u""_s}));
    EXPECT_FALSE(form->PopUpShowAllFields->Checked());
    SetLoginFlags({});
    // Calls the handler itself rather than Click, so the refusal has to come from the handler's
    // own check and not from a disabled item.
    form->PopUpShowAllFieldsClick(form->PopUpShowAllFields);
    EXPECT_EQ(shown.size(), 2) << "refused without the privilege, whatever calls it";
    setGridFieldsHook({});
}

// The references of a form, recording what the form hands them.
class RecordingSelection : public IXKIVSelection
{
public:
    // One entry per call, in order of arrival, so a test can compare the whole sequence and notice
    // an extra or a missing call.
    QStringList log;
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        // Follows the COM rule for an unsupported interface: the out pointer is set to null and
        // E_NOINTERFACE is returned.
        return E_NOINTERFACE;
    }
    // Called by the test's factory hook, not by the form through the interface. "with actions"
    // proves that the form's actions already existed when the references were attached. The cast
    // requires a TBaseForm, which is what these tests create.
    void Attach(TComponent *form)
    {
        auto *base = static_cast<TBaseForm *>(form);
        log.append(u"attach "_s + (base->SearchAction ? u"with actions"_s : u"bare"_s));
    }
    void Notification(TComponent *, TOperation) override { }
    void UpdateActions() override { log.append(u"update"_s); }
    void SetCurrent(TObject *) override { log.append(u"current"_s); }
    void Select(TObject *) override { log.append(u"select"_s); }
    void Search(TObject *) override { log.append(u"search"_s); }
    void CopyRecord(TObject *) override { log.append(u"copy"_s); }
    void Export(TObject *) override { log.append(u"export"_s); }
    TCustomAction *ActionByIndex(int) override { return nullptr; }
};

TEST_F(Bases, baseFormActionsAsTheTableSays)
{
    OwnedPtr<TBaseForm> form(TBaseForm::Create(nullptr));
    EXPECT_EQ(form->Caption(), u"Base Form"_s);
    const QString operations = u"Операции"_s;
    const std::vector<ActionRow> rows {
        {form->SelectAction, operations, u"Выбрать"_s,
            u"Выбрать элемент из справочника или указать значение"_s, 12, ShortCut(fKey(7), {}),
            false, true},
        {form->WizBackAction, operations, u"Назад"_s, u"Вернуться назад"_s, 47,
            ShortCut(VK_BACK, {ssCtrl}), false, false},
        {form->WizNextAction, operations, u"Далее"_s, u"Далее >> (Ctrl+Enter)"_s, 48,
            ShortCut(VK_RETURN, {ssCtrl}), false, false},
        {form->WizCancelAction, operations, u"Выход"_s, u"Выход (Ctrl+F4)"_s, 49,
            ShortCut(fKey(4), {ssCtrl}), false, false},
        {form->SearchAction, u"Поиск"_s, u"Отбор"_s, u"Отобрать элементы из перечня"_s, 451,
            ShortCut(fKey(4), {}), true, true},
        {form->CopyRecAction, operations, u"Копировать"_s, u"Копировать текущий элемент"_s, 6,
            ShortCut(fKey(5), {}), true, true},
        {form->BuildExcelAction, operations, u"Выгрузить"_s, u"Выгрузить в Excel"_s, 589, 0, true,
            true},
    };
    expectActions(rows, form->ActionList);
    const QStringList popupItems {u"WizBackMI"_s, u"WizNextMI"_s, u"WizCancelMI"_s,
        u"WizSelectedFieldMI"_s, u"WizSearchMI"_s, u"WizCopyRecMI"_s};
    for (const QString &name : popupItems) {
        SCOPED_TRACE(qPrintable(name));
        // The cast is done before the check, which is fine because casting a null pointer gives
        // null, and the assertion below still catches a missing item.
        auto *item = static_cast<TMenuItem *>(form->FindComponent(name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GroupIndex(), 1);
        EXPECT_NE(item->Action(), nullptr);
    }
}

TEST_F(Bases, baseFormForwardsToItsReferencesOnlyWhenItHasThem)
{
    auto selection = std::make_shared<RecordingSelection>();
    // The first function supplies the references for a form and the second attaches them. Sharing
    // ownership keeps the log readable after the form is gone.
    setFormRefsFactory({[&](TComponent *) { return selection; },
        [&](IXKIVSelection *, TComponent *form) { selection->Attach(form); }, {}, {}});
    {
        OwnedPtr<TBaseForm> form(TBaseForm::Create(nullptr));
        form->FormShow(form.get());
        form->SearchAction->Execute();
        form->CopyRecAction->Execute();
        form->BuildExcelAction->Execute();
        form->DBGridEllipsisClick(form.get());
        form->DBGridSearchClick(form.get());
        // The entries follow the calls above one for one after the attaching: showing the form
        // gives "update", the grid's ellipsis gives "select", and the grid's search gives a second
        // "search".
        EXPECT_EQ(selection->log,
            (QStringList {u"attach with actions"_s, u"update"_s, u"search"_s, u"copy"_s,
                u"export"_s, u"select"_s, u"search"_s}));
    }
    setFormRefsFactory({});
    selection->log.clear();
    // With no factory the form has no references. Showing it and running an action must still work
    // and must not reach the earlier selection.
    OwnedPtr<TBaseForm> bare(TBaseForm::Create(nullptr));
    EXPECT_EQ(bare->Selection(), nullptr);
    bare->FormShow(bare.get());
    bare->SearchAction->Execute();
    EXPECT_TRUE(selection->log.isEmpty());
}

TEST_F(Bases, dataModuleJoinsItsRootBetweenCreationAndDestruction)
{
    QStringList log;
    setKIVRootMembership({[&](TComponent *c) { log.append(u"add "_s + c->ClassName()); },
        [&](TComponent *c) { log.append(u"remove "_s + c->ClassName()); }});
    OwnedPtr<TKIVDataModule> module(TKIVDataModule::Create(nullptr));
    EXPECT_EQ(log, QStringList {u"add TKIVDataModule"_s});
    module->SetStatusText(u"загрузка"_s);
    // The text just set is not kept: the status reads as a single space, both through the getter
    // and through the property by name.
    EXPECT_EQ(module->StatusText(), u" "_s);
    EXPECT_EQ(GetStrProp(module.get(), u"StatusText"_s), u" "_s);
    // The module is freed while the membership hooks are still installed; otherwise its removal
    // would go unrecorded.
    module.reset();
    EXPECT_EQ(log, (QStringList {u"add TKIVDataModule"_s, u"remove TKIVDataModule"_s}));
    setKIVRootMembership({});
}

// A runner component that answers a fixed value (or nothing) and counts the calls.
class TProbeRunner : public TComponent, public IrRunner
{
    KIV_CLASS(TProbeRunner, TComponent)

public:
    static void describe(ClassBuilder<TProbeRunner> &c) { c.implements<IrRunner>(); }
    Variant answer;
    int calls = 0;
    void RunObjScript(
        Variant &result, TObject *, const QString &scriptId, const QString &, TField *) override
    {
        ++calls;
        // An empty answer leaves `result` untouched, which is how a runner says that it has
        // nothing to offer.
        if (!answer.isEmpty())
            result = answer;
        EXPECT_EQ(scriptId, u"S1"_s);
    }

protected:
    using TComponent::TComponent;
};

// The debug hook is a plain function and cannot capture a test's variable, so the texts go to this
// shared list. It outlives a test and therefore has to be cleared before use.
QStringList &debugTexts()
{
    static QStringList texts;
    return texts;
}

void recordDebug(const QString &text)
{
    debugTexts().append(text);
}

TEST_F(Bases, actionModuleStopsAtTheFirstRunnerWithAResult)
{
    OwnedPtr<TActionDM> module(TActionDM::Create(nullptr));
    // A plain component that is no runner comes first; the module must pass over it and go on to
    // the runners.
    TComponent::Create(module.get());
    TProbeRunner *silent = TProbeRunner::Create(module.get());
    TProbeRunner *answering = TProbeRunner::Create(module.get());
    answering->answer = Variant(5);
    TProbeRunner *never = TProbeRunner::Create(module.get());
    never->answer = Variant(6);
    debugTexts().clear();
    setDebugHook(&recordDebug);
    // The old value shows that the result is really replaced: "stale" must give way to 5, the
    // answer of the second runner, and the third runner is not asked.
    Variant result(u"stale"_s);
    module->RunObjScript(result, nullptr, u"S1"_s, u"L"_s, nullptr);
    setDebugHook(&NoDebug);
    EXPECT_EQ(result.toInt(), 5);
    EXPECT_EQ(silent->calls, 1);
    EXPECT_EQ(answering->calls, 1);
    EXPECT_EQ(never->calls, 0);
    EXPECT_EQ(debugTexts(), QStringList {u"TActionDM.RunObjScript:1"_s});

    // With both answers removed, the search runs to the end of the chain, so the last runner's
    // count goes from 0 to 1. `result` still holds 5 from the first run and must come back empty.
    answering->answer = Variant();
    never->answer = Variant();
    module->RunObjScript(result, nullptr, u"S1"_s, u"L"_s, nullptr);
    EXPECT_TRUE(result.isEmpty()) << "no runner answers: the result is cleared";
    EXPECT_EQ(never->calls, 1);
}

} // namespace kiv::bases_test
