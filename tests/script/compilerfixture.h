#pragma once

#include "routinefixture.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/scriptclasses.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/treservedconstitem.h"

#include <QRegularExpression>

namespace kiv::scripttest {

// Statements compiled into a routine "F(P; var V)" of a program class with the locals A, B, C, I,
// Probe (of the native class TProbeChild) and U (of a class only named), beside a few routines:
// Zero (a function without parameters), Twice(X), DoIt (a procedure), Swap(var X, var Y),
// the indexed Cells[I, J] (writable) and Squares[I] (read-only), the constant Answer.
class CompiledStatements : public ScriptRoutines
{
public:
    void SetUp() override
    {
        ScriptRoutines::SetUp();
        probeCls = RegisterNativeClass(TProbeChild::classInfo());
        f = procedure(u"F"_s, {{u"P"_s}, {u"V"_s, {pfVar}}});
        function(u"Zero"_s);
        function(u"Twice"_s, {{u"X"_s}});
        procedure(u"DoIt"_s);
        static constexpr std::uint8_t kTwoVars[] = {1, 1};
        root->AddProc(u"Swap"_s, &swap, kTwoVars);
        root->AddIndexedProp(u"Cells"_s, 2, &cell, &cell);
        auto *squares = TConstArrayItem::Create(program);
        squares->SetDimCount(1);
        squares->SetGetter({&square, {}});
        program->DeclareItem(u"Squares"_s, squares);
        root->AddConst(u"Answer"_s, 42);
    }

    // Compiles the text as one statement into a fresh code item of F; nullptr on a compile error
    // (whose message goes to `error`).
    TCodeItem *compile(const QString &text, QString *error = nullptr)
    {
        TCodeItem *code = codeOf(f);
        if (code)
            code->Free();
        code = TCodeItem::Create(f);
        for (const char *name : {"A", "B", "C", "I"})
            code->DeclareVar(QString::fromLatin1(name));
        code->DeclareVar(u"Probe"_s, probeCls);
        code->DeclareVar(u"U"_s, ClsByNameOrPlaceholder(u"TOnlyNamed"_s));
        for (const QString &label : labels)
            code->AddLabel(label);
        try {
            TCodeCompiler compiler(text);
            compiler.CompileStatementDelimited(code);
        } catch (const ECompilerError &e) {
            if (error)
                *error = e.message();
            return nullptr;
        }
        return code;
    }

    // The instructions without their index and statement number, joined by "; ".
    static QString listing(const TCodeItem *code)
    {
        static const QRegularExpression prefix(
            u"^\\d+ \\[\\d+\\] "_s, QRegularExpression::MultilineOption);
        QString text = code->Code()->Disassemble();
        text.remove(prefix);
        text.chop(1);
        return text.replace(u'\n', u"; "_s);
    }
    // The listing of the text as a statement followed by ";".
    QString listing(const QString &text)
    {
        QString error;
        TCodeItem *code = compile(text + u';', &error);
        return code ? listing(code) : u"error: "_s + error;
    }
    QString errorOf(const QString &text)
    {
        QString error = u"<compiled>"_s;
        compile(text, &error);
        return error;
    }

    static void swap(Variant &, TObject *, Variant *args, int) { std::swap(args[0], args[1]); }
    static void cell(Variant &result, TObject *, Variant *args, int high)
    {
        result = high == 2 ? args[2] : Variant(args[0].toInt() * 10 + args[1].toInt());
    }
    static void square(Variant &result, TObject *, Variant *args, int)
    {
        result = args[0].toInt() * args[0].toInt();
    }

    // Runs F with P = 0; answers what it left in V.
    Variant run()
    {
        Variant args[2] = {0, Variant()};
        Variant ignored;
        f->GetValue(ignored, nullptr, args, 1);
        return args[1];
    }

    QStringList labels; // declared in the code item before each compile
    TCls *probeCls = nullptr;
    TEntryItem *f = nullptr;
};

} // namespace kiv::scripttest
