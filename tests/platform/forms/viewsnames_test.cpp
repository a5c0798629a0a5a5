#include "formtextchecks.h"
#include "platform/classes/classregistry.h"
#include "platform/core/exceptions.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/controls/tlistview.h"
#include "platform/forms/controls/ttreeview.h"
#include "support/probeform.h"
#include "support/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

namespace viewsnames_test {

// Handlers of the page control, tree and list view events, published for the form text.
class TViewsForm : public TForm
{
    KIV_CLASS(TViewsForm, TForm)
public:
    static void describe(ClassBuilder<TViewsForm> &c)
    {
        c.method<&TViewsForm::PagesChange>(u"PagesChange"_s);
        c.method<&TViewsForm::PagesChanging>(u"PagesChanging"_s);
        c.method<&TViewsForm::TreeChanging>(u"TreeChanging"_s);
        c.method<&TViewsForm::TreeChange>(u"TreeChange"_s);
        c.method<&TViewsForm::TreeExpanding>(u"TreeExpanding"_s);
        c.method<&TViewsForm::TreeDraw>(u"TreeDraw"_s);
        c.method<&TViewsForm::ListDraw>(u"ListDraw"_s);
        c.method<&TViewsForm::ListSelect>(u"ListSelect"_s);
        c.field(u"Pages"_s, &TViewsForm::Pages);
        c.field(u"Tree"_s, &TViewsForm::Tree);
    }
    void PagesChange(TObject *) { }
    void PagesChanging(TObject *, bool &) { }
    void TreeChanging(TObject *, TTreeNode *, bool &) { }
    void TreeChange(TObject *, TTreeNode *) { }
    void TreeExpanding(TObject *, TTreeNode *, bool &) { }
    void TreeDraw(TCustomTreeView *, TTreeNode *, TCustomDrawState, bool &) { }
    void ListDraw(TCustomListView *, TListItem *, TCustomDrawState, bool &) { }
    void ListSelect(TObject *, TListItem *, bool) { }

    TPageControl *Pages = nullptr;
    TTreeView *Tree = nullptr;

protected:
    using TForm::TForm;
};

QString viewsText()
{
    QFile file(kivtest::besideExecutable(KIV_FORMS_TEST_DATA "/viewsclasses.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Page control with sheets (one tab hidden), a tab control, a tree and a list view with stored
// nodes and items, images and handlers, as our writer writes them.
TEST(ViewsNames, aFormWithPagesTreeAndListReadsAndWritesBackByteForByte)
{
    RegisterClasses<TViewsForm>();
    const QString text = viewsText();
    ASSERT_FALSE(text.isEmpty());
    OwnedPtr<TViewsForm> form = readForm<TViewsForm>(text);
    // What was read is bound and works.
    ASSERT_NE(form->Pages, nullptr);
    EXPECT_EQ(form->Pages->PageCount(), 3);
    EXPECT_EQ(form->Pages->ActivePage()->Name(), u"LogSheet"_s);
    EXPECT_FALSE(form->Pages->Pages(1)->TabVisible());
    EXPECT_EQ(form->Pages->TabIndex(), 1);
    EXPECT_TRUE(form->Pages->OnChanging.isAssigned());
    ASSERT_NE(form->Tree, nullptr);
    EXPECT_EQ(form->Tree->Items()->Count(), 4);
    EXPECT_EQ(form->Tree->Items()->Item(2)->Text(), u"Оптовые"_s);
    EXPECT_TRUE(form->Tree->Items()->GetFirstNode()->Expanded());
    EXPECT_TRUE(form->Tree->Items()->Item(3)->HasChildren());
    EXPECT_EQ(form->Tree->Parent(), form->Pages->Pages(0));
    auto *list = static_cast<TListView *>(form->FindComponent(u"List"_s));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items()->Item(0)->SubItems()->Strings(0), u"12"_s);
    EXPECT_EQ(list->SmallImages(), form->FindComponent(u"Images"_s));
    expectSameFormText(writeFormText(form.get()), text);
}

// Stored nodes and items that do not add up are refused with an error, not read in part.
TEST(ViewsNames, damagedNodeDataIsRefused)
{
    RegisterClasses<TViewsForm>();
    const struct
    {
        const char *name;
        const char *className;
        const char *data;
    } rows[] = {
        // One node at level 1 with no parent before it.
        {"levelJump", "TTreeView", "01000000010000000000000000000000000000000000000000000000"},
        {"countBeyondData", "TTreeView", "FF000000"},
        {"textBeyondData", "TTreeView", "0100000000000000000000000000000000000000000000007F000000"},
        {"itemTextBeyondData", "TListView", "01000000000000007F000000"},
        {"subItemsBeyondData", "TListView", "010000000000000000000000FFFFFF00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = u"object ViewsForm: TViewsForm\n  object View: %1\n"
                             u"    Items.Data = {%2}\n  end\nend\n"_s.arg(
                                 QLatin1StringView(row.className), QLatin1StringView(row.data));
        EXPECT_THROW(readForm<TViewsForm>(text), Exception);
    }
}

} // namespace viewsnames_test
} // namespace kiv
