/*
 * Tests the object inspector from the inside out: the conversion of properties to text and back,
 * the window with its tree and grids, and the commands that open it. TProbe supplies the
 * properties; InspectorValues works on a bare probe, while Inspector places one in a small form
 * and opens the window over it. DesignerRoots and DesignerCommands build on that fixture. Many
 * steps call the window's handlers directly instead of going through widgets. Modal inspectors
 * block their caller, so a zero timer queued before the call records what they show and closes
 * them.
 */
#include "controls/text/ttextstyles.h"
#include "data/connections/tkivaliaslist.h"
#include "foundation/kivsys.h"
#include "foundation/tnamedcollection.h"
#include "platform/classes/event.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/rtti.h"
#include "platform/core/exceptions.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/grids/tdrawgrid.h"
#include "script/declarations/trootcls.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivdsgn.h"
#include "shell/windows/kivrootf.h"
#include "shelltesting.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace kiv::inspector_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The position counts as well as the name: the editor works with ordinals, so pmCalm is 0, pmBusy
// is 1, pmAngry is 2, and 3 is out of range.
KIV_ENUM(TProbeMood, pmCalm, pmBusy, pmAngry)
KIV_SET(TProbeMoods, TProbeMood)

// A component with a published property of every kind the inspector tells apart.
class TProbe : public TComponent
{
    KIV_CLASS(TProbe, TComponent)

public:
    // The order of registration is the order of the rows the grid tests expect, after the
    // inherited Name and Tag. A property added here also needs its row in those lists.
    static void describe(ClassBuilder<TProbe> &c)
    {
        c.prop(u"Count"_s, &TProbe::Count);
        c.prop(u"Flag"_s, &TProbe::Flag);
        c.prop(u"Big"_s, &TProbe::Big);
        c.prop(u"Letter"_s, &TProbe::Letter);
        c.prop(u"Mood"_s, &TProbe::Mood);
        c.prop(u"Moods"_s, &TProbe::Moods);
        c.prop(u"Ratio"_s, &TProbe::Ratio);
        c.prop(u"Title"_s, &TProbe::Title);
        c.prop(u"Extra"_s, &TProbe::Extra);
        c.prop(u"Partner"_s, &TProbe::Partner);
        // A getter without a setter makes the property read-only. The probe keeps ownership of the
        // collection it hands out.
        c.prop(u"Items"_s, [](TProbe &probe) { return probe.m_items.get(); });
        c.prop(u"Fixed"_s, [](TProbe &) { return 7; });
        // A getter that throws must not stop the listing: the tests expect the exception's message
        // in square brackets as the value.
        c.prop(u"Broken"_s, [](TProbe &) -> int { throw Exception(u"Нет связи"_s); });
        c.prop(u"OnNone"_s, &TProbe::OnNone);
        c.prop(u"OnCode"_s, &TProbe::OnCode);
        c.prop(u"OnData"_s, &TProbe::OnData);
        c.prop(u"OnBoth"_s, &TProbe::OnBoth);
        // A property with a setter and no getter.
        PropInfo::Access<std::int64_t> secret;
        // The accessor passes integers as 64 bits whatever the property's own type, hence the
        // narrowing to int.
        secret.set = [](TObject *object, const std::int64_t &value) {
            static_cast<TProbe *>(object)->Secret = int(value);
        };
        // Added by hand after the others, which is why Secret comes last on the properties tab.
        const_cast<ClassInfo &>(c.classInfo())
            .addProperty(PropInfo(u"Secret"_s, TypeInfoOf<int>(), std::move(secret)));
    }

    int Count = 42;
    bool Flag = true;
    // Above the 32-bit limit of 2147483647, so a conversion that narrows to int would show.
    std::int64_t Big = 9000000000;
    QChar Letter = u'Ж';
    TProbeMood Mood = pmBusy;
    TProbeMoods Moods {pmCalm, pmAngry};
    double Ratio = 1234.5;
    QString Title = u"abc"_s;
    Variant Extra = 5;
    TProbe *Partner = nullptr;
    // Read directly by the tests, since the published property cannot give the value back.
    int Secret = 0;
    TNotifyEvent OnNone;
    TNotifyEvent OnCode;
    TNotifyEvent OnData;
    TNotifyEvent OnBoth;

    TNamedCollection *Items() const { return m_items.get(); }

protected:
    using TComponent::TComponent;

    void Init() override
    {
        inherited::Init();
        // Its address merely serves as a code pointer that is not null. With code set and data
        // null the text reads ".Data = nil", so the inspector names the half that is absent.
        static const int code = 0;
        OnCode = TMethod {&code, nullptr};
        OnData = TMethod {nullptr, this};
        OnBoth = TMethod {&code, this};
        m_items.reset(TNamedCollection::Create(TNamedCollectionItem::classInfo()));
    }

private:
    // Made in Init, so Items() has a collection as soon as the probe is created.
    OwnedPtr<TNamedCollection> m_items;
};

const PropInfo *propOf(const QString &name)
{
    return GetPropInfo(TProbe::classInfo(), name);
}

// The tree as indented lines, one per node.
QStringList treeLines(TTreeView *tree)
{
    QStringList lines;
    // A std::function, because the lambda has to call itself by name. A node at level 2 gets four
    // spaces before its text.
    const std::function<void(TTreeNode *, int)> walk = [&](TTreeNode *node, int level) {
        lines.append(QString(level * 2, u' ') + node->Text());
        for (int i = 0; i < node->Count(); ++i)
            walk(node->Items(i), level + 1);
    };
    for (int i = 0; i < tree->Items()->TopLvlCount(); ++i)
        walk(tree->Items()->TopLvlItems(i), 0);
    return lines;
}

// Searches the nodes of every level in one flat list and returns the first exact match, or null.
// The text is the node's own, without the indent treeLines adds.
TTreeNode *nodeByText(TTreeView *tree, const QString &text)
{
    for (int i = 0; i < tree->Items()->Count(); ++i) {
        if (tree->Items()->Item(i)->Text() == text)
            return tree->Items()->Item(i);
    }
    return nullptr;
}

