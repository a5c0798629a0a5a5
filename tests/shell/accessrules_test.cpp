/*
 * Checks the access-rights rules as plain functions, with values in and values out and no window
 * or database. Tables of cases cover what a click does to a pair of flags, which node types count
 * as form elements or hide the descendants' panel, and which node and form a tree selection asks
 * rights for. Each table is run by one loop, and SCOPED_TRACE names the failing row.
 */
#include "shell/windows/kivaccessrules.h"

#include <gtest/gtest.h>
#include <optional>

namespace kiv::accessrules_test {
using namespace Qt::StringLiterals;

// Flags are written as {granted, denied}, and both false means the right is inherited. An empty
// "after" means the click changes nothing, which differs from returning the same flags.
struct ToggleCase
{
    const char *name;
    AccessColumn column;
    AccessFlags before;
    int operationType;
    bool accessWindow;
    std::optional<AccessFlags> after;
};

constexpr int kView = -311010;
constexpr int kVisible = -311001;
constexpr int kEnabled = -311002;

// In no result are both flags set. A Denied click on {true, false} for kVisible gives {false,
// false} in the window, since only the clearing happens, but {false, true} in the frame.
const ToggleCase kToggles[] = {
    {"grantOnInherited", AccessColumn::Granted, {false, false}, kView, false,
        AccessFlags {true, false}},
    {"grantOverDenied", AccessColumn::Granted, {false, true}, kView, false,
        AccessFlags {true, false}},
    {"grantAgainInherits", AccessColumn::Granted, {true, false}, kView, false,
        AccessFlags {false, false}},
    {"denyOnInherited", AccessColumn::Denied, {false, false}, kView, false,
        AccessFlags {false, true}},
    {"denyOverGranted", AccessColumn::Denied, {true, false}, kView, true,
        AccessFlags {false, true}},
    {"denyAgainInherits", AccessColumn::Denied, {false, true}, kView, true,
        AccessFlags {false, false}},
    {"otherColumnNothing", AccessColumn::Other, {true, false}, kView, true, std::nullopt},
    // The window never switches "DENIED" of the two descendant operations, but still clears
    // "GRANTED"; the object window's frame does switch it.
    {"windowKeepsDeniedOfVisible", AccessColumn::Denied, {true, false}, kVisible, true,
        AccessFlags {false, false}},
    {"windowKeepsDeniedOfEnabled", AccessColumn::Denied, {false, true}, kEnabled, true,
        AccessFlags {false, true}},
    {"windowGrantsVisible", AccessColumn::Granted, {false, false}, kVisible, true,
        AccessFlags {true, false}},
    {"frameDeniesVisible", AccessColumn::Denied, {true, false}, kVisible, false,
        AccessFlags {false, true}},
    {"windowDeniesNeighbourType", AccessColumn::Denied, {false, false}, -311003, true,
        AccessFlags {false, true}},
};

TEST(AccessRules, aClickInvertsItsFlagAndClearsTheOther)
{
    for (const ToggleCase &toggle : kToggles) {
        SCOPED_TRACE(toggle.name);
        EXPECT_EQ(
            ToggledAccess(toggle.column, toggle.before, toggle.operationType, toggle.accessWindow),
            toggle.after);
    }
}

// The whole name has to match, so "GRANTED2" and an empty name fall to Other.
TEST(AccessRules, columnsByNameInAnyCase)
{
    EXPECT_EQ(AccessColumnOf(u"GRANTED"_s), AccessColumn::Granted);
    EXPECT_EQ(AccessColumnOf(u"granted"_s), AccessColumn::Granted);
    EXPECT_EQ(AccessColumnOf(u"Denied"_s), AccessColumn::Denied);
    for (const QString &other : {u"CHILD"_s, u"NAME"_s, u""_s, u"GRANTED2"_s})
        EXPECT_EQ(AccessColumnOf(other), AccessColumn::Other) << qPrintable(other);
}

// Form elements run from -300999 to -300000 and the hidden panel from -399999 to -300000. Each
// form element type therefore hides the panel too, while -301000 hides it without being an
// element.
struct RangeCase
{
    int type;
    bool formElement;
    bool hidesPanel;
};

// The boundaries: -400000 and -301000 are outside their ranges, -300000 inside both.
const RangeCase kRanges[] = {
    {-400001, false, false},
    {-400000, false, false},
    {-399999, false, true},
    {-301000, false, true},
    {-300999, true, true},
    {-300500, true, true},
    {-300000, true, true},
    {-299999, false, false},
    {0, false, false},
    {5, false, false},
};

TEST(AccessRules, nodeTypeRanges)
{
    for (const RangeCase &range : kRanges) {
        SCOPED_TRACE(range.type);
        EXPECT_EQ(IsFormElementType(range.type), range.formElement);
        EXPECT_EQ(HidesDescendantsPanel(range.type), range.hidesPanel);
    }
    // Only these two exact values count; their neighbours -311000 and -311003 do not.
    for (const int type : {-311001, -311002})
        EXPECT_TRUE(IsDescendantOperation(type)) << type;
    for (const int type : {-311000, -311003, -311010, 0})
        EXPECT_FALSE(IsDescendantOperation(type)) << type;
}

// The path holds {key, type} pairs from the selected node up towards the root, and the target is
// written as {trid, formId, panelHidden}.
struct TargetCase
{
    const char *name;
    std::vector<std::pair<int, int>> path;
    AccessNodeTarget target;
};

// For a form element, trid comes from the nearest ancestor that is not one. In
// "elementTwoLevelsDown" the parent's type -300000 is still an element, so the search passes it
// and stops at node 3, while formId keeps the selected key -300601. Without such an ancestor the
// node's own key becomes trid and formId is 0, yet the panel stays hidden. An empty path gives
// zeros and a visible panel.
const TargetCase kTargets[] = {
    {"ordinaryNode", {{3, 0}, {-1, 0}}, {3, 0, false}},
    {"formElement", {{-300501, -300500}, {3, 0}, {-1, 0}}, {3, -300501, true}},
    {"elementTwoLevelsDown", {{-300601, -300999}, {-300501, -300000}, {3, 0}}, {3, -300601, true}},
    {"accessParentIsItsOwnElementRoot", {{-300000, -300000}, {1, 0}}, {1, -300000, true}},
    {"belowTheElementRangeHidesThePanelOnly", {{9, -301000}, {3, 0}}, {9, 0, true}},
    {"elementWithoutAncestorsStaysItself", {{-300501, -300500}}, {-300501, 0, true}},
    {"noNode", {}, {0, 0, false}},
};

TEST(AccessRules, aFormElementAsksForItsNodeAndItself)
{
    for (const TargetCase &target : kTargets) {
        SCOPED_TRACE(target.name);
        const AccessNodeTarget got = AccessTargetOf(target.path);
        EXPECT_EQ(got.trid, target.target.trid);
        EXPECT_EQ(got.formId, target.target.formId);
        EXPECT_EQ(got.panelHidden, target.target.panelHidden);
    }
}

} // namespace kiv::accessrules_test
