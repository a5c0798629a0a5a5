/*
 * Tests the menu item that carries a script name and a shortcut given as text: set directly, read
 * from a form text and written back, and created by a script. The fixture registers the control
 * classes before each test and unregisters them afterwards, because form texts and scripts find a
 * class by its name. Two tests repeat that registration themselves, one to see what happens
 * without it, the other to have the script host in place first. Both leave the classes registered,
 * as the fixture's teardown expects.
 */
#include "controls/controlsstartup.h"
#include "controls/tkivmenuitem.h"
#include "data/registry/tkiventrydesc.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/streamstring.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/trootcls.h"
#include "script/declarations/tsyspropitem.h"

#include <gtest/gtest.h>
#include <vector>

namespace kiv::menuitem_test {
using namespace Qt::StringLiterals;

class KivMenuItem : public testing::Test
{
protected:
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override { UnregisterControlsClasses(); }

    // Passing null makes the reader create the root itself, and the caller then owns it. An
    // exception from the reader passes through, which the test after shutdown relies on.
    static OwnedPtr<TComponent> read(const QString &text)
    {
        TStringStream input(text);
        TReader reader(&input);
        return OwnedPtr<TComponent>(reader.ReadRootComponent(nullptr));
    }

    // With sofText the writer produces form text, so the result can be compared as a string and
    // given to read() again.
    static QString written(TComponent *root)
    {
        TStringStream output;
        TWriter writer(&output, sofText);
        writer.WriteRootComponent(root);
        return output.DataString();
    }

