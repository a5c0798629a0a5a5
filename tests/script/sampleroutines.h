#pragma once

#include "script/code/tcodeitem.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"

#include <QString>

#include <initializer_list>

// Script routines written through the code writer as the compiler writes them, for the tests and
// the interpreter's benchmark.
namespace kiv::scriptsamples {

// A parameter of a routine: its name and whether it is passed by reference.
struct ParamSpec
{
    QString name;
    TParamFlags flags = {};
};

// A routine filed in the class under the name, with its own signature class and a code item
// whose variables container is made.
template<class Signature>
TEntryItem *NewRoutine(TCls *owner, const QString &name, std::initializer_list<ParamSpec> params)
{
    auto *signature = Signature::Create(owner);
    for (const ParamSpec &p : params)
        signature->AddParam(p.name, p.flags);
    auto *entry = TEntryItem::Create(owner);
    entry->SetCls(signature);
    owner->DeclareItem(name, entry);
    TCodeItem::Create(entry)->GetVars();
    return entry;
}

inline TCodeItem *CodeOf(TEntryItem *entry)
{
    for (int i = 0; i < entry->ComponentCount(); ++i) {
        if (auto *code = dynamic_cast<TCodeItem *>(entry->Components(i)))
            return code;
    }
    return nullptr;
}

inline TParamItem *ParamOf(TEntryItem *entry, int index)
{
    return entry->EntryCls()->Params(index);
}

// Fib(N): if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2)
inline TEntryItem *WriteFib(TCls *owner)
{
    TEntryItem *fib
        = NewRoutine<TFunctionCls>(owner, QStringLiteral("Fib"), {{QStringLiteral("N")}});
    TCodeItem *c = CodeOf(fib);
    TParamItem *n = ParamOf(fib, 0);
    TLabelItem *otherwise = c->NewLabel();
    c->MarkReferenced(otherwise);
    c->EmitGet(n);
    c->EmitValue(2);
    c->EmitBinary(TOperator::OpLess);
    c->EmitIfFalse(otherwise);
    c->NextStatement();
    c->EmitGet(n);
    c->EmitSet(c->ResultItem());
    TLabelItem *done = c->NewLabel();
    c->MarkReferenced(done);
    c->EmitGoto(done);
    c->PlaceLabel(otherwise);
    c->NextStatement();
    for (int step : {1, 2}) {
        c->EmitSelf();
        c->EmitGet(n);
        c->EmitValue(step);
        c->EmitBinary(TOperator::OpSub);
        c->EmitCall(fib);
    }
    c->EmitBinary(TOperator::OpAdd);
    c->EmitSet(c->ResultItem());
    c->PlaceLabel(done);
    return fib;
}

// Name(N), the for loop as the compiler writes it (the end bound read again at every test):
//   Result := Start; for I := 1 to N do Result := Result + Step
// where Step is the loop variable I when no piece is given.
inline TEntryItem *WriteLoop(
    TCls *owner, const QString &name, const Variant &start, const Variant *piece = nullptr)
{
    TEntryItem *loop = NewRoutine<TFunctionCls>(owner, name, {{QStringLiteral("N")}});
    TCodeItem *c = CodeOf(loop);
    TVarItem *i = c->DeclareVar(QStringLiteral("I"));
    c->NextStatement();
    c->EmitValue(start);
    c->EmitSet(c->ResultItem());
    c->EmitValue(1);
    c->EmitSet(i);
    TLabelItem *test = c->NewLabel();
    c->MarkReferenced(test);
    TLabelItem *done = c->NewLabel();
    c->MarkReferenced(done);
    c->PlaceLabel(test);
    c->EmitGet(i);
    c->EmitGet(ParamOf(loop, 0));
    c->EmitBinary(TOperator::OpLessEqual);
    c->EmitIfFalse(done);
    c->NextStatement();
    c->EmitGet(c->ResultItem());
    if (piece)
        c->EmitValue(*piece);
    else
        c->EmitGet(i);
    c->EmitBinary(TOperator::OpAdd);
    c->EmitSet(c->ResultItem());
    c->EmitGet(i);
    c->EmitUnary(TOperator::OpInc);
    c->EmitSet(i);
    c->EmitGoto(test);
    c->PlaceLabel(done);
    return loop;
}

// Sum(N): Result := 0; for I := 1 to N do Result := Result + I
inline TEntryItem *WriteSum(TCls *owner)
{
    return WriteLoop(owner, QStringLiteral("Sum"), 0);
}

// Build(N): Result := ''; for I := 1 to N do Result := Result + Piece
inline TEntryItem *WriteBuild(TCls *owner, const QString &piece)
{
    const Variant step(piece);
    return WriteLoop(owner, QStringLiteral("Build"), QString(), &step);
}

} // namespace kiv::scriptsamples
