#pragma once

// The messages of the script engine's own errors, each once. The English ones are the texts the
// engine has always raised: stored error reports and tests compare them.
namespace kiv::scriptmsg {

// The lexer.
inline constexpr char16_t kEofInComment[] = u"Unexpected EOF in comment block";
inline constexpr char16_t kEofInString[] = u"Unexpected EOF in string constant declaration";
inline constexpr char16_t kBadIdentifier[] = u"Bad identifier <%1>"; // %1: the quoted word
inline constexpr char16_t kBadIdentifierName[] = u"Bad identifier name <%1>"; // %1: the word
inline constexpr char16_t kBadCharacter[] = u"Bad character #%1"; // %1: the character's code

// The compiler.
inline constexpr char16_t kNestingTooDeep[]
    = u"Слишком глубокая вложенность: операторы, выражения и подпрограммы "
      u"вложены глубже %1 уровней"; // %1: the deepest level
// %1: the line, %2: the fault; the frame of every compiler error.
inline constexpr char16_t kSyntaxError[] = u"Syntax error in  (%1): \r\n%2.";
// Expected tokens.
inline constexpr char16_t kDelimiterExpected[] = u"Operator delimeter expected";
inline constexpr char16_t kColonExpected[] = u"Colon expected";
inline constexpr char16_t kCommaExpected[] = u"Comma expected";
inline constexpr char16_t kCommaOrDelimiterExpected[] = u"Comma or delimeter expected";
inline constexpr char16_t kOpenBracketExpected[] = u"( expected";
inline constexpr char16_t kCloseBracketExpected[] = u") expected";
inline constexpr char16_t kOpenSquareExpected[] = u"[ expected";
inline constexpr char16_t kCloseSquareExpected[] = u"] expected";
inline constexpr char16_t kAssignExpected[] = u":= expected";
inline constexpr char16_t kEqualExpected[] = u"= expected";
inline constexpr char16_t kBeginExpected[] = u"BEGIN expected";
inline constexpr char16_t kEndExpected[] = u"END expected";
inline constexpr char16_t kThenExpected[] = u"THEN expected";
inline constexpr char16_t kElseExpected[] = u"ELSE expected";
inline constexpr char16_t kDoExpected[] = u"DO expected";
inline constexpr char16_t kUntilExpected[] = u"UNTIL Expected";
inline constexpr char16_t kToOrDowntoExpected[] = u"TO or DOWNTO expected";
inline constexpr char16_t kProgramRequired[] = u"PROGRAM keyword required";
inline constexpr char16_t kUnitRequired[] = u"UNIT keyword required";
// Expected names; %1: the quoted word found.
inline constexpr char16_t kIdentifierExpected[] = u"Identifier expected (%1)";
inline constexpr char16_t kProgramNameExpected[] = u"Program name expected";
inline constexpr char16_t kLabelNameExpected[] = u"Label name expected";
inline constexpr char16_t kParentNameExpected[] = u"Parent name expected";
inline constexpr char16_t kVariableNameExpected[] = u"Variable name expected";
// Constants.
inline constexpr char16_t kHexConstantError[] = u"Hex constant declaration error";
inline constexpr char16_t kStringConstantError[] = u"String constant declaration error";
inline constexpr char16_t kRealConstantError[] = u"Real constant declaration error";
inline constexpr char16_t kIntegerConstantError[] = u"Integer constant declaration error";
// Declarations; %1: the quoted name.
inline constexpr char16_t kTypesOutsideModule[]
    = u"Типы определяются только в модулях и программах";
inline constexpr char16_t kDeclarationBlockError[] = u"Error in declaration block";
inline constexpr char16_t kItemBlockError[] = u"Error in item declaration block";
inline constexpr char16_t kLabelDefinedTwice[] = u"Label <%1> already defined";
inline constexpr char16_t kItemDefinedTwice[] = u"Item <%1> already defined";
inline constexpr char16_t kTypeDeclarationError[] = u"%1 declaration  error";
inline constexpr char16_t kOnlyClassDeclarations[] = u"Only class declarations allowed";
inline constexpr char16_t kClassNotClosed[] = u"Class <%1> declaration not closed";
inline constexpr char16_t kPropertyDefinedTwice[] = u"Такое свойство уже определено (%1)";
inline constexpr char16_t kPropertyReaderNotFound[]
    = u"Field or Function not found for property (%1)";
inline constexpr char16_t kPropertyWriterNotFound[]
    = u"Field or Procedure not found for property (%1)";
inline constexpr char16_t kPropertySetterNotFound[] = u"Procedure not found for property (%1)";
inline constexpr char16_t kClassNotFound[] = u"Class Not Found";
inline constexpr char16_t kMethodDefinedTwice[] = u"Такой метод уже определен (%1)";
inline constexpr char16_t kBadEntry[] = u"Bad entry <%1> definition";
inline constexpr char16_t kMethodParamsError[] = u"Method parameters declaration error";
// Statements and designators; %1: the quoted name.
inline constexpr char16_t kUnknownIdentifier[] = u"Unknown identifier: %1";
inline constexpr char16_t kNameNotFound[] = u"%1\n not found";
inline constexpr char16_t kLabelNotDefined[] = u"Label <%1> not defined";
inline constexpr char16_t kVariableNotDefined[] = u"Variable <%1> not defined";
inline constexpr char16_t kBadLoopVariable[]
    = u"For loop control variable <%1> must be simple local variable";
inline constexpr char16_t kNotSelectableBeforeDot[]
    = u"%1 before . must be const, function or array";
inline constexpr char16_t kNotSelectable[] = u"%1 must be const, function or array";
inline constexpr char16_t kNotAssignable[] = u"%1 must be value or array";
inline constexpr char16_t kNotCallable[] = u"%1 must be procedure or function";

// The interpreter and its frames.
inline constexpr char16_t kCallsTooDeep[]
    = u"Слишком глубокая вложенность вызовов сценария (больше %1)"; // %1: the deepest call
// %1: the calls running when the machine stack ran short.
inline constexpr char16_t kStackTooDeep[]
    = u"Слишком глубокая вложенность вызовов сценария (%1): не хватает стека программы";
// A run whose loops have turned long: the question, and the error that ends the run.
inline constexpr char16_t kLongRunQuestion[]
    = u"Сценарий выполняется долго: возможно, его цикл не кончается. Прервать сценарий?";
// %1: the class whose method or property was reached through nil.
inline constexpr char16_t kNilInstance[]
    = u"Обращение к методу или свойству класса %1 через пустую ссылку (nil)";
inline constexpr char16_t kScriptOutOfMemory[] = u"Недостаточно памяти для выполнения сценария";
inline constexpr char16_t kRunStopped[] = u"Выполнение сценария прервано пользователем";
// After a trace line: where its statement was written (%1 the stored script, %2 the line).
inline constexpr char16_t kTraceScriptLine[] = u" — сценарий «%1», строка %2";
inline constexpr char16_t kTraceLine[] = u" — строка %1";
inline constexpr char16_t kFrameError[] = u"%1! %2"; // %1: the frame's class, %2: the fault
inline constexpr char16_t kStackOverflow[] = u"Stack overflow";
inline constexpr char16_t kStackUnderflow[] = u"Stack underflow";
inline constexpr char16_t kFrameRangeError[] = u"Range Error";
inline constexpr char16_t kParamStackError[] = u"TInternalParamFrame! Param's Stack Error";
inline constexpr char16_t kLinkError[] = u"Link Error";
inline constexpr char16_t kNoFrameOwner[] = u"TValueFrame.FindValueFrame(AOwner = nil)";
inline constexpr char16_t kNoValueFrame[] = u"TValueFrame.FindValueFrame = nil";
inline constexpr char16_t kNoStackParent[] = u"TStackFrame.FindValueFrame: Parent = nil";
// %1: the item's name; %2: the slot's index.
inline constexpr char16_t kNoSlfFrame[] = u"%1! TFrameItem.FindValueFrame(Slf = nil)";
inline constexpr char16_t kSlfNotValueFrame[]
    = u"%1! TFrameItem.FindValueFrame(Slf is not TValueFrame)";
inline constexpr char16_t kNoParamHolder[] = u"%1! TValueFrame(VF)[%2] = nil";

// Declarations, holders and operations.
inline constexpr char16_t kNoProcEntry[] = u"AddProc(...,TClsProcEntry";
inline constexpr char16_t kNoObjProcEntry[] = u"AddProc(...,TClsObjProcEntry";
inline constexpr char16_t kUnsupportedArgument[] = u"Параметр #%d не поодерживается"; // %d: kind
// %1: the holder's class.
inline constexpr char16_t kNotFloat[] = u"%1 Is Not Float";
inline constexpr char16_t kNotVariant[] = u"%1 Is Not Variant";
inline constexpr char16_t kNotEqual[] = u"%1 Is Not Equal %2"; // %2: the other's class
inline constexpr char16_t kNotEqualField[] = u"%1 Is Not Equal Field (%2)"; // %2: the field's name
inline constexpr char16_t kCannotAssignToField[]
    = u"Can Not Assign %1 To Field (%2)"; // %1: the holder's class, %2: the field's name
inline constexpr char16_t kRoundSumNoHost[] = u"RoundSum: no script host";

} // namespace kiv::scriptmsg
