#pragma once

#include "script/code/tcodewriter.h"
#include "script/declarations/tcomp.h"

#include <QString>

#include <map>

namespace kiv {

class TCls;
class TConstItem;
class TEntryItem;
class TLinkedCode;
class TParamItem;
class TStackFrame;
class TVarItem;

// A compiled routine or main block: the code writer that also owns the routine's variables
// container and label names, and the call handler of the routine entry that owns it.
//
// A call builds the frames, innermost first: the stack frame (Item: the Self object) -> the
// variables frame (Item: Vars, VarCount values, Unassigned) -> the parameters frame over the
// caller's values, not copied (Item: the entry's routine class). It runs the code, copies
// "Result" out and frees the frames, also when the code raises. An exception of the platform's
// family leaving the code gets a line: the routine's name, ".", the instruction's index, ":" and
// the instruction's class name, one line per level of nested calls, innermost first.
class TCodeItem : public TCodeWriter
{
    KIV_CLASS(TCodeItem, TCodeWriter)

public:
    static void describe(ClassBuilder<TCodeItem> &c);

    // The routine entry that owns the code item (nil when its owner is something else).
    TEntryItem *EntryItem() const { return m_entry; }
    // The variables container: the items its first use adds, then the declared variables; each
    // item's slot in the variables frame is its position among the container's items.
    TComp *Vars() const { return m_vars; }
    // The number of items in Vars; -1 without a container.
    int VarCount() const { return m_vars ? m_vars->ComponentCount() : -1; }
    TVarItem *ResultItem() const { return m_result; }
    // A formula's "Result": the var parameter of the formula signature its entry shares with
    // every formula (Result stands for what the formula answers, as a function's Result
    // variable does). Nil for any other code.
    TParamItem *FormulaResult() const;
    TConstItem *SelfItem() const { return m_self; }

    // On first use with an entry: files Vars in the entry's routine class under "Vars" (so that
    // the class encloses it), adds the constant "Self" of the entry's class when the entry is
    // filed in a class, and the variable "Result" of the result class for a function.
    TComp *GetVars();
    // A local variable after those GetVars adds, in the next slot.
    TVarItem *DeclareVar(const QString &name, TCls *cls = nullptr);
    // Declared labels by name, ignoring case.
    TLabelItem *FindLabel(const QString &name) const;
    TLabelItem *AddLabel(const QString &name);

    // The entry's call handler (see above). Calls nested deeper than MaxCallDepth raise instead
    // of exhausting the machine stack.
    void Run(Variant &result, TObject *self, Variant *args, int high);
    int Execute(TStackFrame &frame);
    // The interpreter loop over the list on the frame chain that starts at the stack frame.
    // Answers 0: every instruction of the set goes on to the next one or jumps, so a list always
    // runs to its end (or raises).
    int RunCode(TICode &code, TStackFrame &frame);

    static constexpr int MaxCallDepth = 1000;

    // The code item whose Run the entry calls, when that is all a call of the entry does.
    static TCodeItem *BodyOf(const TEntryItem *entry);
    // The code prepared for a call of the entry passing `passed` values (the interpreter's own
    // form).
    TLinkedCode *Prepared(int passed);

protected:
    explicit TCodeItem(TComponent *owner);
    void Init() override;
    void runDestruction() override;

private:
    void runInFrames(Variant &result, TObject *self, Variant *args, int high);

    TEntryItem *m_entry = nullptr;
    TComp *m_vars = nullptr;
    bool m_varsMade = false;
    TVarItem *m_result = nullptr;
    TConstItem *m_self = nullptr;
    std::map<QString, TLabelItem *> m_labelNames;
};

} // namespace kiv
