#pragma once

#include "script/compiler/tprimcompiler.h"

#include <functional>

namespace kiv {

class TCls;
class TComp;
class TCompItem;
class TEntryCls;
class TInstanceCls;

// The compiler level of modules and declarations: the program or unit heading, declaration blocks
// (labels, variables, class types, routines with parameters, forward declarations) and how each
// lands in the declaration model. Routines are filed in a class (the root class without a class
// name), never in the block that declares them, so they outlive the module.
class TDeclCompiler : public TPrimCompiler
{
public:
    using TPrimCompiler::TPrimCompiler;

    // The optional heading, the declarations, the block, one more token read unexamined (the
    // final "."), the link check. The code item is owned by the entry and becomes its handler.
    void CompileModule(TEntryItem *entry) override;
    // Declarations up to "Begin" or "End", which stay unread.
    void CompileDeclarations(TCodeItem *code);
    // "Begin" statements "End", or "End" alone.
    virtual void CompileBlock(TCodeItem *code);

    // The routine kind a heading declares.
    enum class TRoutineKind : std::uint8_t { Procedure, Function };

    // After "procedure" or "function" and the name (the current token): "Class.Name" is filed in
    // that class, else in the class "T"; a plain name in the root class.
    void CompileRoutine(TRoutineKind kind);
    // The class's own entry of the current token's name when it is a heading or a forward
    // declaration not yet implemented; else a new entry. Anything else of that name raises.
    TEntryItem *FindOrCreateEntry(TCls *cls);
    // A new routine class of the kind for the entry: parameters, result class, one directive.
    void CompileRoutineHeading(TEntryItem *entry, TRoutineKind kind);
    void CompileParamList(TEntryCls *routine);
    // "forward" ";", or a code item with declarations, block and ";". A body that fails to
    // compile is taken away again, so the entry never runs half-compiled code.
    void CompileRoutineBody(TEntryItem *entry);

    // After "type": Name "=" "class" and the class body.
    void CompileTypeDecl();
    TInstanceCls *CompileClassBody(const QString &name);
    void CompileMembers(TCls *cls);
    // After "property" (the current token).
    void CompileProperty(TCls *cls);

    // Makes one item of a group under the name (already checked).
    using TItemMaker = std::function<TCompItem *(const QString &name)>;
    // Groups ("A, B: Type") separated by ";" while the next token is not a keyword.
    void CompileItemSection(TComp *container, const ClassInfo *itemClass, const TItemMaker &make);
    // Names separated by ",", ":" and the type, whatever token it is, recorded by name.
    void CompileItemGroup(TComp *container, const ClassInfo *itemClass, const TItemMaker &make);

private:
    void compileHeading(TEntryItem *entry);
    void compileLabels(TCodeItem *code);
    void compileUses();
    void checkLinks(const TCodeItem *code);
};

} // namespace kiv
