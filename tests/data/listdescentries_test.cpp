/*
 * Covers the script entries of a list and the list descriptor around them: how a key creates the
 * default entry, when entries are written to the stream, how shortcut texts convert, and what the
 * list answers through its interfaces. It also checks who frees shared setup objects, and how
 * labels are padded so that columns in one title row have equally many lines. The padding cases
 * run as a parameterised suite, the others as plain tests on the shared list fixture.
 */
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/listregistryfixture.h"
#include "data/registry/tdbdesclist.h"
#include "data/registry/tkiventrydesc.h"
#include "foundation/kivsys.h"
#include "platform/classes/tlist.h"
#include "support/datafixture.h"

#include <functional>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::writtenProperties;

using KivListEntries = listtest::FinalListsTest;

TEST_F(KivListEntries, TheKeyMakesOneDefaultEntryAndTheSameKeyChangesNothing)
{
    OwnedPtr<TKIVEntryDesc> desc {TKIVEntryDesc::Create()};
    EXPECT_EQ(desc->Key(), QString());
    desc->SetKey(u"GOODS.OPEN"_s);
    // Setting the key on an empty descriptor creates the single entry, which takes the key as its
    // script and a default caption.
    ASSERT_EQ(desc->Entries()->Count(), 1);
    TKIVEntryItem *first = desc->Entries()->EntryAt(0);
    EXPECT_EQ(first->GetDisplayName(), u"&_. По умолчанию"_s);
    EXPECT_EQ(first->ScriptID(), u"GOODS.OPEN"_s);
    // The caption is changed before the same key is set again, so an entry that was rebuilt or
    // reset would lose it and be noticed.
    first->SetDisplayName(u"Открыть"_s);
    desc->SetKey(u"GOODS.OPEN"_s);
    EXPECT_EQ(desc->Entries()->Count(), 1);
    EXPECT_EQ(first->GetDisplayName(), u"Открыть"_s);
    // A new key goes into the first entry; no entry is added.
    desc->SetKey(u"GOODS.EDIT"_s);
    EXPECT_EQ(desc->Entries()->Count(), 1);
    EXPECT_EQ(desc->GetKey(), u"GOODS.EDIT"_s);
}

TEST_F(KivListEntries, OnlyTheDefaultEntryWithoutShortcutIsLeftOutOfTheStream)
{
    OwnedPtr<TKIVEntryDesc> desc {TKIVEntryDesc::Create()};
    desc->SetKey(u"GOODS.OPEN"_s);
    // An entry that SetKey would create from the key alone carries no information of its own, so
    // it is left out and the key is enough to restore it.
    EXPECT_FALSE(writtenProperties(desc.get()).contains(u"Entries"_s));
    EXPECT_TRUE(writtenProperties(desc.get()).contains(u"GOODS.OPEN"_s));

    // Each change alone makes the entries differ from what the key would recreate, so each must
    // bring them back into the stream.
    struct StreamCase
    {
        const char *name;
        std::function<void(TKIVEntryDesc *)> change;
    };
    const std::vector<StreamCase> cases {
        {"shortcut", [](TKIVEntryDesc *d) { d->Entries()->EntryAt(0)->SetShortCutText(u"F5"_s); }},
        {"caption",
            [](TKIVEntryDesc *d) { d->Entries()->EntryAt(0)->SetDisplayName(u"Открыть"_s); }},
        {"second entry", [](TKIVEntryDesc *d) { d->Entries()->Add(); }},
    };
    for (const StreamCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new descriptor for each case keeps the changes from adding up.
        OwnedPtr<TKIVEntryDesc> changed {TKIVEntryDesc::Create()};
        changed->SetKey(u"GOODS.OPEN"_s);
        c.change(changed.get());
        EXPECT_TRUE(writtenProperties(changed.get()).contains(u"Entries"_s));
    }
}

