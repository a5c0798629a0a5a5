#include "env/scriptvalues.h"
#include "modelfixture.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "platform/core/varianttesting.h"
#include "script/code/tcodeitem.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tinstancecls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"
#include "script/declarations/tpropitem.h"

namespace kiv::scripttest {
namespace {

// Program texts compiled through the root class as stored package scripts are, with a native
// procedure Note(V) that records what the scripts hand it.
class Modules : public DeclarationModel
{
protected:
    // The base set-up must come first, since it creates the root that Note is added to. The list
    // is static and would otherwise still hold the notes of the previous test.
    void SetUp() override
    {
        DeclarationModel::SetUp();
        notes().clear();
        // Static storage keeps the array alive after SetUp returns, for as long as the registered
        // procedure may need it.
        static constexpr std::uint8_t kOneValue[] = {0};
        root->AddProc(u"Note"_s, &note, kOneValue);
    }

    // Static because note is handed over as a plain function pointer and has no fixture object to
    // reach.
    static QStringList &notes()
    {
        static QStringList list;
        return list;
    }
    static void note(Variant &, TObject *, Variant *args, int)
    {
        // Values are kept as text, so a script's Note(21 * 2) is found as "42". The result
        // parameter is left alone, as for a procedure.
        notes().append(args[0].toString());
    }

