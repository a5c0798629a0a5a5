/*
 * Makes the class library's lists, string lists, persistent objects and components callable from
 * scripts. The rows of one table pair a script name with a class, a constant, a member function or
 * a small adapter from the top of the file. Adapters with typed parameters only check or reshape
 * the call, while the callbacks that take a Variant array also read their own arguments and write
 * the result. ClassesScriptTable builds the table once and keeps it, and RegisterClassesScriptLib
 * hands that same table to the script host.
 */
#include "scripthost/classesscriptlib.h"

#include "platform/classes/tcomponent.h"
#include "platform/classes/tlist.h"
#include "platform/classes/tpersistent.h"
#include "platform/classes/tstringlist.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "scripthost/scripthostmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// Members the class library declares in another shape, or that take no nil.

// Grows a full list's capacity as appending would, and answers the list.
TList *expandList(TList *list)
{
    // Only a full list grows; one with spare room keeps its capacity. The step depends on the
    // present capacity: 0 becomes 4, 8 becomes 12, 9 becomes 25, 64 becomes 80, and 100 becomes
    // 125 by adding a quarter.
    if (list->Count() == list->Capacity()) {
        const int capacity = list->Capacity();
        list->SetCapacity(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4));
    }
    return list;
}

// Unlike the adapters below, this one has no CheckNil: a nil source goes on to the Assign of the
// object's own class.
void assignPersistent(TPersistent *self, TPersistent *source)
{
    self->Assign(source);
}

// CheckNil sits inside the call, so the argument is checked before AddStrings starts to change the
// receiving list.
void addStrings(TStrings *self, TStrings *strings)
{
    self->AddStrings(CheckNil(strings));
}

// A nil operand goes to CheckNil and is not answered with false as an unequal list would be.
bool equalStrings(TStrings *self, TStrings *strings)
{
    return self->Equals(CheckNil(strings));
}

void insertComponent(TComponent *self, TComponent *component)
{
    self->InsertComponent(CheckNil(component));
}

void removeComponent(TComponent *self, TComponent *component)
{
    self->RemoveComponent(CheckNil(component));
}

// The list belongs to the script, whatever the instance.
void createStringList(Variant &result, TObject *, Variant *, int)
{
    // No instance is checked because the table row names no class for this function; the script
    // calls it to get an object, not on one.
    result = ObjectToVariant(TStringList::Create());
}

void findComponent(Variant &result, TObject *instance, Variant *args, int high)
{
    // The instance is checked first and the argument count second, so args[0] is read only once it
    // is known to be there.
    auto *component = CheckInstance<TComponent>(instance);
    binding::checkArgCount(high, 1);
    result = ObjectToVariant(component->FindComponent(args[0].toString()));
}