// The grid's rows as "name = value".
QStringList gridRows(TStringGrid *grid)
{
    // Row 0, the heading, is included, so a grid with nothing selected gives the single line " =
    // ".
    QStringList rows;
    for (int row = 0; row < grid->RowCount(); ++row)
        rows.append(grid->Cells(0, row) + u" = "_s + grid->Cells(1, row));
    return rows;
}

// Skips the heading, which holds the component's name and could be mistaken for a property. Gives
// -1 when the property is not on this tab.
int rowOf(TStringGrid *grid, const QString &name)
{
    for (int row = 1; row < grid->RowCount(); ++row) {
        if (grid->Cells(0, row) == name)
            return row;
    }
    return -1;
}

class InspectorValues : public ShellTest
{
protected:
    // New for each test, but shared by the cases within one: a change made by one row of a table
    // is still there for the rows after it.
    OwnedPtr<TProbe> probe {TProbe::Create(nullptr)};
};

TEST_F(InspectorValues, eachKindHasItsText)
{
    // Owned by the probe, so it lives as long as the Partner pointer that one of the cases sets.
    TProbe *partner = TProbe::Create(probe.get());
    struct Case
    {
        const char16_t *prop;
        QString text;
        // Empty when the probe is to be shown as it stands.
        std::function<void(TProbe &)> change;
    };
    // The text form is for reading: 1234.5 gets a no-break space between thousands and two
    // decimals, and 0.001 is rounded to "0,00". Strings are quoted, so an empty one still shows as
    // two quotes. Sets, variants and objects give their type instead of a value.
    const Case cases[] = {
        {u"Count", u"42"_s, {}},
        {u"Count", u"-7"_s, [](TProbe &p) { p.Count = -7; }},
        {u"Flag", u"1"_s, {}},
        {u"Flag", u"0"_s, [](TProbe &p) { p.Flag = false; }},
        {u"Big", u"9000000000"_s, {}},
        {u"Letter", u"Ж"_s, {}},
        {u"Mood", u"pmBusy"_s, {}},
        {u"Ratio", u"1\u00A0234,50"_s, {}},
        {u"Ratio", u"0,00"_s, [](TProbe &p) { p.Ratio = 0.001; }},
        {u"Title", u"'abc'"_s, {}},
        {u"Title", u"''"_s, [](TProbe &p) { p.Title.clear(); }},
        {u"Moods", u"(TProbeMoods)"_s, {}},
        {u"Extra", u"(Variant)"_s, {}},
        {u"Partner", u"(TProbe) = nil"_s, {}},
        {u"Partner", u"(TProbe) <> nil"_s, [partner](TProbe &p) { p.Partner = partner; }},
        {u"Items", u"(TNamedCollection) <> nil"_s, {}},
        {u"Fixed", u"7"_s, {}},
        {u"Secret", u"Write Only !!! (Integer)"_s, {}},
        {u"Broken", u"[Нет связи]"_s, {}},
        {u"OnNone", u"(TNotifyEvent) = nil"_s, {}},
        {u"OnCode", u"(TNotifyEvent).Data = nil"_s, {}},
        {u"OnData", u"(TNotifyEvent).Code = nil"_s, {}},
        {u"OnBoth", u"(TNotifyEvent) <> nil"_s, {}},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.prop);
        SCOPED_TRACE(qPrintable(name + u" "_s + c.text));
        // Must come before the value object is made, because that computes its text on creation.
        if (c.change)
            c.change(*probe);
        EXPECT_EQ(PropValueText(probe.get(), propOf(name)), c.text);
        // The same text is expected from the free function and from the value object the grids
        // use, so the two cannot drift apart.
        OwnedPtr<TNamedCollection> values(TNamedCollection::Create(TPropValue::classInfo()));
        TPropValue *value = TPropValue::Create(values.get(), probe.get(), propOf(name));
        EXPECT_EQ(value->Text(), c.text) << "computed when made";
        EXPECT_EQ(value->GetName(), name);
    }
}

// Covers the difference between the displayed text and the text the editor opens with: a title is
// shown in quotes but edited without them, and an enumeration is shown by name but edited as its
// ordinal.
TEST_F(InspectorValues, theEditorStartsWithThePlainValueAndEnterWritesWhatConverts)
{
    struct Case
    {
        const char16_t *prop;
        QString editText;
        QString typed;
        // What Apply returns: false means that the property does not take typed text, which is no
        // error and raises nothing.
        bool written;
        QString textAfter;
    };
    // The rows build on each other: the second Count starts from the 77 the first one wrote. "$10"
    // is hexadecimal and gives 16, a character property takes the first letter of what is typed,
    // and the blanks around a string are kept. Secret can be written although its text never
    // changes.
    const Case cases[] = {
        {u"Count", u"42"_s, u"77"_s, true, u"77"_s},
        {u"Count", u"77"_s, u"$10"_s, true, u"16"_s},
        {u"Flag", u"1"_s, u"0"_s, true, u"0"_s},
        {u"Big", u"9000000000"_s, u"-12345678901"_s, true, u"-12345678901"_s},
        {u"Letter", u"Ж"_s, u"Яблоко"_s, true, u"Я"_s},
        {u"Mood", u"1"_s, u"2"_s, true, u"pmAngry"_s},
        {u"Ratio", u"1234,5"_s, u"0,25"_s, true, u"0,25"_s},
        {u"Title", u"abc"_s, u" два слова "_s, true, u"' два слова '"_s},
        {u"Fixed", u"7"_s, u"8"_s, false, u"7"_s},
        {u"Secret", QString(), u"9"_s, true, u"Write Only !!! (Integer)"_s},
        {u"Moods", QString(), u"[pmBusy]"_s, false, u"(TProbeMoods)"_s},
        {u"Extra", QString(), u"1"_s, false, u"(Variant)"_s},
        {u"Partner", QString(), u"x"_s, false, u"(TProbe) = nil"_s},
        {u"OnNone", QString(), u"x"_s, false, u"(TNotifyEvent) = nil"_s},
    };
    OwnedPtr<TNamedCollection> values(TNamedCollection::Create(TPropValue::classInfo()));
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.prop);
        SCOPED_TRACE(qPrintable(name + u" <- "_s + c.typed));
        TPropValue *value = TPropValue::Create(values.get(), probe.get(), propOf(name));
        EXPECT_EQ(value->EditText(), c.editText);
        EXPECT_EQ(value->Apply(c.typed), c.written);
        // Text is a stored copy, so it has to be computed again before it can reflect the write.
        value->Refresh();
        EXPECT_EQ(value->Text(), c.textAfter);
    }
    // The write-only property shows the same text whatever it holds, so the field itself proves
    // the write.
    EXPECT_EQ(probe->Secret, 9);
    EXPECT_EQ(probe->Moods, (TProbeMoods {pmCalm, pmAngry}));
}

