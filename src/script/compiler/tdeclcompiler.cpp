/*
 * Parses the declarations of modules, classes and routines and files them in the declaration model
 * as they are read. Control turns on peeked tokens: the declaration loop picks a section by the
 * next token and leaves "begin" or "end" unread for the block. A method heading inside a class
 * makes an entry without code, and the later "procedure TFoo.Bar" finds that same entry and gives
 * it a body. Modules and routine bodies both run declarations, then the block, then the link
 * check; the block itself must come from a derived class.
 */
#include "script/compiler/tdeclcompiler.h"

#include "foundation/kivsys.h"
#include "script/code/tcodeitem.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tinstancecls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"
#include "script/declarations/tprogramcls.h"
#include "script/declarations/tpropitem.h"
#include "script/declarations/trootcls.h"
#include "script/declarations/tunitcls.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

const ClassInfo *declKindClass(TDeclCompiler::TRoutineKind kind)
{
    return kind == TDeclCompiler::TRoutineKind::Function ? TFunctionCls::classInfo()
                                                         : TProcedureCls::classInfo();
}

// The accessor a property reads or writes through, held weakly: a freed accessor raises.
template<class T> T *declAccessor(const WeakRef<T> &item, const QString &property)
{
    T *found = item.get();
    if (!found)
        RaiseArgsError({"Property", property, "accessor freed"});
    return found;
}

// Calls the routine entry: the accessor's arguments (one for a getter, the value for a setter)
// become the routine's parameters.
TNativeCallback declCaller(TEntryItem *entry, const QString &property)
{
    // The property may outlive the routine, so the callback keeps a weak reference to it, and the
    // property's name for the error text.
    return {nullptr,
        [item = WeakRef<TEntryItem>(entry), property](Variant &result, TObject *instance,
            Variant *args,
            int high) { declAccessor(item, property)->GetValue(result, instance, args, high); }};
}

// A constant or value item is read directly and a function is called; anything else gives an
// unassigned callback, which CompileProperty turns into an error.
TNativeCallback declReader(TCompItem *member, const QString &property)
{
    if (auto *value = AsClassOrNil<TConstItem>(member)) {
        return {nullptr,
            [item = WeakRef<TConstItem>(value), property](Variant &result, TObject *instance,
                Variant *, int) { declAccessor(item, property)->GetValue(result, instance); }};
    }
    auto *entry = AsClassOrNil<TEntryItem>(member);
    if (entry && AsClassOrNil<TFunctionCls>(entry->EntryCls()))
        return declCaller(entry, property);
    return {};
}

// Asks for a TValueItem where declReader accepts a TConstItem, so an item that is only the latter
// can serve "read" but not "write". A routine must be a procedure here, as its result would have
// no use.
TNativeCallback declWriter(TCompItem *member, const QString &property)
{
    if (auto *value = AsClassOrNil<TValueItem>(member)) {
        return {nullptr,
            [item = WeakRef<TValueItem>(value), property](Variant &, TObject *instance,
                Variant *args, int) { declAccessor(item, property)->SetValue(instance, args[0]); }};
    }
    auto *entry = AsClassOrNil<TEntryItem>(member);
    if (entry && AsClassOrNil<TProcedureCls>(entry->EntryCls()))
        return declCaller(entry, property);
    return {};
}

bool isDeclDirective(std::int32_t code)
{
    return code == kwVirtual || code == kwOverride || code == kwDynamic || code == kwAbstract
        || code == kwStdcall;
}

} // namespace

// Statements belong to a level further down the chain, which must override this before a module or
// routine body can be compiled to its end.
void TDeclCompiler::CompileBlock(TCodeItem *)
{
    RaiseAbstractError();
}

void TDeclCompiler::CompileModule(TEntryItem *entry)
{
    TCodeItem *code = TCodeItem::Create(entry);
    compileHeading(entry);
    CompileDeclarations(code);
    CompileBlock(code);
    // Takes the token after the block without checking which it is; the text beyond it is not
    // read.
    ConsumeToken();
    checkLinks(code);
}

void TDeclCompiler::compileHeading(TEntryItem *entry)
{
    const std::int32_t next = NextCode();
    if (next != kwProgram && next != kwUnit)
        return;
    ConsumeToken();
    TEntryCls *routine = entry->EntryCls();
    if (next == kwProgram && !AsClassOrNil<TProgramCls>(routine))
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kProgramRequired));
    if (next == kwUnit && !AsClassOrNil<TUnitCls>(routine))
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kUnitRequired));
    if (ConsumeToken().Code != tkIdent)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kProgramNameExpected));
    // Filed again under the new name without the component layer's checks; a name its master
    // already files leaves the entry unfiled rather than failing.
    const QString name = TokenName();
    TComp *master = entry->Master();
    // Unfiling needs the old name, so it comes before the new one is given. An entry without a
    // master is filed in its owner if that is a component, and otherwise just renamed.
    if (master)
        master->RemoveItem(entry->Name(), entry);
    else
        master = AsClassOrNil<TComp>(entry->Owner());
    if (master)
        master->DeclareItem(name, entry);
    else
        entry->ChangeName(name);
    ExpectDelimiter();
}

