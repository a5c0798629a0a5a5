/*
 * Compiles paths of names such as "a.b(x).c" into code for an evaluation stack. One resolver walks
 * the path: the value of a prefix is left on the stack as the object of the next name, and the
 * class of that value becomes the next scope. It stops with the last item found but not read, and
 * its callers then add the read, store, call or by-reference pass. Objects, arguments and indexes
 * are therefore already on the stack when that final instruction is written, and this order must
 * be kept.
 */
#include "script/compiler/tcodecompiler.h"

#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "script/code/tcodeitem.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/treservedconstitem.h"
#include "script/declarations/trootcls.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// Locals, parameters and registered constants are read without an object; every other member
// takes its object from the evaluation stack.
bool takesObject(TCompItem *item)
{
    return !AsClassOrNil<TVarItem>(item) && !AsClassOrNil<TParamItem>(item)
        && !AsClassOrNil<TReservedConstItem>(item);
}

// A class only named so far: no native class, no members, no parent of its own.
bool isPlaceholder(const TCls *cls)
{
    const TCls *parent = cls->ClsParent();
    return !cls->NativeClass() && cls->CompItemCount() == 0 && (!parent || parent == RootCls());
}

TCompItem *findOutwards(const TComp *scope, const QString &name)
{
    for (; scope; scope = scope->Master()) {
        TCompItem *item = nullptr;
        if (scope->FindItem(name, item))
            return item;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<TClsCompiler> TCodeCompiler::Create(TStream *source)
{
    return std::make_unique<TCodeCompiler>(source);
}

// A formula's signature class is shared by every formula: its parameters are seen, but its own
// masters are not the formula's scope. The routine's owner class comes next.
TCompItem *TCodeCompiler::FindInScope(TCodeItem *code, TComp *scope, const QString &name)
{
    if (!code || scope != code->Vars())
        return findOutwards(scope, name);
    TCompItem *item = nullptr;
    if (scope->FindOwnItem(name, item))
        return item;
    const TEntryItem *entry = code->EntryItem();
    if (const TEntryCls *routine = entry ? entry->EntryCls() : nullptr) {
        if (routine->FindOwnItem(name, item))
            return item;
    }
    // Without an entry, or with an entry that has no master, the names of the root class can still
    // be found.
    const TComp *outer = entry ? entry->Master() : nullptr;
    return findOutwards(outer ? outer : RootCls(), name);
}

// With a local variable a and members b and c, "a.b.c" reads a, reads b from that object and
// returns c with steps at 2; the read of c is left to the caller.
TCompItem *TCodeCompiler::ResolveDesignator(TCodeItem *code, TComp *scope, int *steps)
{
    int passed = 0;
    for (;;) {
        const QString name = TokenName();
        TCompItem *item = FindInScope(code, scope, name);
        if (!item)
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kNameNotFound).arg(QuotedName(name)));
        // Done before the argument or index list is compiled, so that the object lies beneath
        // those values.
        if (passed == 0 && takesObject(item))
            code->EmitSelf();
        else if (passed > 0 && !takesObject(item))
            code->EmitPop(); // nothing takes the object the path computed
        if (auto *entry = AsClassOrNil<TEntryItem>(item))
            CompileArgumentList(code, entry->EntryCls());
        else if (auto *array = AsClassOrNil<TConstArrayItem>(item))
            CompileIndexList(code, array);
        if (NextCode() != '.') {
            if (steps)
                *steps = passed;
            return item;
        }
        // The prefix needs a value whose class is known and has been filled in; a procedure, or a
        // class known by name alone, stops here before the dot is consumed.
        TCls *cls = nullptr;
        if (!EmitDesignatorValue(code, item, cls) || !cls || isPlaceholder(cls))
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kNotSelectableBeforeDot)
                                   .arg(QuotedName(item->Name())));
        ConsumeToken();
        ExpectIdent();
        scope = cls;
        ++passed;
    }
}