// Unlike a property that cannot be edited, where the result is false, a text that does not fit an
// editable one raises an exception before anything is written.
TEST_F(InspectorValues, aTextThatDoesNotConvertRaisesAndLeavesThePropertyAsItWas)
{
    struct Case
    {
        const char16_t *prop;
        QString typed;
    };
    // The second number has 20 digits and exceeds even 64 bits. Mood ends at ordinal 2, so 3 is
    // refused, and so is the name pmCalm, since the editor takes ordinals. Flag accepts 2 as
    // little as Big accepts an empty text.
    const Case cases[] = {
        {u"Count", u"сорок"_s},
        {u"Count", u"99999999999999999999"_s},
        {u"Ratio", u"1.2.3"_s},
        {u"Mood", u"3"_s},
        {u"Mood", u"pmCalm"_s},
        {u"Flag", u"2"_s},
        {u"Big", QString()},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.prop);
        SCOPED_TRACE(qPrintable(name + u" <- "_s + c.typed));
        const QString before = PropValueText(probe.get(), propOf(name));
        EXPECT_THROW(ApplyPropEditText(probe.get(), propOf(name), c.typed), Exception);
        EXPECT_EQ(PropValueText(probe.get(), propOf(name)), before);
    }
    // The exception to the rule above: an empty text for a character is refused with false, not
    // with an exception.
    EXPECT_FALSE(ApplyPropEditText(probe.get(), propOf(u"Letter"_s), QString()))
        << "no character typed: the old one stays";
    EXPECT_EQ(probe->Letter, u'Ж');
}