TBindingTable classesTable()
{
    // The ss constants carry their ordinals as literals, while the dup constants take theirs from
    // the enumeration and follow it if it changes. A property row with one function, such as
    // TSTRINGS.COUNT or TSTRINGS.Names, gives scripts no way to write it. Some names end in a
    // colon and a class, as in TLIST.FIRST:TObject; that suffix is part of the string handed to
    // the row and has to be kept when a row is edited.
    return {
        ClassRow<TList>(),
        ClassRow<TComponent>(),
        ClassRow<TStrings>(),
        ClassRow<TStringList>(),
        ClassRow<TPersistent>(),

        OrdinalConstRow(u"ssShift"_s, 0),
        OrdinalConstRow(u"ssAlt"_s, 1),
        OrdinalConstRow(u"ssCtrl"_s, 2),
        OrdinalConstRow(u"ssLeft"_s, 3),
        OrdinalConstRow(u"ssRight"_s, 4),
        OrdinalConstRow(u"ssMiddle"_s, 5),
        OrdinalConstRow(u"ssDouble"_s, 6),
        OrdinalConstRow(u"dupIgnore"_s, dupIgnore),
        OrdinalConstRow(u"dupAccept"_s, dupAccept),
        OrdinalConstRow(u"dupError"_s, dupError),

        FuncRow<&TList::Add>(u"TLIST.ADD"_s),
        ProcRow<&TList::Clear>(u"TLIST.CLEAR"_s),
        ProcRow<&TList::Delete>(u"TLIST.DELETE"_s),
        ProcRow<&TList::Exchange>(u"TLIST.EXCHANGE"_s),
        FuncRow<&expandList>(u"TLIST.EXPAND:TList"_s),
        FuncRow<&TList::First>(u"TLIST.FIRST:TObject"_s),
        FuncRow<&TList::IndexOf>(u"TLIST.INDEXOF"_s),
        ProcRow<&TList::Insert>(u"TLIST.INSERT"_s),
        FuncRow<&TList::Last>(u"TLIST.LAST:TObject"_s),
        ProcRow<&TList::Move>(u"TLIST.MOVE"_s),
        FuncRow<&TList::Remove>(u"TLIST.REMOVE"_s),
        ProcRow<&TList::Pack>(u"TLIST.PACK"_s),
        PropRow<&TList::Capacity, &TList::SetCapacity>(u"TLIST.CAPACITY"_s),
        PropRow<&TList::Count, &TList::SetCount>(u"TLIST.COUNT"_s),
        IndexedPropRow<&TList::Items, &TList::SetItems>(u"TLIST.Items:TObject"_s),

        ProcRow<&assignPersistent>(u"TPERSISTENT.ASSIGN"_s),

        IndexedPropRow<&TStrings::Strings, &TStrings::SetStrings>(u"TSTRINGS.STRINGS"_s),
        IndexedPropRow<&TStrings::Names>(u"TSTRINGS.Names"_s),
        IndexedPropRow<&TStrings::Objects, &TStrings::SetObjects>(u"TSTRINGS.Objects"_s),
        IndexedPropRow<&TStrings::Values, &TStrings::SetValues>(u"TSTRINGS.Values"_s),
        FuncRow<&TStrings::Add>(u"TSTRINGS.ADD"_s),
        FuncRow<&TStrings::AddObject>(u"TSTRINGS.ADDOBJECT"_s),
        ProcRow<&TStrings::Append>(u"TSTRINGS.APPEND"_s),
        ProcRow<&addStrings>(u"TSTRINGS.ADDSTRINGS"_s),
        ProcRow<&TStrings::BeginUpdate>(u"TSTRINGS.BEGINUPDATE"_s),
        ProcRow<&TStrings::Clear>(u"TSTRINGS.CLEAR"_s),
        ProcRow<&TStrings::Delete>(u"TSTRINGS.DELETE"_s),
        ProcRow<&TStrings::EndUpdate>(u"TSTRINGS.ENDUPDATE"_s),
        FuncRow<&equalStrings>(u"TSTRINGS.EQUALS"_s),
        ProcRow<&TStrings::Exchange>(u"TSTRINGS.EXCHANGE"_s),
        FuncRow<&TStrings::IndexOf>(u"TSTRINGS.INDEXOF"_s),
        FuncRow<&TStrings::IndexOfName>(u"TSTRINGS.INDEXOFNAME"_s),
        FuncRow<&TStrings::IndexOfObject>(u"TSTRINGS.INDEXOFOBJECT"_s),
        ProcRow<&TStrings::Insert>(u"TSTRINGS.INSERT"_s),
        ProcRow<&TStrings::LoadFromFile>(u"TSTRINGS.LOADFROMFILE"_s),
        ProcRow<&TStrings::Move>(u"TSTRINGS.MOVE"_s),
        ProcRow<&TStrings::SaveToFile>(u"TSTRINGS.SAVETOFILE"_s),
        PropRow<&TStrings::CommaText, &TStrings::SetCommaText>(u"TSTRINGS.COMMATEXT"_s),
        PropRow<&TStrings::Count>(u"TSTRINGS.COUNT"_s),
        PropRow<&TStrings::Text, &TStrings::SetText>(u"TSTRINGS.TEXT"_s),

        HandFuncRow(u"TSTRINGLIST.Create"_s, nullptr, &createStringList, {2}),
        FuncRow<&TStringList::Find>(u"TSTRINGLIST.FIND"_s),
        ProcRow<&TStringList::Sort>(u"TSTRINGLIST.SORT"_s),
        PropRow<&TStringList::Duplicates, &TStringList::SetDuplicates>(u"TSTRINGLIST.DUPLICATES"_s),
        PropRow<&TStringList::Sorted, &TStringList::SetSorted>(u"TSTRINGLIST.SORTED"_s),

        HandFuncRow(
            u"TCOMPONENT.FINDCOMPONENT:TComponent"_s, TComponent::classInfo(), &findComponent, {0}),
        FuncRow<&TComponent::GetParentComponent>(u"TCOMPONENT.GETPARENTCOMPONENT:TComponent"_s),
        FuncRow<&TComponent::HasParent>(u"TCOMPONENT.HASPARENT"_s),
        ProcRow<&insertComponent>(u"TCOMPONENT.INSERTCOMPONENT"_s),
        ProcRow<&removeComponent>(u"TCOMPONENT.REMOVECOMPONENT"_s),
        PropRow<&TComponent::ComponentCount>(u"TCOMPONENT.COMPONENTCOUNT"_s),
        PropRow<&TComponent::ComponentIndex, &TComponent::SetComponentIndex>(
            u"TCOMPONENT.COMPONENTINDEX"_s),
        PropRow<&TComponent::Owner>(u"TCOMPONENT.OWNER:TComponent"_s),
        IndexedPropRow<&TComponent::Components>(u"TCOMPONENT.COMPONENTS:TComponent"_s),
    };
}

} // namespace

const TBindingTable &ClassesScriptTable()
{
    // A function-local static is built on the first call and only once, even if several threads
    // arrive together. Every later call gets the same object, so references to it stay good until
    // the program shuts down.
    static const TBindingTable table = classesTable();
    return table;
}

void RegisterClassesScriptLib()
{
    // Going through the accessor registers the very table other callers see, not a second copy
    // built for the purpose.
    RegisterBindingTable(ClassesScriptTable());
}

} // namespace kiv
