/*
 * Builds and serves the script declaration model around one root class. InitDeclarationModel
 * creates the root, offers it to the environment as host and fills it with base types, native
 * classes, signatures and built-in functions. The Add methods then hang constants, routines and
 * properties on the root or on a class named in the member name. Source text is compiled into
 * entry items, which the program check and the run-once formula calls free again. The links to the
 * running model sit in one ModelState, which owns the root only when the environment already had a
 * host.
 */
#include "script/declarations/trootcls.h"

#include "env/scriptregistration.h"
#include "env/scriptstartup.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/supports.h"
#include "platform/core/streamstring.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/tclscompiler.h"
#include "script/declarations/scriptclasses.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/tclsdsp.h"
#include "script/declarations/tclsintf.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tprocedurecls.h"
#include "script/declarations/tprogramcls.h"
#include "script/declarations/tpropitem.h"
#include "script/declarations/treservedconstitem.h"
#include "script/declarations/tunitcls.h"
#include "script/declarations/tvalueitem.h"
#include "script/operations/scriptoperations.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// The running model: the root class (held by the environment once installed, else by `unhosted`)
// and the signature classes of units and programs.
struct ModelState
{
    WeakRef<TRootCls> root;
    OwnedPtr<TRootCls> unhosted;
    WeakRef<TCls> unitSignature;
    WeakRef<TCls> programSignature;
};

ModelState &modelState()
{
    // A function-local static is built on first use, so callers do not depend on the order in
    // which global objects are initialised.
    static ModelState state;
    return state;
}

TNativeCallback plain(TClsProc proc)
{
    // A TNativeCallback carries either a plain routine or a bound one; the other half stays empty.
    return {proc, {}};
}

TNativeCallback bound(const TClsObjProc &proc)
{
    return {nullptr, proc};
}

void createComponent(Variant &result, TObject *, Variant *args, int)
{
    // args[0] is read without looking at the last parameter, relying on the one-value mode list
    // with which registerBuiltIns declares each routine.
    const QString name = args[0].toString();
    TCls *cls = FindClsByName(name);
    if (!cls)
        RaiseArgsError({"CreateComponent", name, "not found"});
    const ClassInfo *nativeClass = cls->NativeClass();
    if (!nativeClass)
        RaiseArgsError({"CreateComponent", name, "is not class"});
    if (!nativeClass->canCreateComponent())
        RaiseArgsError({"CreateComponent", name, "is not component class"});
    // The component is created without an owner, so no owner will free it; that is left to whoever
    // receives the result.
    result = ObjectToVariant(nativeClass->create(nullptr));
}

// The formula routines need the compiler, which the model's start-up installs.
TRootCls *formulaHost(const Variant &text)
{
    TRootCls *root = RootCls();
    if (!CompilerClass() || !root)
        RaiseArgsError({"Formula", text.toString(), "no compiler installed"});
    return root;
}

void compileFormulaBuiltIn(Variant &result, TObject *instance, Variant *args, int)
{
    // The entry is not freed here: it goes to the script wrapped in an interface, unlike the
    // entries of RunFormula and CalcFormula, which live for one run.
    TEntryItem *entry = formulaHost(args[0])->CompileFormula(instance, args[0].toString());
    result = Variant::fromInterface(std::make_shared<TClsIntf>(entry));
}

void runFormulaBuiltIn(Variant &result, TObject *instance, Variant *args, int)
{
    formulaHost(args[0])->RunFormula(result, instance, args[0].toString());
}

void calcFormulaBuiltIn(Variant &result, TObject *, Variant *args, int)
{
    // The calling instance is dropped, so names in the formula are not looked up in the class of
    // the calling object.
    formulaHost(args[0])->CalcFormula(result, args[0].toString());
}

struct BuiltIn
{
    const char *name;
    const char *caption;
    TClsProc routine;
};

const BuiltIn kBuiltIns[] = {
    {"CompileFormula", "Компилирует формулу, заданную строкой", compileFormulaBuiltIn},
    {"RunFormula", "Выполняет формулу, заданную строкой", runFormulaBuiltIn},
    {"CalcFormula", "Вычиляет формулу, заданную строкой", calcFormulaBuiltIn},
    {"CreateComponent", "Создает компоненту указанного класса", createComponent},
};