    // Gives null both for a name that is not found and for a component of another type, so callers
    // check the pointer before they use it.
    template<class T> static T *child(TComponent *root, const QString &name)
    {
        return dynamic_cast<T *>(root->FindComponent(name));
    }
};

// The menu item reads a shortcut text as the list entry's item does, and its menu finds it by
// the shortcut.
TEST_F(KivMenuItem, ShortCutTextSetsTheShortcutAsTheListEntryDoes)
{
    struct Case
    {
        const char *name;
        QString text;
        TShortCut expected;
    };
    // Function key codes follow one another, so VK_F1 + 4 is F5. The cases expecting scNone must
    // remove the shortcut set before them, not leave it alone.
    const Case cases[] = {
        {"control key", u"Ctrl+F5"_s, ShortCut(VK_F1 + 4, TShiftState {ssCtrl})},
        {"modifiers in any order and case", u"alt+SHIFT+x"_s,
            ShortCut(Word('X'), TShiftState {ssShift, ssAlt})},
        {"plain key", u"Ins"_s, ShortCut(VK_INSERT, TShiftState {})},
        {"empty text clears", QString(), scNone},
        {"unknown key clears", u"Ctrl+Нечто"_s, scNone},
        {"no key at all clears", u"Ctrl+"_s, scNone},
        {"garbage clears", u"???"_s, scNone},
    };
    OwnedPtr<TPopupMenu> menu(TPopupMenu::Create(nullptr));
    // The menu owns the item and frees it. It is the Add() below that puts the item among those
    // findShortCut() searches.
    TKIVMenuItem *item = TKIVMenuItem::Create(menu.get());
    menu->Items()->Add(item);
    OwnedPtr<TKIVEntryDesc> entries(TKIVEntryDesc::Create());
    entries->SetKey(u"GOODS.OPEN"_s);
    TKIVEntryItem *entry = entries->Entries()->EntryAt(0);
    // This is F2, which no case expects, so a text that was ignored cannot pass for one that was
    // applied or one that cleared the shortcut.
    const TShortCut before = ShortCut(VK_F1 + 1, TShiftState {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects start each case from the same shortcut, so the result of one case cannot
        // hide a failure in the next.
        item->SetShortCut(before);
        entry->SetShortCut(before);
        item->SetShortCutText(c.text);
        entry->SetShortCutText(c.text);
        EXPECT_EQ(item->ShortCut(), c.expected);
        EXPECT_EQ(entry->ShortCut(), item->ShortCut());
        EXPECT_EQ(item->ShortCutText(), entry->ShortCutText());
        // A cleared item must also stop answering to its old shortcut, so the menu is searched for
        // F2 here.
        if (c.expected == scNone) {
            EXPECT_EQ(item->ShortCutText(), QString());
            EXPECT_EQ(menu->Items()->findShortCut(before), nullptr);
        } else {
            // The text need not come back as it was typed, as with "alt+SHIFT+x", so it is turned
            // into a shortcut again and compared as such.
            EXPECT_EQ(TextToShortCut(item->ShortCutText()), c.expected);
            EXPECT_EQ(menu->Items()->findShortCut(c.expected), item);
        }
    }
}

// The three items set their shortcut by text, by number, and by number followed by a text that
// names no key. In the last one the order of the lines matters: the text has to come second to
// show that it overrides the number. The number 116 is F5, as the check on ItemPlain confirms, and
// the codes in its ScriptID spell Cyrillic letters.
const QString menuitem_formText = u"object MenuForm: TForm\r\n"
                                  u"  Caption = 'Goods'\r\n"
                                  u"  Menu = MainMenu1\r\n"
                                  u"  object MainMenu1: TMainMenu\r\n"
                                  u"    object ItemFile: TMenuItem\r\n"
                                  u"      Caption = 'File'\r\n"
                                  u"      object ItemOpen: TKIVMenuItem\r\n"
                                  u"        Caption = 'Open'\r\n"
                                  u"        ScriptID = 'GOODS.OPEN'\r\n"
                                  u"        ShortCutText = 'Ctrl+O'\r\n"
                                  u"      end\r\n"
                                  u"      object ItemPlain: TKIVMenuItem\r\n"
                                  u"        Caption = 'Refresh'\r\n"
                                  u"        ShortCut = 116\r\n"
                                  u"        ScriptID = #1090#1086#1074#1072#1088'.REFRESH'\r\n"
                                  u"      end\r\n"
                                  u"      object ItemBad: TKIVMenuItem\r\n"
                                  u"        Caption = 'Bad'\r\n"
                                  u"        ShortCut = 116\r\n"
                                  u"        ShortCutText = 'Ctrl+Nothing'\r\n"
                                  u"      end\r\n"
                                  u"    end\r\n"
                                  u"  end\r\n"
                                  u"end\r\n"_s;

TEST_F(KivMenuItem, AStoredFormTextGivesItemsWithScriptAndShortcutThatAreWrittenBack)
{
    OwnedPtr<TComponent> form = read(menuitem_formText);
    ASSERT_NE(form, nullptr);
    auto *file = child<TMenuItem>(form.get(), u"ItemFile"_s);
    auto *open = child<TKIVMenuItem>(form.get(), u"ItemOpen"_s);
    auto *plain = child<TKIVMenuItem>(form.get(), u"ItemPlain"_s);
    auto *bad = child<TKIVMenuItem>(form.get(), u"ItemBad"_s);
    ASSERT_TRUE(file && open && plain && bad);
    EXPECT_EQ(open->Parent(), file);
    EXPECT_EQ(file->Count(), 3);
    EXPECT_EQ(open->ScriptID(), u"GOODS.OPEN"_s);
    EXPECT_EQ(open->ShortCut(), ShortCut(Word('O'), TShiftState {ssCtrl}));
    EXPECT_EQ(plain->ScriptID(), u"товар.REFRESH"_s);
    EXPECT_EQ(plain->ShortCutText(), u"F5"_s);
    EXPECT_EQ(bad->ShortCut(), scNone)
        << "a text that names no key clears the shortcut read before";

    // The shortcut is written as the number; read back (the first form gone, so that the name
    // is free again), every item is the same.
    struct Item
    {
        // These are copies of the values, since the first form and its items are gone by the time
        // the second form is compared.
        QString name;
        QString scriptID;
        TShortCut shortCut;
        QString caption;
    };
    std::vector<Item> items;
    for (TKIVMenuItem *original : {open, plain, bad})
        items.push_back(
            {original->Name(), original->ScriptID(), original->ShortCut(), original->Caption()});
    const QString text = written(form.get());
    // Only the numeric shortcut is stored, so the written text differs from the one read at first
    // and is not compared with it.
    EXPECT_FALSE(text.contains(u"ShortCutText"_s)) << text.toStdString();
    form.reset();
    OwnedPtr<TComponent> again = read(text);
    ASSERT_NE(again, nullptr);
    for (const Item &item : items) {
        SCOPED_TRACE(item.name.toStdString());
        auto *copy = child<TKIVMenuItem>(again.get(), item.name);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ScriptID(), item.scriptID);
        EXPECT_EQ(copy->ShortCut(), item.shortCut);
        EXPECT_EQ(copy->Caption(), item.caption);
    }
    // From the first writing on the text is stable: reading it and writing it again changes
    // nothing.
    EXPECT_EQ(written(again.get()), text);
}

TEST_F(KivMenuItem, AFormTextNamingItAfterShutDownIsRefused)
{
    // Takes back what SetUp() registered, so the class name can no longer be looked up and reading
    // the same form text must throw.
    UnregisterControlsClasses();
    EXPECT_EQ(GetClass(u"TKIVMenuItem"_s), nullptr);
    EXPECT_ANY_THROW(read(menuitem_formText));
    // Leaves a registration for TearDown() to undo, and shows that the classes can be registered
    // again after being removed.
    RegisterControlsClasses();
    EXPECT_EQ(GetClass(u"TKIVMenuItem"_s), TKIVMenuItem::classInfo());
}

// With the script host installed, registration makes the item a script class: scripts create it
// by name and set its script and shortcut text.
TEST_F(KivMenuItem, ScriptsCreateItByNameAndSetItsProperties)
{
    // Script classes are made during registration and only if the script host is already there.
    // The fixture registered without it, so that is undone and repeated after both Init calls.
    UnregisterControlsClasses();
    InitRootEnv();
    InitDeclarationModel();
    RegisterControlsClasses();

    // The lower-case name shows that script classes are found regardless of case.
    TCls *cls = FindClsByName(u"tkivmenuitem"_s);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->NativeClass(), TKIVMenuItem::classInfo());
    EXPECT_EQ(cls->ClsParent(), FindClsByName(u"TMenuItem"_s));
    auto *create = dynamic_cast<TEntryItem *>(RootCls()->FindItem(u"CreateComponent"_s));
    ASSERT_NE(create, nullptr);
    Variant result;
    Variant name(u"TKIVMenuItem"_s);
    // CreateComponent belongs to the root class, so it is called without an object; the class name
    // is its argument.
    create->Call(result, nullptr, &name, 0);
    // The test takes over the created object here; the item pointer below is only a typed view of
    // it.
    OwnedPtr<TObject> made(VariantToObject(result));
    auto *item = dynamic_cast<TKIVMenuItem *>(made.get());
    ASSERT_NE(item, nullptr);

    auto *scriptID = dynamic_cast<TSysPropItem *>(cls->FindItem(u"SCRIPTID"_s));
    auto *shortCutText = dynamic_cast<TSysPropItem *>(cls->FindItem(u"ShortCutText"_s));
    ASSERT_TRUE(scriptID && shortCutText);
    // The values go in through the script properties and are checked through the native getters;
    // the shortcut text is then read back through its script property too.
    scriptID->SetValue(item, Variant(u"DOCS.PRINT"_s));
    shortCutText->SetValue(item, Variant(u"Ctrl+P"_s));
    EXPECT_EQ(item->ScriptID(), u"DOCS.PRINT"_s);
    EXPECT_EQ(item->ShortCut(), ShortCut(Word('P'), TShiftState {ssCtrl}));
    Variant value;
    shortCutText->GetValue(value, item);
    EXPECT_EQ(value, Variant(u"Ctrl+P"_s));
    // The object is released while the script host still exists. The host is then taken down in
    // the reverse order of its setup.
    made.reset();

    DoneDeclarationModel();
    DoneRootEnv();
}

} // namespace kiv::menuitem_test
