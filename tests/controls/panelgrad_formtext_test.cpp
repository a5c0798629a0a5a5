// The gradient panel, the selection box and the radio group in form texts (read, then written
// back byte for byte) and in scripts.
#include "controls/controlsstartup.h"
#include "controls/radiogroupex.h"
#include "controls/selectbox.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "platform/classes/treader.h"
#include "platform/classes/tstrings.h"
#include "platform/core/streamstring.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/formtextchecks.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/trootcls.h"
#include "script/declarations/tsyspropitem.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv::panelgrad_formtext_test {
using namespace Qt::StringLiterals;

// Each case puts one component between this head and the end line. The whole text is compared with
// what the writer produces, so the properties must stand in the order, spacing and line endings
// the writer uses.
const QString kFormHead = u"object Form1: TForm\r\n"
                          u"  Left = 0\r\n"
                          u"  Top = 0\r\n"
                          u"  ClientHeight = 300\r\n"
                          u"  ClientWidth = 400\r\n"_s;
const QString kFormEnd = u"end\r\n"_s;

// The reader looks classes up by the names in the text, so they have to be registered before a
// test reads one.
class DrawingFormTexts : public testing::Test
{
protected:
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override { UnregisterControlsClasses(); }
};

TEST_F(DrawingFormTexts, readAndWriteBackByteForByte)
{
    struct Case
    {
        const char *name;
        QString component;
        // Runs on the component just read, before it is written back. A failed ASSERT inside
        // leaves only this function, so the comparison of the texts still follows.
        std::function<void(TComponent *)> check;
    };
    const Case cases[] = {
        {"gradient panel with its colours, kind and a density beyond 100",
            u"  object Gradient: TPanelGrad\r\n"
            u"    Left = 8\r\n"
            u"    Top = 8\r\n"
            u"    Width = 200\r\n"
            u"    Height = 100\r\n"
            u"    TabOrder = 0\r\n"
            u"    BevelOuter = bvNone\r\n"
            u"    GradKind = gkCenterRhomb\r\n"
            u"    Color1 = clWhite\r\n"
            u"    Color2 = clSilver\r\n"
            u"    GradDensityPercent = 120\r\n"
            u"    HotColor = clBtnShadow\r\n"
            u"  end\r\n"_s,
            [](TComponent *found) {
                auto *panel = dynamic_cast<TPanelGrad *>(found);
                ASSERT_NE(panel, nullptr);
                EXPECT_EQ(panel->GradKind(), gkCenterRhomb);
                EXPECT_EQ(panel->Color1(), clWhite);
                // The text holds the colour's name and the property its value: clSilver is
                // 0xC0C0C0.
                EXPECT_EQ(panel->Color2(), 0xC0C0C0);
                // A density above 100 is kept as it was read, not cut down to 100.
                EXPECT_EQ(panel->GradDensityPercent(), 120);
                EXPECT_EQ(panel->HotColor(), clBtnShadow);
                // The text has no HotColor1 line, so the property keeps its default, and the
                // writer must leave it out again.
                EXPECT_EQ(panel->HotColor1(), clNone);
            }},
        {"selection box, its creation values written where the panel's differ",
            u"  object Frame: TSelectBox\r\n"
            u"    Left = 97\r\n"
            u"    Top = 47\r\n"
            u"    Width = 206\r\n"
            u"    Height = 86\r\n"
            u"    TabOrder = 0\r\n"
            u"    BevelOuter = bvNone\r\n"
            u"    BorderWidth = 6\r\n"
            u"    GradKind = gkCenterRhomb\r\n"
            u"    Color1 = clWhite\r\n"
            u"    Color2 = clBlue\r\n"
            u"    HotColor1 = clWhite\r\n"
            u"    HotColor2 = 3198768\r\n"
            u"    RoundBlock = False\r\n"
            u"  end\r\n"_s,
            [](TComponent *found) {
                auto *box = dynamic_cast<TSelectBox *>(found);
                ASSERT_NE(box, nullptr);
                EXPECT_FALSE(box->RoundBlock());
                // Colours keep red in the lowest byte, so 0xFF0000 is blue. The text has no Color
                // line of its own.
                EXPECT_EQ(box->Color(), 0xFF0000);
                // This is the decimal 3198768 of the text: 0x30 * 65536 + 0xCF * 256 + 0x30.
                EXPECT_EQ(box->HotColor2(), 0x30CF30);
                // The text gives position and size, so the right edge lies at 97 + 206 = 303 and
                // the bottom at 47 + 86 = 133.
                EXPECT_EQ(box->BoundsRect(), TRect::ofBounds(97, 47, 206, 86));
            }},
        {"radio group with its items",
            u"  object Choice: TRadioGroupEx\r\n"
            u"    Left = 8\r\n"
            u"    Top = 8\r\n"
            u"    Width = 185\r\n"
            u"    Height = 105\r\n"
            u"    TabOrder = 0\r\n"
            u"    Caption = 'Format'\r\n"
            u"    Columns = 2\r\n"
            u"    Items.Strings = (\r\n"
            u"      'Text'\r\n"
            u"      'HTML'\r\n"
            u"      'RTF')\r\n"
            u"    ItemIndex = 2\r\n"
            u"  end\r\n"_s,
            [](TComponent *found) {
                auto *group = dynamic_cast<TRadioGroupEx *>(found);
                ASSERT_NE(group, nullptr);
                EXPECT_EQ(group->Items()->Count(), 3);
                // The index counts from zero, so 2 is 'RTF', the last of the three items.
                EXPECT_EQ(group->ItemIndex(), 2);
                EXPECT_EQ(group->Columns(), 2);
                // The stored index must also reach the button itself, not just the group's
                // property.
                EXPECT_TRUE(group->Buttons(2)->Checked());
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = kFormHead + c.component + kFormEnd;
        TStringStream input(text);
        TReader reader(&input);
        // The root owns the component and is freed at the end of each round, before the next case
        // reads another Form1.
        OwnedPtr<TComponent> root(reader.ReadRootComponent(nullptr));
        // With exactly one component read, Components(0) below is surely the one the case
        // describes.
        ASSERT_EQ(root->ComponentCount(), 1);
        c.check(root->Components(0));
        // Comparing with the full input catches both a property that was lost and a default that
        // was written without need.
        expectSameFormText(writeFormText(root.get()), text);
    }
}

// With the script host installed, registration makes them script classes: scripts create them by
// name and set their properties.
TEST_F(DrawingFormTexts, scriptsCreateThemByNameAndSetTheirProperties)
{
    // The fixture registered the classes without a script host, which makes no script classes.
    // They are removed and registered again once the host is up.
    UnregisterControlsClasses();
    InitRootEnv();
    InitDeclarationModel();
    RegisterControlsClasses();
    auto *create = dynamic_cast<TEntryItem *>(RootCls()->FindItem(u"CreateComponent"_s));
    ASSERT_NE(create, nullptr);
    // Creates an object the way a script does, through the root class's CreateComponent, and hands
    // its ownership to the caller.
    const auto made = [&](const QString &name) {
        Variant result;
        Variant className(name);
        create->Call(result, nullptr, &className, 0);
        return OwnedPtr<TObject>(VariantToObject(result));
    };
    // Finds the property by name in the script class. An unknown name fails the test and returns
    // before the null pointer is used.
    const auto set = [](TCls *cls, TObject *object, const QString &name, const Variant &value) {
        auto *prop = dynamic_cast<TSysPropItem *>(cls->FindItem(name));
        ASSERT_NE(prop, nullptr) << name.toStdString();
        prop->SetValue(object, value);
    };

    TCls *panelCls = FindClsByName(u"tpanelgrad"_s);
    ASSERT_NE(panelCls, nullptr);
    EXPECT_EQ(panelCls->NativeClass(), TPanelGrad::classInfo());
    // The script classes follow the native inheritance, so the selection box has the panel's
    // script class as its parent.
    EXPECT_EQ(FindClsByName(u"TSelectBox"_s)->ClsParent(), panelCls);
    ASSERT_NE(FindClsByName(u"TRadioGroupEx"_s), nullptr);
    OwnedPtr<TObject> object = made(u"TPanelGrad"_s);
    // A typed view only; the object stays owned by the pointer above and dies with the reset
    // below.
    auto *panel = dynamic_cast<TPanelGrad *>(object.get());
    ASSERT_NE(panel, nullptr);
    set(panelCls, panel, u"GRADKIND"_s, Variant(int(gkCornerLeftTop)));
    set(panelCls, panel, u"Color1"_s, Variant(0x123456));
    // The kind was passed in as a plain integer and must arrive as the enum value.
    EXPECT_EQ(panel->GradKind(), gkCornerLeftTop);
    EXPECT_EQ(panel->Color1(), 0x123456);
    object.reset();
    OwnedPtr<TObject> box = made(u"TSelectBox"_s);
    ASSERT_NE(dynamic_cast<TSelectBox *>(box.get()), nullptr);
    // Both objects are gone before the script host is taken down, which happens in the reverse
    // order of its setup. The classes stay registered for TearDown().
    box.reset();

    DoneDeclarationModel();
    DoneRootEnv();
}

} // namespace kiv::panelgrad_formtext_test
