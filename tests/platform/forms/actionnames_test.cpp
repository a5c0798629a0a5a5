/*
 * Round-trips a stored text form with menus, actions, a toolbar and a status bar. The text is read
 * into a TActionProbeForm, and the test then checks three kinds of links: components that refer to
 * each other, clients that take their properties from an action, and events bound to the form's
 * methods by name. One click proves that the bound handlers run, and at the end the form is
 * written back and compared with the text it came from.
 */
#include "actionprobe.h"
#include "platform/classes/tstrings.h"
#include "platform/classes/twriter.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "support/testenv.h"
#include "support/textcompare.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

QString actionnames_read(const QString &name)
{
    // The slash is joined to the macro's text at compile time, so the resolved path ends in a
    // separator before the name is added.
    QFile file(kivtest::besideExecutable(KIV_FORMS_TEST_DATA "/") + name);
    // A file that does not open gives an empty string, which the caller's assert turns into a test
    // failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString actionnames_write(TComponent *root)
{
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(root);
    return output.DataString();
}

// Gives null both for an unknown name and for a component of another class. InheritsFrom is
// checked before the static_cast, so callers need a single null check for the two cases.
template<class T> T *actionnames_find(TComponent *root, const QString &name)
{
    TComponent *found = root->FindComponent(name);
    return found && found->InheritsFrom(T::classInfo()) ? static_cast<T *>(found) : nullptr;
}

// A form with a main menu, a pop-up menu, an action list bound to a button, menu items and tool
// buttons, a toolbar and a status bar: read, bound, and written back as it was.
TEST(ActionNames, aFormWithMenusActionsAndBarsReadsBindsAndWritesBackByteForByte)
{
    // Registered before reading, so that the stored form can resolve its root class and the
    // handler names published by it.
    RegisterClasses<TActionProbeForm>();
    const QString text = actionnames_read(u"actionsmenus.txt"_s);
    ASSERT_FALSE(text.isEmpty());
    OwnedPtr<TActionProbeForm> form = readForm<TActionProbeForm>(text);
    TComponent *root = form.get();

    auto *save = actionnames_find<TAction>(root, u"ActionSave"_s);
    auto *find = actionnames_find<TAction>(root, u"ActionFind"_s);
    auto *list = actionnames_find<TActionList>(root, u"ActionList1"_s);
    auto *mainMenu = actionnames_find<TMainMenu>(root, u"MainMenu1"_s);
    auto *popup = actionnames_find<TPopupMenu>(root, u"PopupMenu1"_s);
    ASSERT_TRUE(save && find && list && mainMenu && popup);
    EXPECT_EQ(save->ActionList(), list);
    EXPECT_EQ(list->ActionCount(), 2);
    // The doubled backslash is a C++ escape; the category holds a single one.
    EXPECT_EQ(save->Category(), u"Файл\\Запись"_s);
    EXPECT_TRUE(find->HandlesShortCut(TextToShortCut(u"Shift+F3"_s)));
    EXPECT_EQ(form->Menu(), mainMenu);
    EXPECT_EQ(form->ClientHeight(), 300);

    // Clients take what their action shows.
    auto *saveItem = actionnames_find<TMenuItem>(root, u"SaveItem"_s);
    auto *tool = actionnames_find<TToolButton>(root, u"ToolButton1"_s);
    auto *button = actionnames_find<TButton>(root, u"Button1"_s);
    auto *copyItem = actionnames_find<TMenuItem>(root, u"CopyItem"_s);
    ASSERT_TRUE(saveItem && tool && button && copyItem);
    EXPECT_EQ(saveItem->Action(), save);
    // The same caption is expected on the menu item and the tool button, since both are clients of
    // ActionSave.
    EXPECT_EQ(saveItem->Caption(), u"&Записать"_s);
    EXPECT_EQ(saveItem->ShortCut(), TextToShortCut(u"Ctrl+S"_s));
    EXPECT_EQ(tool->Action(), save);
    EXPECT_EQ(tool->Caption(), u"&Записать"_s);
    EXPECT_EQ(button->Action(), save);
    EXPECT_EQ(button->PopupMenu(), popup);
    EXPECT_TRUE(copyItem->Checked());
    EXPECT_EQ(copyItem->ImageIndex(), 2);
    EXPECT_EQ(copyItem->GetParentMenu(), popup);
    EXPECT_EQ(mainMenu->Items()->Count(), 2);
    EXPECT_EQ(mainMenu->Items()->Items(0)->Count(), 3);

    // Handlers are bound to the form's methods.
    button->Click();
    // Two entries from one click: the list's handler is asked first, and as listHandles is false
    // by default it declines, so the action's own handler runs as well.
    EXPECT_EQ(form->log, (QStringList {u"list ActionSave"_s, u"execute ActionSave"_s}));
    auto *status = actionnames_find<TStatusBar>(root, u"StatusBar1"_s);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Panels()->Count(), 2);
    // Checked for being bound and no more, as the test does not wait for the bar to be painted.
    EXPECT_TRUE(status->OnDrawPanel.isAssigned());

    // Written after the click, so running the handlers must not have altered a stored property.
    const QString written = actionnames_write(root);
    kivtest::expectSameLines(written, text);
}

} // namespace
} // namespace kiv