// A component's name is checked before it is written, with a message the developer reads.
TEST_F(InspectorValues, aComponentNameIsAnIdentifierNoSiblingHas)
{
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    owner->SetName(u"Owner"_s);
    TProbe *named = TProbe::Create(owner.get());
    named->SetName(u"Probe"_s);
    // The sibling whose name one of the cases below tries to take in another letter case.
    TProbe::Create(owner.get())->SetName(u"Other"_s);
    struct Case
    {
        QString typed;
        QString message; // empty: taken
    };
    // "other" collides with "Other", so names are compared without regard to case. The component's
    // present name is accepted because it is not its own sibling. Letters outside the Latin
    // alphabet are allowed, and an empty text removes the name.
    const Case cases[] {
        {u"a b"_s,
            u"Недопустимое имя компонента \"a b\": нужны буквы, цифры и \"_\", первой не цифра"_s},
        {u"1st"_s,
            u"Недопустимое имя компонента \"1st\": нужны буквы, цифры и \"_\", первой не цифра"_s},
        {u"other"_s, u"Компонент с именем \"other\" уже есть у Owner"_s},
        {u"Probe"_s, {}},
        {u"Проба_2"_s, {}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        // Read anew for each case, because the accepted names change it along the way.
        const QString before = named->Name();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(
                ApplyPropEditText(named, GetPropInfo(named->ClassType(), u"Name"_s), c.typed));
            EXPECT_EQ(named->Name(), c.typed);
            continue;
        }
        try {
            ApplyPropEditText(named, GetPropInfo(named->ClassType(), u"Name"_s), c.typed);
            // Reached when the bad name was accepted. It records a failure without throwing, so
            // the check of the name below still runs.
            ADD_FAILURE() << "taken";
        } catch (const EComponentError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(named->Name(), before);
    }
}

// An inspector over a small form: a panel holding a label, and a probe with two items and a
// component of its own.
class Inspector : public ShellTest
{
protected:
    // Owner and parent differ on purpose: the host owns the label, but the label sits on the
    // panel, and the tree must list it there. The probe owns Kid, which owns Grandkid, giving a
    // chain deep enough to test expansion level by level.
    Inspector()
    {
        host.reset(TForm::CreateNew<TForm>(nullptr));
        host->SetName(u"Host"_s);
        host->SetCaption(u"Окно"_s);
        panel = TPanel::Create(host.get());
        panel->SetName(u"Panel"_s);
        panel->SetParent(host.get());
        label = TLabel::Create(host.get());
        label->SetName(u"Inside"_s);
        label->SetParent(panel);
        probe = TProbe::Create(host.get());
        probe->SetName(u"Probe"_s);
        probe->Items()->ForceItem(u"first"_s);
        probe->Items()->ForceItem(u"second"_s);
        kid = TProbe::Create(probe);
        kid->SetName(u"Kid"_s);
        TProbe::Create(kid)->SetName(u"Grandkid"_s);
    }
    ~Inspector() override
    {
        // The inspector goes before the objects it displays. flushDeletes then carries out
        // deletions that closed windows have left pending.
        form.reset();
        host.reset();
        flushDeletes();
    }

    // The root has to be set before Show, as the tree is filled for the showing. An inspector
    // opened earlier by the same test is destroyed first.
    void open(TObject *root)
    {
        form.reset(TKIVSysDesignerForm::Create(nullptr));
        form->SetRootObject(root);
        form->Show();
    }
    TTreeView *tree() const { return form->KIVAppTreeView; }
    // Calls the tree's handler as the widget would before opening a node, and returns whether the
    // handler allows it. The text must match a node already in the tree.
    bool expand(const QString &text)
    {
        bool allow = true;
        form->KIVAppTreeViewExpanding(tree(), nodeByText(tree(), text), allow);
        return allow;
    }
    void collapse(const QString &text)
    {
        bool allow = true;
        form->KIVAppTreeViewCollapsing(tree(), nodeByText(tree(), text), allow);
    }
    // Changing the selection is what fills the three grids.
    void select(const QString &text) { tree()->SetSelected(nodeByText(tree(), text)); }
    // The tree once the host is expanded, without the probe's own component.
    static QStringList hostOpened()
    {
        return {u"Host: TForm // Окно"_s, u"  Panel: TPanel"_s, u"    Inside: TLabel"_s,
            u"  Probe: TProbe"_s, u"    Items"_s, u"      first"_s, u"      second"_s};
    }

    OwnedPtr<TForm> host;
    // The host frees these three controls and components, and the probe frees kid. A test that
    // frees kid or label itself must not use that pointer afterwards.
    TPanel *panel = nullptr;
    TLabel *label = nullptr;
    TProbe *probe = nullptr;
    TProbe *kid = nullptr;
    // Owned by the fixture, so a test that lets the window free itself has to release it first.
    OwnedPtr<TKIVSysDesignerForm> form;
};

TEST_F(Inspector, theWindowHasItsTreeTabsAndHiddenPath)
{
    open(nullptr);
    EXPECT_EQ(form->Caption(), u"Дизайнер"_s);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_TRUE(form->KIVAppTreeView->ReadOnly());
    EXPECT_TRUE(form->KIVAppTreeView->HideSelection());
    EXPECT_EQ(form->KIVAppTreeView->Color(), clWhite);
    EXPECT_EQ(form->KIVAppTreeView->Align(), alClient);
    EXPECT_EQ(form->PageControl3->Align(), alRight);
    QStringList tabs;
    for (TTabSheet *sheet : {form->TabSheet2, form->TabSheet4, form->TabSheet5, form->TabSheet6})
        tabs.append(sheet->Caption());
    EXPECT_EQ(tabs, (QStringList {u"Свойства"_s, u"Методы"_s, u"Прочее"_s, u"Запись"_s}));
    EXPECT_EQ(form->PropGrid->ColCount(), 2);
    EXPECT_EQ(form->PropGrid->DefaultColWidth(), 128);
    EXPECT_EQ(form->PropGrid->DefaultRowHeight(), 16);
    EXPECT_TRUE(form->PropGrid->Options().contains(goEditing));
    // The grid for sets, variants and objects is not edited in place; a double click or Enter
    // there opens a further inspector instead.
    EXPECT_FALSE(form->UnknownGrid->Options().contains(goEditing));
    EXPECT_EQ(form->ScriptMemo->Font()->Name(), u"Courier New"_s);
    EXPECT_TRUE(form->ScriptMemo->ReadOnly());
    EXPECT_EQ(form->ScriptMemo->ScrollBars(), ssBoth);
    EXPECT_FALSE(form->Panel2->Visible());
    EXPECT_EQ(form->Panel2->Align(), alBottom);
    EXPECT_TRUE(form->KIVAppPath->WordWrap());
    for (TStringGrid *grid : {form->PropGrid, form->MethodGrid, form->UnknownGrid})
        EXPECT_EQ(gridRows(grid), QStringList {u" = "_s}) << "nothing selected: one empty row";
    // Without a root object the base inspector shows the application object alone.
    EXPECT_EQ(treeLines(tree()).value(0), DescribeComponent({}, {}, Application()));
    EXPECT_EQ(tree()->Items()->TopLvlCount(), 1);
}

TEST_F(Inspector, theTreeGrowsOneLevelAheadAndForgetsFreedObjects)
{
    open(host.get());
    // Kid is absent although the probe's collection is shown: a component's children are added
    // when the node above it is expanded.
    const QStringList shown {
        u"Host: TForm // Окно"_s,
        u"  Panel: TPanel"_s,
        u"  Probe: TProbe"_s,
        u"    Items"_s,
        u"      first"_s,
        u"      second"_s,
    };
    EXPECT_EQ(treeLines(tree()), shown) << "the label's parent is the panel: it is the panel's";

    // Expanding the host fills the level below its children, which brings in the label under the
    // panel and Kid under the probe.
    EXPECT_TRUE(expand(u"Host: TForm // Окно"_s));
    const QStringList opened = hostOpened() << u"    Kid: TProbe"_s;
    EXPECT_EQ(treeLines(tree()), opened);
    expand(u"Host: TForm // Окно"_s);
    EXPECT_EQ(treeLines(tree()), opened) << "expanding again adds nothing twice";

    expand(u"Probe: TProbe"_s);
    EXPECT_TRUE(treeLines(tree()).contains(u"      Grandkid: TProbe"_s));

    // Collapsing drops what lies below the host's direct children, so a later expansion reads it
    // from the live objects again.
    collapse(u"Host: TForm // Окно"_s);
    EXPECT_EQ(treeLines(tree()),
        (QStringList {u"Host: TForm // Окно"_s, u"  Panel: TPanel"_s, u"  Probe: TProbe"_s}));

    // Freed while collapsed: the re-expansion never shows it again.
    kid->Free();
    label->Free();
    expand(u"Host: TForm // Окно"_s);
    EXPECT_EQ(treeLines(tree()),
        (QStringList {u"Host: TForm // Окно"_s, u"  Panel: TPanel"_s, u"  Probe: TProbe"_s,
            u"    Items"_s, u"      first"_s, u"      second"_s}));
}

// A root that was set and then freed is told apart from one that was never set, for which the
// application would be listed.
TEST_F(Inspector, aRootFreedBeforeTheShowingLeavesTheTreeEmpty)
{
    form.reset(TKIVSysDesignerForm::Create(nullptr));
    form->SetRootObject(kid);
    kid->Free();
    form->Show();
    EXPECT_EQ(tree()->Items()->Count(), 0) << "not the default roots either";
}

TEST_F(Inspector, aCollectionAsRootShowsItsItems)
{
    // A collection is not a component, so this also covers roots without a component name.
    open(probe->Items());
    EXPECT_EQ(treeLines(tree()),
        (QStringList {DescribeComponent({}, {}, probe->Items()), u"  first"_s, u"  second"_s}));
}

TEST_F(Inspector, selectingAnObjectSortsItsPropertiesOntoTheTabs)
{
    open(host.get());
    select(u"Probe: TProbe"_s);
    EXPECT_EQ(form->KIVAppPath->Caption(), u"Host: TForm // Окно ... Probe: TProbe"_s);
    // Simple values go to this tab, whether they can be written or not; events go to the second,
    // and sets, variants and objects to the third. Row 0 names the object and its class.
    EXPECT_EQ(gridRows(form->PropGrid),
        (QStringList {u"Probe = (TProbe)"_s, u"Name = 'Probe'"_s, u"Tag = 0"_s, u"Count = 42"_s,
            u"Flag = 1"_s, u"Big = 9000000000"_s, u"Letter = Ж"_s, u"Mood = pmBusy"_s,
            u"Ratio = 1\u00A0234,50"_s, u"Title = 'abc'"_s, u"Fixed = 7"_s,
            u"Broken = [Нет связи]"_s, u"Secret = Write Only !!! (Integer)"_s}));
    EXPECT_EQ(gridRows(form->MethodGrid),
        (QStringList {u"Probe = (TProbe)"_s, u"OnNone = (TNotifyEvent) = nil"_s,
            u"OnCode = (TNotifyEvent).Data = nil"_s, u"OnData = (TNotifyEvent).Code = nil"_s,
            u"OnBoth = (TNotifyEvent) <> nil"_s}));
    EXPECT_EQ(gridRows(form->UnknownGrid),
        (QStringList {u"Probe = (TProbe)"_s, u"Moods = (TProbeMoods)"_s, u"Extra = (Variant)"_s,
            u"Partner = (TProbe) = nil"_s, u"Items = (TNamedCollection) <> nil"_s}));
    for (TStringGrid *grid : {form->PropGrid, form->MethodGrid, form->UnknownGrid}) {
        SCOPED_TRACE(qPrintable(grid->Name()));
        EXPECT_EQ(grid->FixedRows(), 1);
        EXPECT_EQ(grid->ColWidths(1), 2 * grid->ColWidths(0));
        for (int row = 1; row < grid->RowCount(); ++row) {
            // The first column's object slot holds the value behind the row, which is what an edit
            // is applied to.
            auto *value = static_cast<TPropValue *>(grid->Objects(0, row));
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->GetName(), grid->Cells(0, row));
        }
    }
    // The second column's slot holds the object a property refers to. It is null for a nil
    // reference and for kinds that are not objects, and such rows open nothing.
    EXPECT_EQ(form->UnknownGrid->Objects(1, rowOf(form->UnknownGrid, u"Items"_s)), probe->Items());
    EXPECT_EQ(form->UnknownGrid->Objects(1, rowOf(form->UnknownGrid, u"Partner"_s)), nullptr);
    EXPECT_EQ(form->UnknownGrid->Objects(1, rowOf(form->UnknownGrid, u"Moods"_s)), nullptr);
    const int values = form->PropValues()->Count();
    // The tabs above list 12, 4 and 4 properties, 20 in all, so none may be lost in the sorting.
    EXPECT_EQ(values, int(GetPropInfos(TProbe::classInfo()).size()));

    // Another object: the values of the last one go.
    select(u"first"_s);
    EXPECT_EQ(
        form->PropValues()->Count(), int(GetPropInfos(TNamedCollectionItem::classInfo()).size()));
    EXPECT_EQ(gridRows(form->PropGrid).value(0), u" = (TNamedCollectionItem)"_s)
        << "an item has no component name";
}

