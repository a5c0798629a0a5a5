#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kiv {

class TDataSet;

// The column of a rights row a click lands on.
enum class AccessColumn { Granted, Denied, Other };

struct AccessFlags
{
    bool granted = false;
    bool denied = false;
    bool operator==(const AccessFlags &) const = default;
};

// "GRANTED" and "DENIED" (any case); every other field is Other.
AccessColumn AccessColumnOf(const QString &fieldName);

// The operations whose setting may reach the descendants (-311001, -311002).
bool IsDescendantOperation(int operationType);
// A part of a node's form: above -301000, at most -300000.
bool IsFormElementType(int nodeType);
// The apply-to-descendants panel is hidden above -400000 up to -300000.
bool HidesDescendantsPanel(int nodeType);

// What the access window's lists are asked for at a tree node.
struct AccessNodeTarget
{
    // The node the rights belong to: the nearest of the node and its ancestors that is not a
    // form element.
    int trid = 0;
    // The node itself when it is a form element, else 0.
    int formId = 0;
    bool panelHidden = false;
    bool operator==(const AccessNodeTarget &) const = default;
};

// `path` holds (key, type) of the node, then of its ancestors, nearest first.
AccessNodeTarget AccessTargetOf(const std::vector<std::pair<int, int>> &path);

// The flags after a click on the column: the clicked flag inverted and the other cleared; nothing
// for another column. With `keepSpecialDenied` (the access window) a click on "DENIED" of a
// descendant operation leaves "DENIED" as it was and still clears "GRANTED".
std::optional<AccessFlags> ToggledAccess(
    AccessColumn column, AccessFlags before, int operationType, bool keepSpecialDenied);

// Applies a click on the field to the current row of the rights list: edit, the new flags, "CHILD"
// when given, post. A post the server refuses puts the row back in browse state with its old
// values and raises the server's error. Answers whether the row was changed; a changed row reads
// the session's access records again.
bool ToggleAccessRow(
    TDataSet *rights, const QString &fieldName, bool keepSpecialDenied, std::optional<bool> child);

} // namespace kiv
