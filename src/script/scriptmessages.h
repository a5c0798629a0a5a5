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

// The interpreter and its frames.
inline constexpr char16_t kCallsTooDeep[]
    = u"Слишком глубокая вложенность вызовов сценария (больше %1)"; // %1: the deepest call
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