TEST_F(Inspector, aStaleNodeShowsNothing)
{
    open(host.get());
    expand(u"Host: TForm // Окно"_s);
    TTreeNode *node = nodeByText(tree(), u"Kid: TProbe"_s);
    ASSERT_NE(node, nullptr);
    kid->Free();
    // No events have been delivered since Kid was freed, so its node is still in the tree, but it
    // must no longer lead to an object.
    EXPECT_EQ(form->NodeObject(node), nullptr);
    tree()->SetSelected(node);
    for (TStringGrid *grid : {form->PropGrid, form->MethodGrid, form->UnknownGrid}) {
        EXPECT_EQ(grid->RowCount(), 1);
        EXPECT_EQ(gridRows(grid), QStringList {u" = "_s});
    }
    EXPECT_EQ(form->PropValues()->Count(), 0);
    bool allow = true;
    // Expanding the probe looks at its children, where the dead node still stands; nothing may be
    // added beneath it.
    form->KIVAppTreeViewExpanding(tree(), node->Parent(), allow);
    EXPECT_EQ(nodeByText(tree(), u"Grandkid: TProbe"_s), nullptr);
}

// The window stays open while the program goes on (a work window closed, a list's columns made
// again): the nodes of what went away go too, and the grids stop showing it.
TEST_F(Inspector, theTreeFollowsObjectsThatWentAway)
{
    open(host.get());
    expand(u"Host: TForm // Окно"_s);
    expand(u"Probe: TProbe"_s);
    select(u"Kid: TProbe"_s);
    ASSERT_GT(form->PropGrid->RowCount(), 1);
    kid->Free();
    // The removal of the nodes is posted, not done inside Free, so it takes a round of event
    // delivery to see it.
    QCoreApplication::sendPostedEvents();
    const QStringList left = hostOpened();
    EXPECT_EQ(treeLines(tree()), left) << "a freed component takes its subtree away";
    EXPECT_EQ(gridRows(form->PropGrid), QStringList {u" = "_s});
    EXPECT_EQ(form->PropValues()->Count(), 0);

    // A collection item tells nobody: selecting it or coming back to its row finds it gone.
    select(u"second"_s);
    // Index 1 is "second", the item selected just above.
    probe->Items()->Items(1)->Free();
    EXPECT_EQ(treeLines(tree()), left) << "not before the program gets back to the window";
    select(u"first"_s);
    TStringGrid *grid = form->PropGrid;
    // Leaves an editor open on a property of "first", so that the item can be freed between typing
    // and Enter.
    grid->SetRow(rowOf(grid, u"Name"_s));
    grid->SetCol(1);
    grid->SetEditorMode(true);
    probe->Items()->Items(0)->Free();
    // Hands the typed text to the window as the grid does while the user types; the key press
    // below then tries to write it.
    form->PropGridSetEditText(grid, 1, grid->Row(), u"третий"_s);
    QChar key(u'\r');
    try {
        form->PropGridKeyPress(grid, key);
        ADD_FAILURE() << "a write to a freed object is refused";
    } catch (const EInvalidOperation &e) {
        // The write must end in a message naming the property, not reach into the freed item.
        EXPECT_EQ(e.message(), u"Объекта больше нет: свойство Name не изменено"_s);
    }
    grid->SetEditorMode(false);
    QCoreApplication::sendPostedEvents();
    // The first five lines are Host, Panel, Inside, Probe and Items; the two that are cut off are
    // the freed items.
    EXPECT_EQ(treeLines(tree()), left.mid(0, 5)) << "the collection stays, its items are gone";
    EXPECT_EQ(gridRows(grid), QStringList {u" = "_s});
}