    // The error text, empty when the program compiled.
    QString compile(const QString &text)
    {
        TStringStream stream(text);
        // A reader starts at the stream's current position, so from here it would find nothing;
        // each successful compile therefore also shows that CompileProgram goes back to the start.
        stream.SetPosition(stream.Size()); // the host rewinds it
        return root->CompileProgram(&stream);
    }
    // Compiles and requires success.
    void load(const QString &text)
    {
        const QString error = compile(text);
        // A fatal failure ends only this helper, not the test that called it.
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // A module compiled into an entry of the signature class that stays (as the harness does).
    TEntryItem *module(const QString &text, TCls *signature, QString *error = nullptr)
    {
        // The entry is returned even when the compile fails, so callers must look at the error
        // before they rely on its body.
        TEntryItem *entry = TEntryItem::Create(root);
        // Must be set before compiling: CompileModule receives only the entry, and its class
        // decides whether a program or a unit heading is required.
        entry->SetCls(signature);
        try {
            TCodeCompiler compiler(text);
            compiler.CompileModule(entry);
        } catch (const ECompilerError &e) {
            // Written only on failure. After a success the caller's string keeps its old content,
            // so it has to be empty beforehand for a comparison with an empty text to mean
            // anything.
            if (error)
                *error = e.message();
        }
        return entry;
    }
    Variant formula(const QString &text)
    {
        // Stays a default Variant when the formula assigns nothing to Result, as when it only
        // calls a procedure.
        Variant result;
        root->RunFormula(result, nullptr, text);
        return result;
    }
    // Looks only among the container's own items, not inherited ones. The result is null both when
    // the name is absent and when the item is not a T, so a null check covers existence and kind
    // together.
    template<class T = TCompItem> T *member(TComp *container, const QString &name)
    {
        TCompItem *item = nullptr;
        container->FindOwnItem(name, item);
        return dynamic_cast<T *>(item);
    }
    // Takes the frame from the reader's own formatter, so the tests here state only the inner
    // message and the line.
    static QString err(const QString &message, int line)
    {
        return TCodeReader::CompilerErrorText(message, line);
    }
};

struct ErrorCase
{
    // Only a trace label, never a test name, so blanks are allowed.
    const char *name;
    QString text;
    int line;
    QString message;
};

TEST_F(Modules, EveryDeclarationMessageWithItsLine)
{
    const ErrorCase cases[] = {
        {"heading without delimiter", u"program P0\nbegin end."_s, 2,
            u"Operator delimeter expected"_s},
        {"function without result", u"function F1;\nbegin end;\nbegin end."_s, 1,
            u"Colon expected"_s},
        {"routine without a name", u"\nprocedure 5; begin end;"_s, 2, u"Identifier expected (5)"_s},
        {"unit through a program", u"unit U;\nbegin end."_s, 1, u"UNIT keyword required"_s},
        {"heading without a name", u"program ;\nbegin end."_s, 1, u"Program name expected"_s},
        {"const section", u"\nconst X = 1;\nbegin end."_s, 2, u"Error in declaration block"_s},
        {"initialization part", u"initialization\nend."_s, 1, u"Error in declaration block"_s},
        {"statement among declarations", u"Note(1);"_s, 1, u"Error in declaration block"_s},
        {"label not a name", u"label 5;"_s, 1, u"Label name expected"_s},
        {"label twice ignoring case", u"label Done,\n  done;"_s, 2,
            u"Label <done> already defined"_s},
        {"labels without comma", u"label A B;"_s, 1, u"Comma or delimeter expected"_s},
        {"variable twice ignoring case", u"var X: Integer;\n  x: String;\nbegin end."_s, 2,
            u"Item <x> already defined"_s},
        {"result declared again", u"function F12: Integer;\nvar Result: Integer;\nbegin end;"_s, 2,
            u"Item <Result> already defined"_s},
        {"variable without colon", u"var X Integer;"_s, 1, u"Error in item declaration block"_s},
        {"type in a routine", u"procedure P14;\ntype T1 = class end;\nbegin end;"_s, 2,
            u"Типы определяются только в модулях и программах"_s},
        {"type without equals", u"type\n  TFoo15 class end;"_s, 2, u"TFoo15 declaration  error"_s},
        {"record type", u"type TFoo16 = record end;"_s, 1, u"Only class declarations allowed"_s},
        {"parent not a name", u"type TFoo17 = class(5) end;"_s, 1, u"Parent name expected"_s},
        {"class body never closed", u"type TFoo18 = class\n  X: Integer;\n  procedure Go;\n"_s, 4,
            u"Class <TFoo18> declaration not closed"_s},
        {"class body with a statement", u"type TFoo19 = class\n  begin end;"_s, 2,
            u"Class <TFoo19> declaration not closed"_s},
        {"property over a field", u"type TFoo20 = class X: Integer;\n property X: Integer; end;"_s,
            2, u"Такое свойство уже определено (X)"_s},
        {"property read of nothing", u"type TFoo21 = class property P21: Integer read Nope; end;"_s,
            1, u"Field or Function not found for property (P21)"_s},
        {"property read of a procedure",
            u"type TFoo22 = class procedure Go; property P22: Integer read Go; end;"_s, 1,
            u"Field or Function not found for property (P22)"_s},
        {"property write of nothing",
            u"type TFoo23 = class X: Integer; property P23: Integer read X write Nope; end;"_s, 1,
            u"Field or Procedure not found for property (P23)"_s},
        {"property write of a function",
            u"type TFoo24 = class function F24: Integer; property P24: Integer write F24; end;"_s,
            1, u"Procedure not found for property (P24)"_s},
        {"property without type", u"type TFoo25 = class property P25; end;"_s, 1,
            u"Colon expected"_s},
        {"routine of an unknown class", u"procedure TNowhere.Go;\nbegin end;"_s, 1,
            u"Class Not Found"_s},
        {"routine twice", u"procedure P27; begin end;\nprocedure P27; begin end;"_s, 2,
            u"Такой метод уже определен (P27)"_s},
        {"routine over a variable of the root", u"procedure Note; begin end;"_s, 1,
            u"Такой метод уже определен (Note)"_s},
        {"procedure implemented as a function",
            u"procedure P29; forward;\nfunction P29: Integer; begin end;"_s, 2,
            u"Bad entry <P29> definition"_s},
        {"parameter list with a number", u"procedure P30(5); begin end;"_s, 1,
            u"Method parameters declaration error"_s},
        {"parameter list not closed", u"procedure P31(A: Integer;\n"_s, 2,
            u"Method parameters declaration error"_s},
        {"missing delimiter between parameter groups",
            u"procedure P32(A: Integer B: Integer); begin end;"_s, 1,
            u"Operator delimeter expected"_s},
        {"parameter twice", u"procedure P33(A: Integer; var a: Integer); begin end;"_s, 1,
            u"Item <a> already defined"_s},
        {"directive without delimiter", u"procedure P34; virtual begin end;"_s, 1,
            u"Operator delimeter expected"_s},
        {"routine body without delimiter", u"procedure P35; begin end\nbegin end."_s, 2,
            u"Operator delimeter expected"_s},
        {"label placed but never used", u"procedure P36;\nlabel L;\nbegin L: end;"_s, 3,
            u"Link Error"_s},
        {"label used but never placed", u"label L;\nbegin goto L end."_s, 2, u"Link Error"_s},
        {"goto an undeclared label", u"begin\n  goto L\nend."_s, 2, u"Label <L> not defined"_s},
        {"goto a number", u"label L;\nbegin goto 5 end."_s, 2, u"Label name expected"_s},
        {"label without colon", u"label L;\nbegin\n  L Note(1)\nend."_s, 3, u"Colon expected"_s},
        {"empty text", QString(), 1, u"Error in declaration block"_s},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Success would return an empty text, so a row that compiles by mistake fails here as
        // well.
        EXPECT_EQ(compile(c.text), err(c.message, c.line)) << c.text.toStdString();
    }
}

TEST_F(Modules, HeadingsNameTheEntryOfTheirKind)
{
    QString error;
    TEntryItem *program = module(u"Program Demo;\nbegin end."_s, ProgramSignatureCls(), &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(program->Name(), u"Demo"_s);
    // The heading renames the entry, and lookup in the root ignores case.
    EXPECT_EQ(member(root, u"demo"_s), program);

    // A and B are declared nowhere in this test, yet the uses list is accepted.
    TEntryItem *unit = module(u"unit Tools; interface uses A, B; implementation begin end."_s,
        UnitSignatureCls(), &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(unit->Name(), u"Tools"_s);

    // The mirror of the unit row in the error table: here the entry expects a unit and meets a
    // program.
    module(u"program Demo2; begin end."_s, UnitSignatureCls(), &error);
    EXPECT_EQ(error, err(u"PROGRAM keyword required"_s, 1));
    // Without a heading the entry keeps its name.
    TEntryItem *plain = module(u"begin end."_s, ProgramSignatureCls(), &error);
    // The entry was created without a name, so it still has none.
    EXPECT_EQ(plain->Name(), QString());
}

TEST_F(Modules, VariablesOfSeveralSectionsLandInTheVariablesContainer)
{
    QString error;
    TEntryItem *program
        = module(u"var A: Integer;\nvar B, C: String; D: TNotKnownYet;\nbegin end."_s,
            ProgramSignatureCls(), &error);
    ASSERT_EQ(error, QString());
    // Variables belong to the compiled body rather than to the entry, and both var sections fill
    // the same container.
    TComp *vars = TCodeItem::BodyOf(program)->Vars();
    const struct
    {
        const char *name;
        QString type;
    } expected[]
        = {{"A", u"Integer"_s}, {"B", u"String"_s}, {"C", u"String"_s}, {"D", u"TNotKnownYet"_s}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        auto *var = member<TVarItem>(vars, QString::fromLatin1(e.name));
        ASSERT_NE(var, nullptr);
        EXPECT_EQ(var->ClsName(), e.type);
        // Index gives the variable's place in the container, and Components must lead from that
        // place back to the same object.
        EXPECT_EQ(vars->Components(var->Index()), var); // its slot
    }
    // An unknown type is a placeholder class under the root class.
    TCls *placeholder = FindClsByName(u"TNotKnownYet"_s);
    ASSERT_NE(placeholder, nullptr);
    // The unknown type name did not stop the compile; it was filed as a class that a later text
    // can fill in.
    EXPECT_EQ(placeholder->Owner(), root);
}

TEST_F(Modules, ClassTypesFieldsMethodsAndReuse)
{
    load(u"type\n"
         u"  TShape = class\n"
         u"  private\n"
         u"    FWidth, FHeight: Integer;\n"
         u"  public\n"
         u"    function Area: Integer; virtual;\n"
         u"    procedure Grow(By: Integer);\n"
         u"  end;\n"
         u"  TBox = class(TShape);\n"
         u"function TShape.Area: Integer; begin Result := 6 end;\n"
         u"begin end."_s);
    auto *shape = dynamic_cast<TInstanceCls *>(FindClsByName(u"TShape"_s));
    ASSERT_NE(shape, nullptr);
    // A class declared without a parent gets TObject.
    EXPECT_EQ(shape->ClsParent(), FindClsByName(u"TObject"_s));
    EXPECT_NE(member<TFieldItem>(shape, u"FWidth"_s), nullptr);
    EXPECT_EQ(member<TFieldItem>(shape, u"FHeight"_s)->ClsName(), u"Integer"_s);
    auto *area = member<TEntryItem>(shape, u"Area"_s);
    ASSERT_NE(area, nullptr);
    // Area has a body because the same text implements it, whereas Grow below was only declared.
    EXPECT_NE(TCodeItem::BodyOf(area), nullptr);
    auto *grow = member<TEntryItem>(shape, u"Grow"_s);
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(TCodeItem::BodyOf(grow), nullptr); // a heading only
    EXPECT_EQ(grow->EntryCls()->ParamCount(), 1);

    // A class without body, under its parent.
    TCls *box = FindClsByName(u"TBox"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ClsParent(), shape);
    // TBox ends right after its parent's name, with no "end", and adds no items; what it inherits
    // is not counted.
    EXPECT_EQ(box->CompItemCount(), 0);

    // Declared again: the same class gains members and keeps its parent.
    load(u"type TShape = class(TBox) Depth: Integer; end; begin end."_s);
    // Naming TBox as parent would make a circle, since TBox already descends from TShape. The
    // existing parent stays, and only the new field is added.
    EXPECT_EQ(FindClsByName(u"TShape"_s), shape);
    EXPECT_EQ(shape->ClsParent(), FindClsByName(u"TObject"_s));
    EXPECT_NE(member<TFieldItem>(shape, u"Depth"_s), nullptr);
    EXPECT_NE(member<TFieldItem>(shape, u"FWidth"_s), nullptr);

    // The method declared in the body is implemented once; a second time is refused.
    load(u"procedure TShape.Grow(By: Integer); begin Note(By) end; begin end."_s);
    // The implementation fills the entry made by the class body, so a pointer taken earlier stays
    // good.
    EXPECT_EQ(member<TEntryItem>(shape, u"Grow"_s), grow);
    ASSERT_NE(TCodeItem::BodyOf(grow), nullptr);
    EXPECT_EQ(compile(u"procedure TShape.Grow(By: Integer); begin end; begin end."_s),
        err(u"Такой метод уже определен (Grow)"_s, 1));
    // A class may be reopened, but a field name it already has is refused even with another type.
    EXPECT_EQ(compile(u"type TShape = class Depth: String; end; begin end."_s),
        err(u"Item <Depth> already defined"_s, 1));
}

TEST_F(Modules, RoutinesUnderAnUnknownClassGoToTheClassT)
{
    // Has to run before the next line: the same kind of heading is refused only while no class T
    // exists.
    EXPECT_EQ(
        compile(u"procedure TSite.Clicked; begin end; begin end."_s), err(u"Class Not Found"_s, 1));
    TCls *site = FindOrDeclareCls(u"T"_s, root);
    load(u"procedure TSite.Clicked; begin Note('clicked') end; begin end."_s);
    // The routine is looked up in T, not in a class TSite, which the heading names but nothing
    // declares.
    auto *clicked = member<TEntryItem>(site, u"Clicked"_s);
    ASSERT_NE(clicked, nullptr);
    Variant result;
    // Asking the entry for its value runs the body, which the note confirms.
    clicked->GetValue(result, nullptr, nullptr, -1);
    EXPECT_EQ(notes(), QStringList {u"clicked"_s});
}

TEST_F(Modules, PropertiesReadAndWriteThroughTheirAccessors)
{
    // Covers a property over a field, one over a getter and a setter, and one without "write". In
    // TSaving the property Rate has no type, which is allowed because the parent has a Rate; in
    // the error table P25 lacks a type and has nothing to inherit.
    load(u"type\n"
         u"  TAccount = class\n"
         u"    FTotal: Integer;\n"
         u"    function GetRate: Integer;\n"
         u"    procedure SetRate(Value: Integer);\n"
         u"    property Total: Integer read FTotal write FTotal;\n"
         u"    property Rate: Integer read GetRate write SetRate;\n"
         u"    property Fixed: Integer read GetRate;\n"
         u"  end;\n"
         u"  TSaving = class(TAccount)\n"
         u"    property Rate;\n"
         u"  end;\n"
         u"function TAccount.GetRate: Integer; begin Result := 7 end;\n"
         u"procedure TAccount.SetRate(Value: Integer); begin Note(Value * 2) end;\n"
         u"begin end."_s);
    TCls *account = FindClsByName(u"TAccount"_s);
    ASSERT_NE(account, nullptr);
    auto *rate = member<TPropItem>(account, u"Rate"_s);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->ClsName(), u"Integer"_s);
    Variant value;
    // Runs GetRate. No instance is needed because its body touches no field.
    rate->GetValue(value, nullptr);
    EXPECT_EQ(value, Variant(7));
    // SetRate receives 21 and notes its double, 42.
    rate->SetValue(nullptr, 21);
    EXPECT_EQ(notes(), QStringList {u"42"_s});

    // A field accessor reads and writes the field itself: with no instance, its frame error.
    auto *total = member<TPropItem>(account, u"Total"_s);
    ASSERT_NE(total, nullptr);
    try {
        total->GetValue(value, nullptr);
        ADD_FAILURE() << "read without an instance";
    } catch (const Exception &e) {
        // The message starts with the field's name rather than the property's, which shows that
        // the read went through to FTotal.
        EXPECT_TRUE(e.message().startsWith(u"FTotal!"_s)) << e.message().toStdString();
    }
    EXPECT_THROW(total->SetValue(nullptr, 1), Exception);

    // Without "write" the property is read-only.
    auto *fixed = member<TPropItem>(account, u"Fixed"_s);
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->IsReadOnly());

    // The inherited property is taken over, not declared again.
    TCls *saving = FindClsByName(u"TSaving"_s);
    ASSERT_NE(saving, nullptr);
    // The own-item lookup misses, while FindItem climbs to the parent and returns the very object
    // held by TAccount.
    EXPECT_EQ(member(saving, u"Rate"_s), nullptr);
    EXPECT_EQ(saving->FindItem(u"Rate"_s), rate);
}

TEST_F(Modules, ProgramRoutinesServeLaterProgramsAndFormulas)
{
    // Fib is announced before it is implemented, Bump changes its caller's variable through a var
    // parameter, and the Cyrillic names are used in differing case. The tests after it rely on all
    // of these staying in the root.
    load(u"program Library;\n"
         u"function Fib(N: Integer): Integer; forward;\n"
         u"function Twice(X: Integer): Integer;\n"
         u"begin Result := X * 2 end;\n"
         u"procedure Bump(var Counter: Integer; const By: Integer);\n"
         u"begin Counter := Counter + By end;\n"
         u"function Fib(N: Integer): Integer;\n"
         u"begin\n"
         u"  if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2)\n"
         u"end;\n"
         u"function Удвоить(Число: Integer): Integer;\n"
         u"var Итог: Integer;\n"
         u"begin Итог := ЧИСЛО + число; Result := итог end;\n"
         u"begin Note('main block') end."_s);
    // Compiling a program declares its routines but does not run its main block.
    EXPECT_TRUE(notes().isEmpty()) << "the main block ran";
    // The entry that held the program is gone under its heading's name and under the default one,
    // while its routines remain in the root.
    EXPECT_EQ(member(root, u"Library"_s), nullptr);
    EXPECT_EQ(member(root, u"Program"_s), nullptr);

    EXPECT_EQ(formula(u"Result := Fib(15);"_s), Variant(610));
    EXPECT_EQ(formula(u"Result := twice(21);"_s), Variant(42));
    EXPECT_EQ(formula(u"Result := удвоить(4);"_s), Variant(8));

    load(u"function Sum3(A, B, C: Integer): Integer;\n"
         u"var Total: Integer;\n"
         u"begin Total := A; Bump(Total, B); Bump(Total, C); Result := Total end;\n"
         u"begin end."_s);
    // Bump comes from the earlier program. Total goes from 1 to 21 to 321, and Fib(10) is 55, so
    // Twice adds 110 and the result is 431.
    EXPECT_EQ(formula(u"Result := Sum3(1, 20, 300) + Twice(Fib(10));"_s), Variant(321 + 110));
}

TEST_F(Modules, LabelsJumpForwardsAndBackwards)
{
    // "goto Done" is compiled before its label has been placed and "goto again" after, so both
    // directions are resolved. The second also differs in case from the declared label.
    load(u"function CountDown(N: Integer): Integer;\n"
         u"label Again, Done;\n"
         u"var Steps: Integer;\n"
         u"begin\n"
         u"  Steps := 0;\n"
         u"Again:\n"
         u"  if N <= 0 then goto Done;\n"
         u"  N := N - 1; Steps := Steps + 1;\n"
         u"  goto again;\n"
         u"Done: Result := Steps\n"
         u"end;\n"
         u"begin end."_s);
    // Five backward jumps bring N to 0 and Steps to 5, then the forward jump leaves the loop. With
    // 0 the forward jump is taken at once.
    EXPECT_EQ(formula(u"Result := CountDown(5);"_s), Variant(5));
    EXPECT_EQ(formula(u"Result := CountDown(0);"_s), Variant(0));
}

TEST_F(Modules, CyrillicNamesOfClassesAndLabelsIgnoreCase)
{
    // The class, the method, the label and the parameter are each declared in one case and used in
    // another. Names fold Cyrillic letters, whereas the keyword lookup folds ASCII only.
    load(u"type ТСчёт = class Сумма: Integer; function Итог: Integer; end;\n"
         u"function тсчёт.ИТОГ: Integer; begin Result := 3 end;\n"
         u"function Шаги(Н: Integer): Integer;\n"
         u"label Снова;\n"
         u"begin\n"
         u"  Result := 0;\n"
         u"СНОВА: Result := Result + 1;\n"
         u"  if Result < н then goto снова\n"
         u"end;\n"
         u"begin end."_s);
    TCls *account = FindClsByName(u"тСЧЁТ"_s);
    ASSERT_NE(account, nullptr);
    // The class keeps the spelling of its declaration, whatever spelling is used to find it.
    EXPECT_EQ(account->Name(), u"ТСчёт"_s);
    EXPECT_NE(member<TFieldItem>(account, u"сумма"_s), nullptr);
    auto *total = member<TEntryItem>(account, u"итог"_s);
    ASSERT_NE(total, nullptr);
    EXPECT_NE(TCodeItem::BodyOf(total), nullptr);
    // The backward jump repeats until Result is no longer below 4.
    EXPECT_EQ(formula(u"Result := шаги(4);"_s), Variant(4));
}

TEST_F(Modules, AFailedCompileKeepsWhatCameBeforeAndNothingHalfMade)
{
    // The second routine fails on an unknown name, after the first has been compiled in full. The
    // line reported is that of Nope, counted in the whole text.
    EXPECT_EQ(compile(u"procedure Ok; begin Note('ok') end;\n"
                      u"procedure Bad(X: Integer); begin Note(X); Nope end;\n"
                      u"begin end."_s),
        err(u"Nope\n not found"_s, 2));
    // A procedure call assigns no result, so the formula gives an empty Variant; the note is the
    // proof that the routine ran.
    EXPECT_EQ(formula(u"Ok;"_s), Variant());
    EXPECT_EQ(notes(), QStringList {u"ok"_s});
    // The failed body was taken away: the routine is a heading that a later text implements.
    auto *bad = member<TEntryItem>(root, u"Bad"_s);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(TCodeItem::BodyOf(bad), nullptr);
    load(u"procedure Bad(X: Integer); begin Note(X + 1) end; begin end."_s);
    // The new body adds one before noting, so a 2 rather than a 1 shows that the later text is the
    // one in use.
    formula(u"Bad(1);"_s);
    EXPECT_EQ(notes(), (QStringList {u"ok"_s, u"2"_s}));
    // The temporary entry and its variables are gone after every compile.
    EXPECT_EQ(member(root, u"Program"_s), nullptr);
    // Left-over variables would otherwise stay visible to the next program compiled under the same
    // signature class.
    EXPECT_EQ(member(ProgramSignatureCls(), u"Vars"_s), nullptr);
}

TEST_F(Modules, ForwardAndHeadingClassesChainPerEntry)
{
    load(u"procedure P(A: Integer); forward;\nbegin end."_s);
    auto *p = member<TEntryItem>(root, u"P"_s);
    ASSERT_NE(p, nullptr);
    // Kept so that the class of the later implementation can be compared with this one.
    TEntryCls *heading = p->EntryCls();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->ClsParent(), FindClsByName(u"TProcedureCls"_s));
    // A procedure heading cannot be completed as a function; the refusal leaves the entry ready
    // for the correct implementation below.
    EXPECT_EQ(compile(u"function P: Integer; begin end; begin end."_s),
        err(u"Bad entry <P> definition"_s, 1));
    // The implementation without a list has no parameters of its own.
    load(u"procedure P; begin Note('no parameters') end; begin end."_s);
    EXPECT_NE(p->EntryCls(), heading);
    // The implementation gets a class of its own, derived from the heading's class instead of
    // replacing it. ParamCount covers only a class's own parameters, so it is 0 here although the
    // heading declared A.
    EXPECT_EQ(p->EntryCls()->ClsParent(), heading);
    EXPECT_EQ(p->EntryCls()->ParamCount(), 0);
    formula(u"P;"_s);
    EXPECT_EQ(notes(), QStringList {u"no parameters"_s});
    // Each routine class is filed in the entry's owner under its own name.
    EXPECT_EQ(root->FindItem(p->EntryCls()->Name()), p->EntryCls());
    EXPECT_TRUE(p->EntryCls()->Name().startsWith(u"P_"_s));
}

} // namespace
} // namespace kiv::scripttest