void TDeclCompiler::checkLinks(const TCodeItem *code)
{
    if (!code->LinkCheck())
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kLinkError));
}

// Sections may come in any order and be repeated. "begin" and "end" are only peeked at, so
// CompileBlock finds them as its next token; "end" is accepted for a body that has declarations
// but no "begin".
void TDeclCompiler::CompileDeclarations(TCodeItem *code)
{
    for (;;) {
        switch (NextCode()) {
        case kwLabel:
            ConsumeToken();
            compileLabels(code);
            break;
        case kwVar:
            ConsumeToken();
            CompileItemSection(code->GetVars(), TVarItem::classInfo(),
                [code](const QString &name) { return code->DeclareVar(name); });
            break;
        case kwType: {
            const TEntryItem *entry = code->EntryItem();
            TEntryCls *routine = entry ? entry->EntryCls() : nullptr;
            ConsumeToken();
            if (!AsClassOrNil<TProgramCls>(routine) && !AsClassOrNil<TUnitCls>(routine))
                RaiseCompilerError(QString::fromUtf16(scriptmsg::kTypesOutsideModule));
            while (NextCode() == tkIdent)
                CompileTypeDecl();
            break;
        }
        case kwUses:
            ConsumeToken();
            compileUses();
            break;
        case kwInterface:
        case kwImplementation:
            ConsumeToken();
            break;
        case kwProcedure:
        case kwFunction: {
            // Read at once, because ExpectIdent replaces the current token with the routine's
            // name.
            const bool function = ConsumeToken().Code == kwFunction;
            ExpectIdent();
            CompileRoutine(function ? TRoutineKind::Function : TRoutineKind::Procedure);
            break;
        }
        case kwBegin:
        case kwEnd:
            return;
        default:
            ConsumeToken(); // reported at its line
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kDeclarationBlockError));
        }
    }
}

void TDeclCompiler::compileLabels(TCodeItem *code)
{
    for (;;) {
        if (ConsumeToken().Code != tkIdent)
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kLabelNameExpected));
        const QString name = TokenName();
        // Labels of earlier sections count too, so "label a; label a;" fails just like "label a,
        // a;".
        if (code->FindLabel(name))
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kLabelDefinedTwice).arg(QuotedName(name)));
        code->AddLabel(name);
        const std::int32_t after = ConsumeToken().Code;
        if (after == ';')
            return;
        if (after != ',')
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kCommaOrDelimiterExpected));
    }
}

// The names have no effect; the token after the last one (normally ";") is not examined.
void TDeclCompiler::compileUses()
{
    do {
        ExpectIdent();
    } while (ConsumeToken().Code == ',');
}

void TDeclCompiler::CompileItemSection(
    TComp *container, const ClassInfo *itemClass, const TItemMaker &make)
{
    // A keyword ends the section and stays unread: "a, b: Integer; c: String; begin" gives two
    // groups and stops at "begin".
    for (TToken next; PeekToken(next), !next.isKeyword();) {
        CompileItemGroup(container, itemClass, make);
        ExpectDelimiter();
    }
}

// The type follows the names, so the items of "a, b: Integer" are made first and both get the type
// afterwards. A name is a duplicate only when the container itself holds an item of the same kind:
// inherited items are not looked at, and a clash with another kind passes this check.
void TDeclCompiler::CompileItemGroup(
    TComp *container, const ClassInfo *itemClass, const TItemMaker &make)
{
    std::vector<TCompItem *> group;
    for (;;) {
        ExpectIdent();
        const QString name = TokenName();
        TCompItem *existing = nullptr;
        if (container->FindOwnItem(name, existing) && existing->InheritsFrom(itemClass))
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kItemDefinedTwice).arg(QuotedName(name)));
        group.push_back(make(name));
        const std::int32_t after = ConsumeToken().Code;
        if (after == ':')
            break;
        if (after != ',')
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kItemBlockError));
    }
    // Types are recorded by name: an unknown one becomes a placeholder class.
    const QString type = ConsumeToken().Text.toString();
    for (TCompItem *item : group)
        item->SetClsName(type);
}

void TDeclCompiler::CompileTypeDecl()
{
    const QString name = ConsumeToken().Text.toString();
    if (ConsumeToken().Code != '=')
        RaiseCompilerError(
            QString::fromUtf16(scriptmsg::kTypeDeclarationError).arg(QuotedName(name)));
    if (ConsumeToken().Code != kwClass)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kOnlyClassDeclarations));
    CompileClassBody(name);
}