TEST_F(Inspector, enterInTheEditorWritesWritablePropertiesOnly)
{
    open(host.get());
    select(u"Probe: TProbe"_s);
    TStringGrid *grid = form->PropGrid;
    // Plays a complete edit of one property and returns the text the editor opened with, so the
    // caller can check the start value and the result together.
    const auto typeAndEnter = [&](const QString &prop, const QString &typed) {
        grid->SetRow(rowOf(grid, prop));
        grid->SetCol(1);
        grid->SetEditorMode(true);
        auto *editor = grid->Handle()->findChild<QLineEdit *>(u"InplaceEditor"_s);
        EXPECT_NE(editor, nullptr);
        const QString started = editor ? editor->text() : QString();
        if (editor)
            editor->setText(typed);
        // The window keeps its own copy of the text being typed, and Enter writes that copy.
        EXPECT_EQ(form->EditText(), typed);
        QChar key(u'\r');
        grid->OnKeyPress(grid, key);
        grid->SetEditorMode(false);
        return started;
    };
    EXPECT_EQ(typeAndEnter(u"Count"_s, u"77"_s), u"42"_s);
    EXPECT_EQ(probe->Count, 77);
    EXPECT_EQ(grid->Cells(1, rowOf(grid, u"Count"_s)), u"77"_s);

    // The editor opens with the ordinal 1 for pmBusy; typing 0 selects pmCalm, and the cell goes
    // back to showing the name.
    EXPECT_EQ(typeAndEnter(u"Mood"_s, u"0"_s), u"1"_s);
    EXPECT_EQ(probe->Mood, pmCalm);
    EXPECT_EQ(grid->Cells(1, rowOf(grid, u"Mood"_s)), u"pmCalm"_s);

    EXPECT_EQ(typeAndEnter(u"Fixed"_s, u"8"_s), u"7"_s);
    EXPECT_EQ(grid->Cells(1, rowOf(grid, u"Fixed"_s)), u"7"_s) << "read-only: the text returns";

    EXPECT_THROW(typeAndEnter(u"Count"_s, u"много"_s), EConvertError);
    // The exception left typeAndEnter before its last step, so the editor is still open and has to
    // be closed here.
    grid->SetEditorMode(false);
    EXPECT_EQ(probe->Count, 77);
    EXPECT_EQ(grid->Cells(1, rowOf(grid, u"Count"_s)), u"77"_s) << "the row shows what is";

    // Enter without the editor open writes nothing.
    grid->SetRow(rowOf(grid, u"Count"_s));
    // The window receives a new text, but the closed editor makes Enter mean something other than
    // a commit.
    form->PropGridSetEditText(grid, 1, grid->Row(), u"5"_s);
    QChar key(u'\r');
    form->PropGridKeyPress(grid, key);
    EXPECT_EQ(probe->Count, 77);
}