bool TCodeCompiler::EmitDesignatorValue(TCodeItem *code, TCompItem *item, TCls *&cls)
{
    cls = nullptr;
    if (auto *constant = AsClassOrNil<TConstItem>(item)) {
        code->EmitGet(constant);
        cls = constant->Cls();
        return true;
    }
    if (auto *entry = AsClassOrNil<TEntryItem>(item)) {
        auto *function = AsClassOrNil<TFunctionCls>(entry->EntryCls());
        // A procedure has no result class and counts as an item without a value; returning before
        // the call is written lets the caller report it.
        if (!function)
            return false;
        code->EmitCall(entry);
        cls = function->ResultCls();
        return true;
    }
    if (auto *array = AsClassOrNil<TConstArrayItem>(item)) {
        code->EmitGetArray(array);
        cls = array->Cls();
        return true;
    }
    return false;
}

void TCodeCompiler::CompileDesignatorValue(TCodeItem *code, TComp *scope)
{
    TCompItem *item = ResolveDesignator(code, scope);
    TCls *cls = nullptr;
    if (!EmitDesignatorValue(code, item, cls))
        RaiseCompilerError(
            QString::fromUtf16(scriptmsg::kNotSelectable).arg(QuotedName(item->Name())));
}

void TCodeCompiler::CompileDesignatorStatement(TCodeItem *code, TComp *scope)
{
    code->NextStatement();
    TCompItem *item = ResolveDesignator(code, scope);
    if (NextCode() == ':') {
        ConsumeToken();
        Expect('=', QString::fromUtf16(scriptmsg::kAssignExpected));
        // Compiled after the target's object and indexes: in "a[i] := x" i is computed before x,
        // and the store then finds the value on top.
        CompileExpression(code);
        if (auto *value = AsClassOrNil<TValueItem>(item))
            code->EmitSet(value);
        else if (auto *array = AsClassOrNil<TArrayItem>(item))
            code->EmitSetArray(array);
        else
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kNotAssignable).arg(QuotedName(item->Name())));
        return;
    }
    auto *entry = AsClassOrNil<TEntryItem>(item);
    if (!entry)
        RaiseCompilerError(
            QString::fromUtf16(scriptmsg::kNotCallable).arg(QuotedName(item->Name())));
    code->EmitCall(entry);
    // Done for a procedure as well as a function, so the stack stays level as long as EmitCall
    // leaves one value for either.
    code->EmitPop();
}

void TCodeCompiler::CompileArgumentList(TCodeItem *code, TEntryCls *routine)
{
    const int count = routine ? routine->ParamCount() : 0;
    // A routine without parameters, or an entry without a signature class, takes no brackets: in
    // "Foo()" the "(" stays unread for the caller.
    if (count == 0)
        return;
    ExpectOpenBracket();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            ExpectComma();
        if (routine->Params(i)->Flags().contains(pfVar))
            CompileVarArgument(code);
        else
            CompileExpression(code);
    }
    ExpectCloseBracket();
}

// Only a variable the call can write back through: a local or a parameter of this routine,
// named alone. Anything reached through a path would leave its object on the stack.
void TCodeCompiler::CompileVarArgument(TCodeItem *code)
{
    TComp *scope = code->GetVars();
    if (NextCode() == kwInherited) {
        ConsumeToken();
        scope = OwnerClassScope(code);
    }
    ExpectIdent();
    const int depth = code->StackDepth();
    int steps = 0;
    TCompItem *item = ResolveDesignator(code, scope, &steps);
    const TEntryItem *entry = code->EntryItem();
    const TComp *params = entry ? entry->EntryCls() : nullptr;
    const bool own = (AsClassOrNil<TVarItem>(item) && item->Master() == code->Vars())
        || (AsClassOrNil<TParamItem>(item) && params && item->Master() == params);
    // The step count is needed besides the depth: a path that ends in a variable or parameter pops
    // the object it computed, which brings the depth back to where it started.
    if (!own || steps > 0 || code->StackDepth() != depth)
        RaiseCompilerError(
            QString::fromUtf16(scriptmsg::kVariableNotDefined).arg(QuotedName(item->Name())));
    code->EmitValue(ObjectToVariant(item));
}

void TCodeCompiler::CompileIndexList(TCodeItem *code, TConstArrayItem *array)
{
    // An array with no dimensions takes no brackets; with two dimensions, "a[1, 2]" pushes 1 and
    // then 2.
    if (array->DimCount() < 1)
        return;
    ExpectOpenSquare();
    for (int i = 0; i < array->DimCount(); ++i) {
        if (i > 0)
            ExpectComma();
        CompileExpression(code);
    }
    ExpectCloseSquare();
}

} // namespace kiv