TInstanceCls *TDeclCompiler::CompileClassBody(const QString &name)
{
    QString parentName = u"TObject"_s;
    if (NextCode() == '(') {
        ConsumeToken();
        if (ConsumeToken().Code != tkIdent)
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kParentNameExpected));
        parentName = TokenName();
        ExpectCloseBracket();
    }
    // A class already known under this name is filled further, so "TFoo = class;" can be completed
    // by a later declaration. The parent name counts only when the class is made here.
    auto *cls = AsClassOrNil<TInstanceCls>(FindClsByName(name));
    if (!cls) {
        // A parent no class bears leaves the class under the root class, so that it is freed
        // with the model like every other class.
        TCls *parent = FindClsByName(parentName, RootCls());
        cls = TInstanceCls::Create(parent);
        cls->DeclareName(name);
    }
    for (;;) {
        switch (NextCode()) {
        case ';':
            // Closes the declaration without an "end", as in "TFoo = class;" or "TFoo =
            // class(TBar);".
            ConsumeToken();
            return cls;
        case kwEnd:
            ConsumeToken();
            ExpectDelimiter();
            return cls;
        case kwPrivate:
        case kwPublic:
        case kwProtected:
        case kwPublished:
            // Visibility words are passed over: members are filed alike under whichever one they
            // stand.
            ConsumeToken();
            break;
        case tkIdent:
        case kwProcedure:
        case kwFunction:
        case kwProperty:
            CompileMembers(cls);
            break;
        default:
            ConsumeToken();
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kClassNotClosed).arg(QuotedName(name)));
        }
    }
}

void TDeclCompiler::CompileMembers(TCls *cls)
{
    for (;;) {
        switch (NextCode()) {
        case tkIdent:
            CompileItemSection(cls, TFieldItem::classInfo(), [cls](const QString &name) {
                TFieldItem *field = TFieldItem::Create(cls);
                // The index is the field's place among the class's components, the newest being
                // last: with three components after Create it is 2. Nothing else may be created in
                // the class between these two steps, or the index would point at the wrong one.
                field->SetIndex(cls->ComponentCount() - 1);
                cls->DeclareItem(name, field);
                return field;
            });
            break;
        case kwProcedure:
        case kwFunction: {
            const bool function = ConsumeToken().Code == kwFunction;
            ExpectIdent();
            CompileRoutineHeading(FindOrCreateEntry(cls),
                function ? TRoutineKind::Function : TRoutineKind::Procedure);
            break;
        }
        case kwProperty:
            ConsumeToken();
            CompileProperty(cls);
            break;
        default:
            return;
        }
    }
}

void TDeclCompiler::CompileProperty(TCls *cls)
{
    ExpectIdent();
    const QString name = TokenName();
    TCompItem *existing = nullptr;
    if (cls->FindItem(name, existing)) {
        // Only a property owned by another class may be named again, as in "property Caption;". A
        // name this class already uses, or an inherited item that is no property, goes on to the
        // error below.
        if (AsClassOrNil<TPropItem>(existing) && existing->Owner() != cls) {
            ExpectDelimiter(); // an inherited property taken over as it is
            return;
        }
        RaiseCompilerError(
            QString::fromUtf16(scriptmsg::kPropertyDefinedTwice).arg(QuotedName(name)));
    }
    TPropItem *prop = TPropItem::Create(cls);
    cls->DeclareItem(name, prop);
    ExpectColon();
    ExpectIdent();
    prop->SetClsName(TokenName());
    if (NextCode() == kwRead) {
        ConsumeToken();
        ExpectIdent();
        // The search also reaches inherited members, but a member of this class must stand above
        // the property. In "read FSize write SetSize" the field is read directly and the procedure
        // is called with the new value.
        TCompItem *member = cls->FindItem(TokenName());
        const TNativeCallback reader = declReader(member, name);
        if (!reader.isAssigned())
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kPropertyReaderNotFound).arg(QuotedName(name)));
        prop->SetGetter(reader);
    }
    if (NextCode() == kwWrite) {
        ConsumeToken();
        ExpectIdent();
        TCompItem *member = cls->FindItem(TokenName());
        // A missing member and one that cannot be written through get different messages; for
        // "read" one message covers both.
        if (!member)
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kPropertyWriterNotFound).arg(QuotedName(name)));
        const TNativeCallback writer = declWriter(member, name);
        if (!writer.isAssigned())
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kPropertySetterNotFound).arg(QuotedName(name)));
        prop->SetSetter(writer);
    }
    ExpectDelimiter();
}