// Escape closes the window as its title bar's button does, and its close action frees it; an
// open property editor takes the key for itself first.
TEST_F(Inspector, escapeClosesTheWindowUnlessTheEditorTakesIt)
{
    open(host.get());
    select(u"Probe: TProbe"_s);
    TStringGrid *grid = form->PropGrid;
    grid->SetRow(rowOf(grid, u"Count"_s));
    grid->SetCol(1);
    grid->SetEditorMode(true);
    auto *editor = grid->Handle()->findChild<QLineEdit *>(u"InplaceEditor"_s);
    ASSERT_NE(editor, nullptr);
    // Tells whether the window still exists without keeping it alive.
    const WeakRef<TKIVSysDesignerForm> kept(form.get());
    // The editor has the focus of this key and uses it up. The next line checks that Escape
    // together with Ctrl does not close the window either.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(form->KIVAppTreeView->Handle(), Qt::Key_Escape, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(form->Visible());

    // Closing frees the window, so the fixture must give up ownership first or it would be deleted
    // twice.
    TKIVSysDesignerForm *closing = form.release();
    QTest::keyClick(closing->KIVAppTreeView->Handle(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(kept);
    // Runs when the window survived against expectation: the fixture takes it back so that it is
    // still destroyed.
    if (kept)
        form.reset(kept.get());
}

TEST_F(Inspector, otherMembersOpenAFurtherInspectorOnTheirObject)
{
    open(host.get());
    select(u"Probe: TProbe"_s);
    TStringGrid *grid = form->UnknownGrid;
    struct Seen
    {
        QString caption;
        TObject *root = nullptr;
        bool modal = false;
        bool maximized = false;
        QStringList tree;
    };
    std::vector<Seen> seen;
    // To be called before each step that opens a modal inspector, as that step does not return
    // until the window is closed.
    const auto watch = [&seen] {
        QTimer::singleShot(0, [&seen] {
            // The fixture's own inspector is on the screen too; it is not modal, which is how the
            // new one is told apart.
            for (int i = Screen()->FormCount() - 1; i >= 0; --i) {
                auto *shown = dynamic_cast<TKIVSysDesignerForm *>(Screen()->Forms(i));
                if (shown && shown->Modal()) {
                    seen.push_back({shown->Caption(), shown->RootObject(), shown->Modal(),
                        shown->WindowState() == wsMaximized, treeLines(shown->KIVAppTreeView)});
                    shown->Close();
                    return;
                }
            }
        });
    };
    grid->SetRow(rowOf(grid, u"Items"_s));
    watch();
    form->UnknownGridDblClick(grid);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, u"Items(TNamedCollection) <> nil"_s);
    EXPECT_EQ(seen[0].root, probe->Items());
    EXPECT_TRUE(seen[0].maximized);
    // The first line describes the collection itself and is left out.
    EXPECT_EQ(seen[0].tree.mid(1), (QStringList {u"  first"_s, u"  second"_s}));

    watch();
    QChar key(u'\r');
    form->UnknownGridKeyPress(grid, key);
    ASSERT_EQ(seen.size(), 2u) << "Enter does the same";

    // Rows without an object open nothing.
    for (const QString &prop : {u"Partner"_s, u"Moods"_s}) {
        grid->SetRow(rowOf(grid, prop));
        form->UnknownGridDblClick(grid);
    }
    EXPECT_EQ(seen.size(), 2u);
    flushDeletes();
    int inspectors = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        inspectors += Screen()->Forms(i)->InheritsFrom(TKIVSysDesignerForm::classInfo()) ? 1 : 0;
    // The one left is the fixture's own.
    EXPECT_EQ(inspectors, 1) << "the further ones are freed";
}

TEST_F(Inspector, atTheCornerItShowsWithoutWaitingAndFreesItselfWhenClosed)
{
    WeakRef<TCustomForm> shown = ShowInspectorAt(panel, u"Панель"_s);
    // The result is a weak reference: the window belongs to the application and is expected to
    // vanish on its own.
    ASSERT_NE(shown.get(), nullptr);
    EXPECT_TRUE(shown->Visible());
    EXPECT_FALSE(shown->Modal());
    EXPECT_EQ(shown->Left(), 0);
    EXPECT_EQ(shown->Top(), 0);
    EXPECT_EQ(shown->Caption(), u"Панель"_s);
    EXPECT_EQ(shown->Owner(), Application());
    EXPECT_TRUE(shown->InheritsFrom(TKIVDesignerForm::classInfo())) << "the installed class";
    shown->Close();
    // Closing merely schedules the deletion; this carries it out, after which the reference must
    // be null.
    flushDeletes();
    EXPECT_EQ(shown.get(), nullptr);
}

// The program's inspector: its roots after the application object, those present in order.
class DesignerRoots : public Inspector
{ };

TEST_F(DesignerRoots, theOptionalRootsFollowTheApplicationInOrder)
{
    const QString applicationText = DescribeComponent({}, {}, Application());
    // Makes a new designer for each call, because the roots are gathered for its showing, and
    // returns the texts of the top nodes alone.
    const auto roots = [] {
        OwnedPtr<TKIVDesignerForm> designer(TKIVDesignerForm::Create(nullptr));
        designer->Show();
        QStringList top;
        for (int i = 0; i < designer->KIVAppTreeView->Items()->TopLvlCount(); ++i)
            top.append(designer->KIVAppTreeView->Items()->TopLvlItems(i)->Text());
        return top;
    };
    EXPECT_EQ(roots(), QStringList {applicationText}) << "none of the others present";

    // From here the optional roots come into being: the script application, the text styles, the
    // alias list and the declaration model.
    OwnedPtr<TFakeApp> app(TFakeApp::Create(nullptr));
    app->SetName(u"ScriptApp"_s);
    RootEnv()->setService<IrApp>(app.get());
    InitTextStyles();
    OwnedPtr<TKIVAliasList> aliases(AliasListOf(nullptr));
    InitDeclarationModel();
    const QStringList all = roots();
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(all.size(), 5) << qPrintable(all.join(u'\n'));
    EXPECT_EQ(all[0], applicationText);
    EXPECT_EQ(all[1], u"ScriptApp: TFakeApp"_s);
    EXPECT_EQ(all[2], DescribeComponent({}, {}, TextStyles()));
    EXPECT_EQ(all[3], u"KIVAliases: TKIVAliasList // Список алиасов KIV"_s);
    EXPECT_EQ(all[4], DescribeComponent({}, {}, RootCls()));

    // Noted while the declaration model still exists, because the text cannot be asked of
    // RootCls() in the same way after it is done.
    const QString hostText = all[4];
    DoneDeclarationModel();
    DoneTextStyles();
    EXPECT_EQ(roots(),
        (QStringList {applicationText, u"ScriptApp: TFakeApp"_s,
            u"KIVAliases: TKIVAliasList // Список алиасов KIV"_s, hostText}))
        << "the host stays in the environment; the style set is gone";
    // The environment holds a plain pointer to app, so it is cleared before app goes out of scope
    // at the end of the test.
    RootEnv()->setService<IrApp>(nullptr);
    ClearAliasLists();
    aliases.reset();
}

// The designer commands of the forms and of the main data module.
class DesignerCommands : public Inspector
{
protected:
    // Neither object has an owner, so the fixture holds and frees both.
    DesignerCommands()
    {
        root.reset(static_cast<TRootForm *>(TRootForm::classInfo()->create(nullptr)));
        mainDM.reset(TMainDM::Create(nullptr));
    }
    ~DesignerCommands() override
    {
        // This runs before the base destructor, so the form and the data module are gone before
        // the inspector and the host are.
        root.reset();
        mainDM.reset();
    }

    // Runs the command and notes the inspector it shows modally (then closes it).
    struct Shown
    {
        bool any = false;
        QString className;
        // Just for comparison: the inspector it was read from is closed by the time a test looks
        // at it.
        TObject *rootObject = nullptr;
        bool maximized = false;
    };
    Shown run(const std::function<void()> &command)
    {
        Shown shown;
        // Writes into a local of this function, so it has to fire before run returns, even when
        // the command opened nothing.
        QTimer::singleShot(0, [&shown] {
            for (int i = 0; i < Screen()->FormCount(); ++i) {
                auto *inspector = dynamic_cast<TKIVSysDesignerForm *>(Screen()->Forms(i));
                if (inspector && inspector->Modal()) {
                    // Copied before Close, after which the inspector may be freed.
                    shown = {true, inspector->ClassName(), inspector->RootObject(),
                        inspector->WindowState() == wsMaximized};
                    inspector->Close();
                    return;
                }
            }
        });
        command();
        // The single shot is spent whether or not a loop ran.
        QCoreApplication::processEvents();
        flushDeletes();
        return shown;
    }

    OwnedPtr<TRootForm> root;
    OwnedPtr<TMainDM> mainDM;
};

TEST_F(DesignerCommands, anOrdinaryUserGetsNoneAPrivilegedOneOpensEach)
{
    // The ordinary user comes first, so nothing opened for the privileged one can be left over in
    // that pass.
    for (const bool privileged : {false, true}) {
        SCOPED_TRACE(privileged ? "privileged" : "ordinary");
        TLoginFlags flags;
        flags.PrivilegedUser = privileged;
        SetLoginFlags(flags);
        root->UpdateDesignerItems();
        for (TMenuItem *item :
            {root->PopUpDesignerMI, root->PopUpShowDesignerMI, root->PopUpFormDesignerMI})
            EXPECT_EQ(item->Enabled(), privileged) << qPrintable(item->Name());

        // The handlers are called directly, past the disabled menu items, so they must check the
        // privilege themselves.
        const Shown any = run([this] { root->PopUpDesignerMIClick(nullptr); });
        EXPECT_EQ(any.any, privileged);
        if (privileged) {
            EXPECT_EQ(any.className, u"TKIVDesignerForm"_s);
            // No root object means that the designer lists the program's default roots.
            EXPECT_EQ(any.rootObject, nullptr);
            EXPECT_TRUE(any.maximized);
        }
        const Shown ofForm = run([this] { root->PopUpFormDesignerMIClick(nullptr); });
        EXPECT_EQ(ofForm.any, privileged);
        if (privileged) {
            EXPECT_EQ(ofForm.rootObject, root.get());
        }
        const Shown action = run([this] { mainDM->DesignActionExecute(nullptr); });
        EXPECT_EQ(action.any, privileged);
        if (privileged) {
            EXPECT_EQ(action.className, u"TKIVDesignerForm"_s);
            EXPECT_EQ(action.rootObject, nullptr);
        }

        // At the corner: the control the mouse last moved over, else the form.
        for (TObject *moved : {static_cast<TObject *>(panel), static_cast<TObject *>(nullptr)}) {
            // Records the control under the mouse. The second pass records null, and the command
            // then falls back to the form.
            root->FormMouseMove(moved, {}, 0, 0);
            root->PopUpShowDesignerMIClick(nullptr);
            // This inspector does not block, so it can be looked for right after the command,
            // without a timer.
            TKIVSysDesignerForm *atCorner = nullptr;
            for (int i = 0; i < Screen()->FormCount(); ++i) {
                if (auto *shown = dynamic_cast<TKIVSysDesignerForm *>(Screen()->Forms(i)))
                    atCorner = shown->Visible() ? shown : atCorner;
            }
            EXPECT_EQ(atCorner != nullptr, privileged);
            if (atCorner) {
                EXPECT_EQ(atCorner->RootObject(), moved ? moved : root.get());
                atCorner->Close();
                flushDeletes();
            }
        }
    }
}

// The inspector lists itself among the application's forms: an edit of its own property grid
// may take away the very row or column the edited value is shown in.
TEST_F(Inspector, anEditThatShrinksItsOwnGridLeavesTheRowsThatAreGone)
{
    struct Case
    {
        QString prop;
        QString typed;
        int cols;
        // -1 stands for the number of rows before the edit.
        int rows;
    };
    // RowCount 1 leaves the heading alone, so the edited row is gone. ColCount 1 removes the
    // column that shows the value. With RowCount 3 a few rows remain.
    const Case cases[] {
        {u"RowCount"_s, u"1"_s, 2, 1},
        {u"ColCount"_s, u"1"_s, 1, -1},
        {u"RowCount"_s, u"3"_s, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prop.toStdString() + " := " + c.typed.toStdString());
        // A new inspector for each case, as the one before has had its grid cut down.
        form.reset(TKIVSysDesignerForm::Create(nullptr));
        form->SetRootObject(form.get());
        form->Show();
        // The tree grows with each expansion; after these two the node of the property grid is
        // there to be selected.
        expand(DescribeComponent({}, {}, form.get()));
        expand(u"PageControl3: TPageControl"_s);
        select(u"PropGrid: TStringGrid"_s);
        TStringGrid *grid = form->PropGrid;
        ASSERT_EQ(form->NodeObject(tree()->Selected()), grid);
        // Taken before the edit, for the case that changes the columns and must leave the rows
        // alone.
        const int rows = grid->RowCount();
        grid->SetRow(rowOf(grid, c.prop));
        grid->SetCol(1);
        grid->SetEditorMode(true);
        form->PropGridSetEditText(grid, 1, grid->Row(), c.typed);
        QChar key(u'\r');
        // The write resizes the grid whose key handler is still running, so what follows the write
        // may not assume that the old row or column exists.
        form->PropGridKeyPress(grid, key);
        EXPECT_EQ(grid->ColCount(), c.cols);
        EXPECT_EQ(grid->RowCount(), c.rows < 0 ? rows : c.rows);
        // Showing another object gives the grid its two columns back.
        select(u"MethodGrid: TStringGrid"_s);
        // The grid now shows MethodGrid, whose own ColCount is 2, so the next line checks the new
        // content and not the old edit.
        EXPECT_EQ(grid->ColCount(), 2);
        EXPECT_EQ(grid->Cells(1, rowOf(grid, u"ColCount"_s)), u"2"_s);
    }
}

} // namespace kiv::inspector_test