TCls *createNamedSignature(const ClassInfo *kind, const QString &name)
{
    // The owner is looked up by name, so registerModelClasses has to run before a signature is
    // made.
    auto *cls = static_cast<TCls *>(kind->create(FindClsByName(QStringLiteral("TEntryCls"))));
    cls->DeclareName(name);
    return cls;
}

void declareBaseTypes(TRootCls *root)
{
    for (const char *name : {"String", "Integer", "Pointer"})
        FindOrDeclareCls(QString::fromLatin1(name), root);
    // "Float" is passed as the owner of the six names below, which files them under it instead of
    // directly under the root.
    TCls *floatCls = FindOrDeclareCls(QStringLiteral("Float"), root);
    for (const char *name : {"Real", "Single", "Double", "Extended", "Comp", "Currency"})
        FindOrDeclareCls(QString::fromLatin1(name), floatCls);
}

void registerModelClasses()
{
    for (const ClassInfo *cls : {TCls::classInfo(), TEntryCls::classInfo(),
             TProcedureCls::classInfo(), TFunctionCls::classInfo(), TSafeProcedureCls::classInfo(),
             TSafeFunctionCls::classInfo(), TEntryItem::classInfo(), TUnitCls::classInfo(),
             TProgramCls::classInfo()})
        RegisterNativeClass(cls);
}

void registerBuiltIns(TRootCls *root)
{
    static constexpr std::uint8_t kOneValue[] = {0};
    for (const BuiltIn &builtIn : kBuiltIns) {
        // A routine that yields no entry merely goes without its caption, and the loop carries on.
        // Captions hold Cyrillic text and must be decoded as UTF-8, whereas the names are plain
        // ASCII.
        if (IEntryItem *entry
            = root->AddFunc(QString::fromLatin1(builtIn.name), builtIn.routine, kOneValue))
            entry->SetCaption(QString::fromUtf8(builtIn.caption));
    }
}

} // namespace

void TRootCls::describe(ClassBuilder<TRootCls> &c)
{
    c.implements<IClsRoot>();
}

TRootCls::TRootCls(TComponent *owner)
    : TCls(owner)
{
    registerName();
}

TRootCls::~TRootCls() = default;

HRESULT TRootCls::QueryInterface(const InterfaceId &id, void **object)
{
    // Interface ids are compared by address, so only the very object that iid() returns matches,
    // not a copy with an equal value.
    if (&id == &IDispatchLike::iid()) {
        // The member keeps the view alive: later queries get the same object, and the raw pointer
        // handed out stays valid at least as long as this class does.
        if (!m_dispatch)
            m_dispatch = TClsDsp::OfRoot(this);
        *object = static_cast<IDispatchLike *>(m_dispatch.get());
        return S_OK;
    }
    return inherited::QueryInterface(id, object);
}

ICls *TRootCls::ClassDescOf(const ClassInfo *nativeClass)
{
    return RegisterNativeClass(nativeClass);
}

ICompItem *TRootCls::AddConstTo(TComponent *owner, const QString &name, const Variant &value)
{
    CheckNil(owner);
    // "Rate:Float" gives the item "Rate" of class "Float"; both "Rate" and "Rate:" end up with the
    // class "Variant".
    const qsizetype colon = name.indexOf(u':');
    const QString itemName = colon < 0 ? name : name.left(colon);
    const QString className = colon < 0 ? QStringLiteral("Variant") : name.mid(colon + 1);
    // Lookup and naming both depend on the owner's kind: a TComp goes through FindOwnItem and
    // DeclareItem, any other component through FindComponent and ChangeName.
    auto *container = AsClassOrNil<TComp>(owner);
    TCompItem *existing = nullptr;
    const bool taken = container ? container->FindOwnItem(itemName, existing)
                                 : owner->FindComponent(itemName) != nullptr;
    if (taken)
        return AsClassOrNil<TConstItem>(existing);
    TReservedConstItem *item = TReservedConstItem::Create(owner);
    item->SetClsName(className.isEmpty() ? QStringLiteral("Variant") : className);
    if (container)
        container->DeclareItem(itemName, item);
    else
        item->ChangeName(itemName);
    item->SetValue(value);
    return item;
}