TEST_F(KivListEntries, ShortcutTextsConvertOrClear)
{
    OwnedPtr<TKIVEntryDesc> desc {TKIVEntryDesc::Create()};
    desc->SetKey(u"K"_s);
    TKIVEntryItem *entry = desc->Entries()->EntryAt(0);
    // Written in lower case on purpose: the conversion must not depend on case.
    entry->SetShortCutText(u"ctrl+shift+f3"_s);
    EXPECT_EQ(entry->ShortCut(), TextToShortCut(u"Ctrl+Shift+F3"_s));
    // Zero means no shortcut, so without this line two failed conversions would pass as equal.
    EXPECT_NE(entry->ShortCut(), 0);
    EXPECT_EQ(TextToShortCut(entry->ShortCutText()), entry->ShortCut());
    for (const QString &bad : {u"Ctrl+Nothing"_s, u"???"_s, QString()}) {
        SCOPED_TRACE(bad.toStdString());
        // F5 is set first, so the zero below must come from the unreadable or empty text and not
        // from the initial state.
        entry->SetShortCut(TextToShortCut(u"F5"_s));
        entry->SetShortCutText(bad);
        EXPECT_EQ(entry->ShortCut(), 0);
    }

    // Assignment copies caption, script and shortcut.
    entry->SetShortCutText(u"F5"_s);
    entry->SetDisplayName(u"Обновить"_s);
    TKIVEntryItem *copy = static_cast<TKIVEntryItem *>(desc->Entries()->Add());
    copy->Assign(entry);
    EXPECT_EQ(copy->GetDisplayName(), u"Обновить"_s);
    EXPECT_EQ(copy->ScriptID(), u"K"_s);
    EXPECT_EQ(copy->ShortCutText(), u"F5"_s);
}

TEST_F(KivListEntries, AListAnswersItsInterfacesMethodByMethod)
{
    TListDesc *goods = list(u"GOODS"_s);
    goods->EntryDesc()->SetKey(u"GOODS.OPEN"_s);
    goods->SetListAttribute(4);
    TPropDesc *name = goods->Props()->AddProp(u"NAME"_s);
    IrListDesc *intf = QueryObjectInterface<IrListDesc>(goods);
    ASSERT_NE(intf, nullptr);
    EXPECT_EQ(intf->GetKey(), u"GOODS.OPEN"_s);
    EXPECT_EQ(intf->GetListAttribute(), 4);
    EXPECT_EQ(intf->GetPropCount(), 1);
    // The cast converts the property to the interface pointer type that GetPropDesc returns, so
    // that like is compared with like.
    EXPECT_EQ(intf->GetPropDesc(0), static_cast<IrPropDesc *>(name));
    // The list has one property, so index 1 is just past the end; it and -1 both answer null.
    EXPECT_EQ(intf->GetPropDesc(1), nullptr);
    EXPECT_EQ(intf->GetPropDesc(-1), nullptr);
    EXPECT_EQ(intf->GetListID(), u"GOODS"_s);
    // Until a display name is set, the caption falls back to the list's name, and HasOwnCaption
    // tells the two states apart.
    EXPECT_EQ(intf->GetCaption(), u"GOODS"_s);
    EXPECT_FALSE(intf->HasOwnCaption());
    goods->SetDisplayName(u"Товары"_s);
    EXPECT_EQ(intf->GetCaption(), u"Товары"_s);
    EXPECT_TRUE(intf->HasOwnCaption());
    EXPECT_EQ(goods->Marker(), -1);

    EXPECT_EQ(ListDescOf(goods), goods);
    // The identities other modules ask for.
    EXPECT_STREQ(IListDesc::iid().guid, "{86032302-41A2-42B4-98D7-5BB84B52C939}");
    EXPECT_STREQ(IDescListRef::iid().guid, "{C79DEC6F-F780-421D-A602-31ADC7D934D6}");
    IListDesc *own = QueryObjectInterface<IListDesc>(goods);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetProps(), goods->Props());
    EXPECT_EQ(own->GetParams(), goods->Params());
    // A property belongs to a list but is not one, so it answers null, as do the unrelated owner
    // object and a null pointer.
    for (TObject *other : std::vector<TObject *> {name, owner(), nullptr}) {
        SCOPED_TRACE(other ? other->ClassName().toStdString() : "nil");
        EXPECT_EQ(ListDescOf(other), nullptr);
    }
}

