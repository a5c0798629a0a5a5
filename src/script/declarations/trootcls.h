#pragma once

#include "env/iclsroot.h"
#include "env/nativecallback.h"
#include "platform/core/dispatchlike.h"
#include "script/declarations/tcls.h"
#include "script/hosting/tmethodnameholder.h"

#include <memory>
#include <vector>

namespace kiv {

class PropInfo;
class TClsDsp;
class TEntryItem;

// The root of the declaration model: global constants, routines and placeholder classes live
// here, and it is the script host the registration procedures reach through the root
// environment. Registered under the empty name.
class TRootCls : public TCls, public IClsRoot
{
    KIV_CLASS(TRootCls, TCls)

public:
    static void describe(ClassBuilder<TRootCls> &c);

    // Answers the late-bound view (created on the first query) besides the class's interfaces.
    HRESULT QueryInterface(const InterfaceId &id, void **object) override;

    ICls *ClassDescOf(const ClassInfo *nativeClass) override;
    // An existing constant of the name is answered unchanged; another item of the name makes it
    // nil. The name ("Name[:Class]") is taken as it is, without the identifier check.
    ICompItem *AddConstTo(TComponent *owner, const QString &name, const Variant &value) override;
    ICompItem *AddConst(const QString &name, const Variant &value) override;
    IEntryItem *AddProc(const QString &name, TClsProc proc, TParamModes modes) override;
    IEntryItem *AddFunc(const QString &name, TClsProc proc, TParamModes modes) override;
    ICompItem *AddProp(const QString &name, TClsProc getter, TClsProc setter) override;
    ICompItem *AddIndexedProp(
        const QString &name, int indexCount, TClsProc getter, TClsProc setter) override;
    IEntryItem *AddObjProc(
        const QString &name, const TClsObjProc &proc, TParamModes modes) override;
    IEntryItem *AddObjFunc(
        const QString &name, const TClsObjProc &proc, TParamModes modes) override;
    ICompItem *AddObjProp(
        const QString &name, const TClsObjProc &getter, const TClsObjProc &setter) override;
    ICompItem *AddObjIndexedProp(const QString &name, int indexCount, const TClsObjProc &getter,
        const TClsObjProc &setter) override;
    ICls *FindClassDesc(const QString &name) override;
    ICls *DeclareClass(IInterface *context, const QString &name) override;
    std::shared_ptr<IDispatchLike> DispatchOf(TObject *object) override;
    void ReservedOperation1(TObject *) override { }
    void ReservedOperation2(TObject *) override { }
    IEntryItem *AddProcEntry(const TClsProcEntry &entry) override;
    IEntryItem *AddObjProcEntry(const TClsObjProcEntry &entry) override;
    void RegisterEventPackage(const ClassInfo *packageClass) override;
    const ClassInfo *NativeClassOf(const QString &name) override;
    // Into a temporary entry "Program" of the program signature class, owned here and freed
    // afterwards; any exception becomes the answer's text.
    QString CompileProgram(TStream *source) override;
    // The same, telling a compile error's line and its text without the line prefix apart.
    struct CompileFault
    {
        QString Message; // empty on success
        int Line = 0; // 0: no compile error, or one without a place
        QString Text;
    };
    CompileFault CompileProgramFault(TStream *source);
    // Component preparation and event binding (script/hosting/componentpreparation.cpp).
    const void *AddMethodName(TComponent *readingRoot, const QString &name) override;
    QString PrepareComponent(TStrings *codeLines, TComponent *component, bool bindEvents,
        const QString &codeName) override;
    // The same, answering the compile error as CompileProgramFault does: where it is comes from
    // the compiler, never from the message's text.
    CompileFault PrepareComponentFault(
        TStrings *codeLines, TComponent *component, bool bindEvents, const QString &codeName);
    void DeclareComponentFields(TComponent *component) override;
    // The handler names read and not yet bound, in recording order.
    const std::vector<std::unique_ptr<TMethodNameHolder>> &PendingMethodNames() const
    {
        return m_pendingMethodNames;
    }

    // Formulas: one statement compiled into an entry of the signature "TGetValueNotify"
    // ("Instance", var "Result"), filed with the owner class as its master: the root class for
    // no context, the class itself, else the object's site class, else the script class of its
    // native class. Compile errors are raised (ECompilerError) and leave no entry behind.
    static TCls *FormulaOwner(TObject *context);
    TEntryItem *CompileFormula(TObject *context, const QString &text);
    // Runs the formula with no instance; the answer is what it left in "Result". The context
    // only chooses where names are looked up. The compiled entry is freed afterwards.
    void RunFormula(Variant &result, TObject *context, const QString &text);
    // "Result := " + text + ";" in the root context; when that raises, once more with every ","
    // turned into "." and then every ";" into "," (so a decimal comma and ";" between arguments
    // are accepted). The second failure goes to the caller.
    void CalcFormula(Variant &result, const QString &text);

protected:
    explicit TRootCls(TComponent *owner);
    ~TRootCls() override;

private:
    TCls *memberOwner(const QString &className) const;
    ICompItem *addProp(
        const QString &name, const TNativeCallback &getter, const TNativeCallback &setter);
    ICompItem *addIndexedProp(const QString &name, int indexCount, const TNativeCallback &getter,
        const TNativeCallback &setter);

    void bindEvents(TComponent *component, TCls *site, TComponent *prepared);
    void bindEvent(TComponent *component, const PropInfo *prop, TMethodNameHolder *holder,
        TCls *site, TComponent *prepared);
    TMethodNameHolder *pendingHolder(const void *code) const;
    void dropHolder(TMethodNameHolder *holder);

    std::shared_ptr<TClsDsp> m_dispatch;
    std::vector<std::unique_ptr<TMethodNameHolder>> m_pendingMethodNames;
};

// The root class of the running model; nil outside InitDeclarationModel .. the end of the root
// environment.
TRootCls *RootCls();

// Start-up of the declaration model, once the root environment exists: creates the root class
// and installs it as the script host, declares the base types ("String", "Integer", "Pointer",
// "Float" with "Real", "Single", "Double", "Extended", "Comp", "Currency"), registers the model's
// own classes and the base signature classes, the unit and program signatures, the built-in
// functions, and the program parameters. Does nothing when a root class exists. The compiler is
// not part of it: the start-up installs it (SetCompilerClass) above the model.
void InitDeclarationModel();
// Forgets the registered event adapters and frees a root class the environment does not hold.
void DoneDeclarationModel();

// The unit and program signature classes made at start-up.
TCls *UnitSignatureCls();
TCls *ProgramSignatureCls();
// The signature every formula's entry has: "TGetValueNotify" ("Instance", var "Result"), made
// from TValueItem's event at start-up.
TCls *FormulaSignatureCls();

} // namespace kiv