ICompItem *TRootCls::AddConst(const QString &name, const Variant &value)
{
    return AddConstTo(this, name, value);
}

IEntryItem *TRootCls::AddProc(const QString &name, TClsProc proc, TParamModes modes)
{
    return AddNativeEntry(name, TEntryKind::Procedure, plain(proc), modes);
}

IEntryItem *TRootCls::AddFunc(const QString &name, TClsProc proc, TParamModes modes)
{
    return AddNativeEntry(name, TEntryKind::Function, plain(proc), modes);
}

IEntryItem *TRootCls::AddObjProc(const QString &name, const TClsObjProc &proc, TParamModes modes)
{
    return AddNativeEntry(name, TEntryKind::Procedure, bound(proc), modes);
}

IEntryItem *TRootCls::AddObjFunc(const QString &name, const TClsObjProc &proc, TParamModes modes)
{
    return AddNativeEntry(name, TEntryKind::Function, bound(proc), modes);
}

TCls *TRootCls::memberOwner(const QString &className) const
{
    // Without a class part the member belongs to the root itself. The cast is needed because this
    // lookup is const while its callers add items to the owner.
    return className.isEmpty() ? const_cast<TRootCls *>(this) : FindClsByName(className);
}

ICompItem *TRootCls::addProp(
    const QString &name, const TNativeCallback &getter, const TNativeCallback &setter)
{
    // The split only picks the owner here; AddPropItem gets the whole name. An unknown class gives
    // nil instead of being declared on the way, so a class has to exist before its properties are
    // added.
    TCls *owner = memberOwner(SplitMemberName(name).ClassName);
    TPropItem *prop = owner ? owner->AddPropItem(name) : nullptr;
    if (prop) {
        prop->SetGetter(getter);
        prop->SetSetter(setter);
    }
    return prop;
}

ICompItem *TRootCls::AddProp(const QString &name, TClsProc getter, TClsProc setter)
{
    return addProp(name, plain(getter), plain(setter));
}

ICompItem *TRootCls::AddObjProp(
    const QString &name, const TClsObjProc &getter, const TClsObjProc &setter)
{
    return addProp(name, bound(getter), bound(setter));
}

ICompItem *TRootCls::addIndexedProp(const QString &name, int indexCount,
    const TNativeCallback &getter, const TNativeCallback &setter)
{
    const TMemberName member = SplitMemberName(name);
    TCls *owner = memberOwner(member.ClassName);
    // A taken name is refused: registering the same indexed property twice gives nil the second
    // time and leaves the first item as it was.
    if (!owner || owner->OwnItemExists(member.Name))
        return nullptr;
    TArrayPropItem *prop = SetUpOrFree(TArrayPropItem::Create(owner), [&member](TCompItem *item) {
        item->SetName(member.Name);
        item->SetClsName(member.ValueClass);
    });
    prop->SetDimCount(indexCount);
    prop->SetCallbacks(getter, setter);
    return prop;
}

ICompItem *TRootCls::AddIndexedProp(
    const QString &name, int indexCount, TClsProc getter, TClsProc setter)
{
    return addIndexedProp(name, indexCount, plain(getter), plain(setter));
}

ICompItem *TRootCls::AddObjIndexedProp(
    const QString &name, int indexCount, const TClsObjProc &getter, const TClsObjProc &setter)
{
    return addIndexedProp(name, indexCount, bound(getter), bound(setter));
}

ICls *TRootCls::FindClassDesc(const QString &name)
{
    return FindClsByName(name);
}

ICls *TRootCls::DeclareClass(IInterface *context, const QString &name)
{
    // The root stays the owner unless the context exposes a component reference that leads to a
    // TCls. A context of another kind is ignored, not refused.
    TCls *owner = this;
    if (auto *reference = Supports<IInterfaceComponentReference>(context)) {
        if (auto *cls = AsClassOrNil<TCls>(reference->GetComponent()))
            owner = cls;
    }
    return FindOrDeclareCls(name, owner);
}