TEST_F(KivListEntries, SharedSetupObjectsAreFreedOnlyByTheirOwnList)
{
    TListDesc *goods = list(u"GOODS"_s);
    TListDesc *copy = list(u"GOODS_COPY"_s);
    ASSERT_NE(goods->SetupObjects(), nullptr);
    EXPECT_EQ(goods->SetupObjects()->Owner(), goods);
    // Both lists now refer to the same collection while its owner remains goods, which alone may
    // free it.
    copy->ShareSetupObjects(goods);
    EXPECT_EQ(copy->SetupObjects(), goods->SetupObjects());
    // Gives the owner something nested to release: an item in the shared collection and an
    // auxiliary object.
    goods->SetupObjects()->Add(TKIVUserSetupObject::Create());
    goods->SetAuxiliary(1, TKIVEntryDesc::Create());
    // The owner goes first; the sharer forgets them (ASan sees a double free otherwise).
    goods->Free();
    EXPECT_EQ(copy->SetupObjects(), nullptr);
}

TEST_F(KivListEntries, ItemListAtAnswersTheItemAtAnIndex)
{
    // The list stores bare pointers, so addresses of local variables will do, and the results are
    // compared as addresses.
    TList items;
    int a = 1;
    int b = 2;
    items.Add(&a);
    items.Add(&b);
    EXPECT_EQ(ItemListAt(&items, 1), &b);
    EXPECT_EQ(ItemListAt(&items, 0), &a);
}

// Labels by their line counts before and after balancing; names beginning with "-" are titles.
struct BalanceCase
{
    const char *name;
    // Each pair is a property name and the number of line breaks its label starts with; after
    // lists the expected numbers in the same order.
    std::vector<std::pair<QString, int>> props;
    std::vector<int> after;
};

class KivBalanceTitleLines : public KivListEntries,
                             public ::testing::WithParamInterface<BalanceCase>
{ };

TEST_P(KivBalanceTitleLines, LabelsEndWithTheLinesOfTheirTitleRow)
{
    TListDesc *goods = list(u"GOODS"_s);
    for (const auto &[name, lines] : GetParam().props) {
        TPropDesc *prop = goods->Props()->AddProp(name);
        prop->SetDisplayName(name.toLower());
        // Appends the given number of carriage returns: B with 2 starts as "b" followed by two of
        // them.
        prop->SetDisplayLabel(name.toLower() + QString(lines, QChar(13)));
    }
    // Titles split the properties into runs, and each run is padded to its longest label. With A
    // 1, -T1 0, B 0, C 2, -T2 0, D 0, A stays at 1, B rises to 2 to match C, and D stays at 0. A
    // title followed by a column keeps its own count, but one that ends the list is padded with
    // the run before it, which is why "title last" expects 1 throughout.
    goods->BalanceTitleLines();
    std::vector<int> after;
    for (int i = 0; i < goods->Props()->Count(); ++i) {
        const QString label = goods->Props()->PropAt(i)->DisplayLabel();
        // Padding may add line breaks after the text but must leave the text itself alone.
        EXPECT_TRUE(label.startsWith(goods->Props()->PropAt(i)->GetName().toLower()));
        after.push_back(int(label.count(QChar(13))));
    }
    EXPECT_EQ(after, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, KivBalanceTitleLines,
    ::testing::Values(BalanceCase {"no titles", {{u"A"_s, 0}, {u"B"_s, 2}, {u"C"_s, 1}}, {2, 2, 2}},
        BalanceCase {"nothing to pad", {{u"A"_s, 0}, {u"B"_s, 0}}, {0, 0}},
        BalanceCase {"title after two columns",
            {{u"A"_s, 1}, {u"B"_s, 0}, {u"-T"_s, 0}, {u"C"_s, 0}}, {1, 1, 0, 0}},
        BalanceCase {
            "title last", {{u"A"_s, 1}, {u"B"_s, 0}, {u"C"_s, 0}, {u"-T"_s, 0}}, {1, 1, 1, 1}},
        BalanceCase {"two titles side by side",
            {{u"A"_s, 1}, {u"-T1"_s, 0}, {u"B"_s, 0}, {u"C"_s, 2}, {u"-T2"_s, 0}, {u"D"_s, 0}},
            {1, 0, 2, 2, 0, 0}}),
    [](const ::testing::TestParamInfo<BalanceCase> &param) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // blanks are replaced; two cases must not share a name.
        return QString::fromLatin1(param.param.name).replace(u' ', u'_').toStdString();
    });

} // namespace
} // namespace kiv
