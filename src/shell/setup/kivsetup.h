#pragma once

#include <QString>

namespace kiv {

class TKIVAliasesTable;

// What the setup loading does for an alias, read from its name as written ("V+", "S-", "F-" and
// "L-" anywhere in it, in upper case).
struct TSetupSteps
{
    // An empty name or one beginning with a blank.
    bool takesPart = false;
    // A name beginning with a blank gets its item under the system menu.
    bool menuItem = false;
    // "V+": the value-list table is opened (off unless present).
    bool valueLists = false;
    // Without "L-": the progress caption before the lists (they are loaded all the same).
    bool listsCaption = true;
    // Without "F-": the property descriptors are loaded.
    bool fields = true;
    // Without "S-": the script table is registered.
    bool scripts = true;
};
TSetupSteps SetupStepsOf(const QString &aliasName);

// The progress captions of the setup loading.
inline constexpr char16_t kSetupProgressCaption[] = u"Загружаются настройки";
inline constexpr char16_t kSetupCountCaption[] = u"Настроек...";
inline constexpr char16_t kSetupListsCaption[] = u"Создаются списки...";
inline constexpr char16_t kSetupOpeningCaption[] = u"Открываются...";

// For each alias of the aliases table's owner that takes part, in list order, while the progress
// is not broken: its item under the owner's "SystemMI", its value-list table ("V+"), its lists,
// its properties and its script table, each step followed by a copy of the owner's template item
// for it ("SysValuesMI", "SysListsMI", "SysFieldsMI", "SysScriptsMI"), enabled when the step
// opened its table. Value-list and script tables that fail to open are logged and left out; any
// other error passes on after what this call registered (tables, script sources, menu items) is
// released again.
void BuildSystemMenus(TKIVAliasesTable *aliases);

} // namespace kiv
