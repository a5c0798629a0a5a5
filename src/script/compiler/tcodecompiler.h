#pragma once

#include "script/compiler/texprcompiler.h"

namespace kiv {

class TArrayItem;
class TCls;
class TCompItem;
class TConstArrayItem;
class TEntryCls;

// The compiler level of names: paths of names resolved through the declaration model into member
// reads, calls and assignments. This is the compiler the root class installs.
class TCodeCompiler : public TExprCompiler
{
public:
    using TExprCompiler::TExprCompiler;

    // The class reference the root class creates compilers through.
    static std::unique_ptr<TClsCompiler> Create(TStream *source);

    void CompileDesignatorStatement(TCodeItem *code, TComp *scope) override;
    void CompileDesignatorValue(TCodeItem *code, TComp *scope) override;

    // Resolves the path of names whose first name is the current token, writing the code that
    // computes every prefix of it, and answers the item of its last name (not yet read). Self is
    // pushed first when the first name is a member that takes an object; a constant, variable or
    // parameter reached after "." drops the object the path computed. `steps` (when given)
    // counts the "." passed.
    TCompItem *ResolveDesignator(TCodeItem *code, TComp *scope, int *steps = nullptr);
    // Writes the read of the item's value; false for an item that has none (then nothing is
    // written). `cls` is the value's declared class, nil when not known.
    bool EmitDesignatorValue(TCodeItem *code, TCompItem *item, TCls *&cls);
    // Exactly the routine's parameters: none without brackets; otherwise "(" arguments ")".
    void CompileArgumentList(TCodeItem *code, TEntryCls *routine);
    // A local variable or a parameter of the code's own routine, passed as the item itself.
    void CompileVarArgument(TCodeItem *code);
    // "[" one expression per dimension "]" for an array of at least one dimension.
    void CompileIndexList(TCodeItem *code, TConstArrayItem *array);

    // The item of the name seen from the scope: a code item's variables, then its routine's
    // parameters, then the class that owns the routine and its masters; any other scope and
    // then its masters. Nil when none has it.
    static TCompItem *FindInScope(TCodeItem *code, TComp *scope, const QString &name);
};

} // namespace kiv
