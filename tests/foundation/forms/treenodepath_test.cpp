/*
 * Checks that TreeNodePath joins the node texts from the root down to the given node, with the
 * separator after each one, the last included.
 */
#include "foundation/forms/kivlibforms.h"
#include "platform/forms/controls/ttreeview.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(TreeNodePathTest, theTextsFromTheRootDownEachFollowedByTheSeparator)
{
    OwnedPtr<TTreeView> tree(TTreeView::Create(nullptr));
    TTreeNodes *items = tree->Items();
    TTreeNode *root = items->Add(nullptr, u"Справочники"_s);
    TTreeNode *child = items->AddChild(root, u"Banks"_s);
    TTreeNode *leaf = items->AddChild(child, u"Filials"_s);
    // An empty text still gets its separator, so this node's path ends in two backslashes.
    TTreeNode *emptyText = items->AddChild(child, u""_s);
    // Add places the node beside root, not under it, so its path holds only its own text.
    TTreeNode *sibling = items->Add(root, u"Documents"_s);
    struct Case
    {
        const char *name;
        TTreeNode *node;
        QString separator, path;
    };
    const Case cases[] = {
        {"a root", root, u"/"_s, u"Справочники/"_s},
        {"a child", child, u"/"_s, u"Справочники/Banks/"_s},
        {"a leaf, longer separator", leaf, u" > "_s, u"Справочники > Banks > Filials > "_s},
        {"a node without text", emptyText, u"\\"_s, u"Справочники\\Banks\\\\"_s},
        {"no separator", leaf, u""_s, u"СправочникиBanksFilials"_s},
        {"another root", sibling, u";"_s, u"Documents;"_s},
        {"nil", nullptr, u"/"_s, u""_s},
    };
    // The null node gives an empty path, without even a separator.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TreeNodePath(c.node, c.separator), c.path);
    }
}

} // namespace
} // namespace kiv
