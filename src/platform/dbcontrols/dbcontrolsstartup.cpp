/*
 * Registers the data-aware control classes and notes in g_added which names were new, so that
 * unregistering takes out just those.
 */
#include "platform/dbcontrols/dbcontrolsstartup.h"

#include "platform/classes/classregistry.h"
#include "platform/dbcontrols/tdbcheckbox.h"
#include "platform/dbcontrols/tdbcombobox.h"
#include "platform/dbcontrols/tdbedit.h"
#include "platform/dbcontrols/tdbimage.h"
#include "platform/dbcontrols/tdblookup.h"
#include "platform/dbcontrols/tdbnavigator.h"

#include <initializer_list>
#include <vector>

namespace kiv {
namespace {

std::vector<const ClassInfo *> g_added;

std::initializer_list<const ClassInfo *> dbControlsClasses()
{
    // Static, because copying an initializer_list does not copy its elements: the array behind it
    // has to outlive the call.
    static const std::initializer_list<const ClassInfo *> classes {TDBEdit::classInfo(),
        TDBText::classInfo(), TDBCheckBox::classInfo(), TDBComboBox::classInfo(),
        TDBListBox::classInfo(), TDBRadioGroup::classInfo(), TDBMemo::classInfo(),
        TDBImage::classInfo(), TDBNavigator::classInfo(), TDBLookupListBox::classInfo(),
        TDBLookupComboBox::classInfo()};
    return classes;
}

} // namespace

void RegisterDBControlsClasses()
{
    for (const ClassInfo *cls : dbControlsClasses()) {
        for (const ClassInfo *c = cls; c && c != TComponent::classInfo(); c = c->parent()) {
            // This test has to come before RegisterClass, after which the class would be found and
            // so not noted. Ancestors below TComponent are tested like the class itself.
            if (!GetClass(c->name()))
                g_added.push_back(c);
        }
        RegisterClass(cls);
    }
}

void UnregisterDBControlsClasses()
{
    for (const ClassInfo *cls : g_added)
        UnRegisterClass(cls);
    // Emptied so that a later registration starts its notes afresh.
    g_added.clear();
}

} // namespace kiv
