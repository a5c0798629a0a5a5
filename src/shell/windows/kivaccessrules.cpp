/*
 * Decides what a click on a rights list changes and which ids a tree position stands for. Both
 * decisions are plain functions over values, driven by ranges of negative type codes.
 * ToggleAccessRow is the step that touches a dataset: it reads the current row's flags and type,
 * asks ToggledAccess for the new pair, posts it and then reloads the session's access records.
 */
#include "shell/windows/kivaccessrules.h"

#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "shell/login/sessionaccess.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

bool flagOf(TDataSet *dataSet, const QString &name)
{
    TField *field = dataSet->FindField(name);
    return field && !field->IsNull() && field->AsBoolean();
}

int typeOf(TDataSet *dataSet)
{
    // A missing or NULL type reads as 0, which no special case matches, so the row behaves as an
    // ordinary operation.
    TField *field = dataSet->FindField(u"TYPEID"_s);
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

} // namespace

AccessColumn AccessColumnOf(const QString &fieldName)
{
    if (fieldName.compare(u"GRANTED"_s, Qt::CaseInsensitive) == 0)
        return AccessColumn::Granted;
    if (fieldName.compare(u"DENIED"_s, Qt::CaseInsensitive) == 0)
        return AccessColumn::Denied;
    return AccessColumn::Other;
}

bool IsDescendantOperation(int operationType)
{
    return operationType == -311001 || operationType == -311002;
}

bool IsFormElementType(int nodeType)
{
    return nodeType > -301000 && nodeType <= -300000;
}

bool HidesDescendantsPanel(int nodeType)
{
    // Contains the whole form element range and goes on down to -399999, so a type such as -350000
    // hides the panel without being a form element.
    return nodeType > -400000 && nodeType <= -300000;
}

AccessNodeTarget AccessTargetOf(const std::vector<std::pair<int, int>> &path)
{
    if (path.empty())
        return {};
    std::size_t at = 0;
    // The path (12, -300005), (7, -300500), (3, -400100) stops at the third entry and gives trid
    // 3, formId 12, panel hidden. If every entry is a form element, the bound on the index leaves
    // the last one as the target.
    while (IsFormElementType(path[at].second) && at + 1 < path.size())
        ++at;
    const int node = path.front().first;
    const int trid = path[at].first;
    return {trid, trid != node ? node : 0, HidesDescendantsPanel(path.front().second)};
}

std::optional<AccessFlags> ToggledAccess(
    AccessColumn column, AccessFlags before, int operationType, bool keepSpecialDenied)
{
    switch (column) {
    case AccessColumn::Granted:
        return AccessFlags {!before.granted, false};
    case AccessColumn::Denied:
        // For type -311001 with both flags set the result is {false, true}; an ordinary type would
        // give {false, false}.
        if (keepSpecialDenied && IsDescendantOperation(operationType))
            return AccessFlags {false, before.denied};
        return AccessFlags {false, !before.denied};
    case AccessColumn::Other:
        break;
    }
    return std::nullopt;
}

bool ToggleAccessRow(
    TDataSet *rights, const QString &fieldName, bool keepSpecialDenied, std::optional<bool> child)
{
    if (!rights || !rights->Active() || rights->IsEmpty())
        return false;
    const AccessColumn column = AccessColumnOf(fieldName);
    const AccessFlags before {flagOf(rights, u"GRANTED"_s), flagOf(rights, u"DENIED"_s)};
    const std::optional<AccessFlags> after
        = ToggledAccess(column, before, typeOf(rights), keepSpecialDenied);
    // Leaves before Edit, so a click on another column never puts the row into edit state.
    if (!after)
        return false;
    rights->Edit();
    try {
        rights->FieldByName(u"GRANTED"_s)->SetAsBoolean(after->granted);
        rights->FieldByName(u"DENIED"_s)->SetAsBoolean(after->denied);
        if (child)
            rights->FieldByName(u"CHILD"_s)->SetAsBoolean(*child);
        rights->Post();
    } catch (...) {
        // A refused change leaves no value in the grid that was not stored.
        rights->Cancel();
        // Rethrowing also skips the reload below, which belongs to a stored change.
        throw;
    }
    // The session's own rights may have changed: the controls ask the registry anew.
    LoadSessionAccess(rights->Owner());
    return true;
}

} // namespace kiv