std::shared_ptr<IDispatchLike> TRootCls::DispatchOf(TObject *object)
{
    if (!object)
        return nullptr;
    // The object's runtime class is passed through RegisterNativeClass first, since the view needs
    // a script class to go with the object.
    return TClsDsp::OfObject(object, RegisterNativeClass(object->ClassType()));
}

IEntryItem *TRootCls::AddProcEntry(const TClsProcEntry &)
{
    // Registration by entry record is refused with an exception; AddProc and AddFunc are the ways
    // to register a plain routine.
    throw Exception(QString::fromUtf16(scriptmsg::kNoProcEntry));
}

IEntryItem *TRootCls::AddObjProcEntry(const TClsObjProcEntry &)
{
    throw Exception(QString::fromUtf16(scriptmsg::kNoObjProcEntry));
}

void TRootCls::RegisterEventPackage(const ClassInfo *packageClass)
{
    RegisterEventAdapter(packageClass);
}

const ClassInfo *TRootCls::NativeClassOf(const QString &name)
{
    const TCls *cls = FindClsByName(name);
    // Nil covers two cases: no script class of that name, and a script class with no native class
    // behind it.
    return cls ? cls->NativeClass() : nullptr;
}

QString TRootCls::CompileProgram(TStream *source)
{
    return CompileProgramFault(source).Message;
}

TRootCls::CompileFault TRootCls::CompileProgramFault(TStream *source)
{
    CompileFault fault;
    // Declared outside the try block so that the cleanup at the end sees it whichever step raised;
    // null means no entry was created.
    TEntryItem *entry = nullptr;
    try {
        const TClsCompilerClass compilerClass = CompilerClass();
        if (!compilerClass)
            RaiseArgsError({"CompileProgram", "no compiler installed"});
        entry = TEntryItem::Create(this);
        entry->SetCls(ProgramSignatureCls());
        DeclareItem(u"Program"_s, entry);
        // Rewinding makes the whole source compile, wherever the caller left the stream's
        // position.
        CheckNil(source)->SetPosition(0);
        compilerClass(source)->CompileModule(entry);
    } catch (const ECompilerError &e) {
        fault.Message = e.message();
        // An error without a fault text is reported through Message alone, and Line stays 0.
        if (!e.fault().isEmpty()) {
            fault.Line = e.line();
            fault.Text = e.fault();
        }
    } catch (const Exception &e) {
        fault.Message = e.message();
    } catch (const std::exception &e) {
        fault.Message = QString::fromUtf8(e.what());
    }
    // Reached after success and failure alike. A leftover entry would still be declared as
    // "Program" in this class when the next compilation starts.
    if (entry)
        entry->Free();
    return fault;
}

TCls *TRootCls::FormulaOwner(TObject *context)
{
    if (!context)
        return RootCls();
    // This test has to precede the ones below: taken as an ordinary object, a script class would
    // lead to the class describing TCls or its descendant, not to itself.
    if (auto *cls = AsClassOrNil<TCls>(context))
        return cls;
    if (TCls *site = FindClsByName(SiteClassName(context)))
        return site;
    return RegisterNativeClass(context->ClassType());
}

TEntryItem *TRootCls::CompileFormula(TObject *context, const QString &text)
{
    const TClsCompilerClass compilerClass = CompilerClass();
    if (!compilerClass)
        RaiseArgsError({"Formula", text, "no compiler installed"});
    TCls *owner = CheckNil(FormulaOwner(context));
    TEntryItem *entry = TEntryItem::Create(owner);
    try {
        // The entry is given no name here, unlike the "Program" entry, so several compiled
        // formulas can stand side by side under one owner.
        owner->AttachItem(entry);
        // The signature supplies "Instance" and "Result", so it must be in place before text that
        // may use them is compiled.
        entry->SetCls(FormulaSignatureCls());
        TStringStream stream(text);
        stream.SetPosition(0);
        compilerClass(&stream)->CompileSingleStatement(entry);
    } catch (...) {
        // The owner class holds the entry, so without this a formula that failed to compile would
        // stay there. The error itself goes on to the caller unchanged.
        entry->Free();
        throw;
    }
    return entry;
}