void TDeclCompiler::CompileRoutine(TRoutineKind kind)
{
    // Must live for the whole call, because a routine's own declarations can hold routines and
    // lead back here.
    const TNestingLevel level(*this);
    TCls *cls = nullptr;
    // The dot is only peeked at, so for "TFoo.Bar" TokenName still answers "TFoo" here. Once the
    // dot and the next name are consumed it answers "Bar", which is the name FindOrCreateEntry
    // uses.
    if (NextCode() == '.') {
        cls = FindClsByName(TokenName());
        if (!cls)
            cls = FindClsByName(u"T"_s);
        ConsumeToken();
        ExpectIdent();
    } else {
        cls = FindClsByName(QString());
    }
    if (!cls)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kClassNotFound));
    TEntryItem *entry = FindOrCreateEntry(cls);
    CompileRoutineHeading(entry, kind);
    CompileRoutineBody(entry);
}

// Works on the current token's name. An entry whose routine is not assigned yet is handed out
// again, which is how a class heading or a "forward" declaration meets its body; once assigned, or
// if the name belongs to another kind of item, it is an error. Inherited items are not looked at,
// so a method that overrides one gets an entry of its own.
TEntryItem *TDeclCompiler::FindOrCreateEntry(TCls *cls)
{
    const QString name = TokenName();
    TCompItem *existing = nullptr;
    if (!cls->FindOwnItem(name, existing)) {
        TEntryItem *entry = TEntryItem::Create(cls);
        cls->DeclareItem(name, entry);
        return entry;
    }
    auto *entry = AsClassOrNil<TEntryItem>(existing);
    if (entry && !entry->Routine().isAssigned())
        return entry;
    RaiseCompilerError(QString::fromUtf16(scriptmsg::kMethodDefinedTwice).arg(QuotedName(name)));
}

// Every heading makes a new signature class. Its parent is the entry's earlier signature, or the
// general function or procedure class for a first heading, so a procedure in the class cannot
// become a function at its body. Parameters repeated in the second heading do not clash, since the
// duplicate check sees just the new class's own items.
void TDeclCompiler::CompileRoutineHeading(TEntryItem *entry, TRoutineKind kind)
{
    const ClassInfo *kindClass = declKindClass(kind);
    TCls *parent = entry->EntryCls();
    if (!parent)
        parent = FindClsByName(kindClass->name());
    else if (!parent->InheritsFrom(kindClass))
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kBadEntry).arg(QuotedName(entry->Name())));
    auto *routine = static_cast<TEntryCls *>(kindClass->create(entry));
    routine->SetClsParent(parent);
    entry->SetCls(routine);
    // Filed in the entry's owner under a name of its own, so that a later heading of the same
    // routine makes another class.
    const QString routineName
        = entry->Name() + u'_' + QString::number(reinterpret_cast<quintptr>(routine));
    if (auto *owner = AsClassOrNil<TComp>(entry->Owner()))
        owner->AddItem(routineName, routine);
    routine->DeclareName(routineName);
    if (NextCode() == '(')
        CompileParamList(routine);
    if (kind == TRoutineKind::Function) {
        ExpectColon();
        ExpectIdent();
        static_cast<TFunctionCls *>(routine)->SetResultClsName(TokenName());
    }
    ExpectDelimiter();
    // One directive and its delimiter are read; nothing about it is recorded in the entry.
    if (isDeclDirective(NextCode())) {
        ConsumeToken();
        ExpectDelimiter();
    }
}

// Expects "(" as the next token and reads up to and including ")". In "(var a, b: Integer; const
// c: String)" a and b get pfVar, while c gets no flag, the same as a parameter without "const". An
// empty "()" is accepted.
void TDeclCompiler::CompileParamList(TEntryCls *routine)
{
    ConsumeToken();
    while (NextCode() != ')') {
        TParamFlags flags;
        switch (NextCode()) {
        case tkIdent:
            break;
        case kwVar:
            ConsumeToken();
            flags = {pfVar};
            break;
        case kwConst:
            ConsumeToken();
            break;
        default:
            ConsumeToken();
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kMethodParamsError));
        }
        CompileItemGroup(routine, TParamItem::classInfo(),
            [routine, flags](const QString &name) { return routine->AddParam(name, flags); });
        if (NextCode() != ')')
            ExpectDelimiter();
    }
    ConsumeToken();
}

void TDeclCompiler::CompileRoutineBody(TEntryItem *entry)
{
    // No code item is made, so the entry stays open for the later declaration that brings the
    // body.
    if (NextCode() == kwForward) {
        ConsumeToken();
        ExpectDelimiter();
        return;
    }
    TCodeItem *code = TCodeItem::Create(entry);
    try {
        CompileDeclarations(code);
        CompileBlock(code);
        // Comes before the link check, so a link error carries the line of this delimiter.
        ExpectDelimiter();
        checkLinks(code);
    } catch (...) {
        // A body that fails part way must not leave its half-compiled code item behind; the error
        // itself goes on to the caller.
        code->Free();
        throw;
    }
}

} // namespace kiv