namespace {

// Runs a compiled formula once and frees it.
void runFormulaEntry(Variant &result, TEntryItem *entry)
{
    // Instance (nil) and Result.
    Variant args[2] = {ObjectToVariant(nullptr), Variant()};
    try {
        // The answer arrives in args[1], the slot of the var parameter "Result"; what the call
        // itself returns is not used.
        Variant ignored;
        entry->Call(ignored, nullptr, args, 1);
    } catch (...) {
        entry->Free();
        throw;
    }
    entry->Free();
    result = std::move(args[1]);
}

} // namespace

void TRootCls::RunFormula(Variant &result, TObject *context, const QString &text)
{
    // A compile error leaves before runFormulaEntry is entered, and CompileFormula has already
    // freed its entry by then.
    runFormulaEntry(result, CompileFormula(context, text));
}

// The second try reads decimal commas and ";" between arguments. Only a formula that did not
// compile gets it: one that failed while running has done its work once, and its own error says
// what went wrong.
void TRootCls::CalcFormula(Variant &result, const QString &text)
{
    QString retry = text;
    // The order matters: "Max(1,5;2,5)" first becomes "Max(1.5;2.5)" and then "Max(1.5,2.5)". The
    // other way round, the commas made from semicolons would be turned into points as well.
    retry.replace(u',', u'.').replace(u';', u',');
    TEntryItem *entry = nullptr;
    try {
        entry = CompileFormula(nullptr, u"Result := "_s + text + u';');
    } catch (const ECompilerError &) {
        // A text with neither comma nor semicolon is unchanged by the replacement, so compiling it
        // again would only repeat the error. Otherwise the entry stays null, which is what starts
        // the second try below.
        if (retry == text)
            throw;
    }
    if (!entry)
        entry = CompileFormula(nullptr, u"Result := "_s + retry + u';');
    runFormulaEntry(result, entry);
}

TRootCls *RootCls()
{
    return modelState().root.get();
}

TCls *UnitSignatureCls()
{
    return modelState().unitSignature.get();
}

TCls *ProgramSignatureCls()
{
    return modelState().programSignature.get();
}

TCls *FormulaSignatureCls()
{
    // Looked up by name on each call instead of being kept in ModelState like the other two
    // signatures.
    return FindClsByName(QStringLiteral("TGetValueNotify"));
}

void InitDeclarationModel()
{
    ModelState &state = modelState();
    if (state.root)
        return;
    TRootEnv *env = CheckNil(RootEnv());
    TRootCls *root = TRootCls::Create(nullptr);
    state.root = root;
    // A host that is already installed keeps its place; the new root is then owned by the state
    // and serves as RootCls() without becoming the environment's host.
    if (env->Host()) {
        state.unhosted.reset(root);
    } else {
        // The deleter ends the root through Free(), as its destructor is protected and the default
        // deleter could not call it.
        env->SetHost(std::shared_ptr<IClsRoot>(root, [root](IClsRoot *) { root->Free(); }));
    }
    declareBaseTypes(root);
    registerModelClasses();
    state.unitSignature = createNamedSignature(TUnitCls::classInfo(), QStringLiteral("TUnitCls"));
    state.programSignature
        = createNamedSignature(TProgramCls::classInfo(), QStringLiteral("TProgramCls"));
    registerBuiltIns(root);
    // This registration brings in the signature "TGetValueNotify", without which
    // FormulaSignatureCls would have nothing to find.
    RegisterNativeClass(TValueItem::classInfo());
    RegisterScriptOperations();
    // The program parameters are installed only when this root is the script host; an unhosted
    // root goes without them.
    if (env->Host() == root)
        InstallProgramParams();
}

void DoneDeclarationModel()
{
    // The parameters publish their constants into this model only: a later start-up must not
    // find the hook pointing at a host that is gone.
    setParamConstHook({});
    ClearEventAdapters();
    ModelState &state = modelState();
    // An unhosted root is destroyed before the remaining links are cleared. A hosted one lives on
    // with the environment, and only the references to it are dropped here.
    state.unhosted.reset();
    state = {};
}

} // namespace kiv
