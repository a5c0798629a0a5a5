/*
 * Implements the System routines that scripts call: program end, text editing, TObject's members,
 * program arguments and Variant handling. systemTable binds script names to plain functions, whose
 * arguments the routine rows check and convert, or to hand-written callbacks that receive the
 * instance and the raw arguments. SetLength, Insert and Delete read a value as UTF-8 bytes, change
 * the bytes and store a new text in the Variant. The exit hook is the state kept between calls:
 * SetScriptExitHook swaps it, Halt and Halt0 call it.
 */
#include "scripthost/systemscriptlib.h"

#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "foundation/tkiverror.h"
#include "platform/classes/tmessage.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/random.h"
#include "script/scriptmessages.h"
#include "scripthost/routinerow.h"
#include "scripthost/scripthostmessages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <numbers>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// A function-local static is made on first use, so a hook can be installed even during another
// file's static initialisation.
TScriptExitHook &exitHook()
{
    static TScriptExitHook hook;
    return hook;
}

[[noreturn]] void endProcess(int code)
{
    // _Exit runs no atexit handlers or static destructors and need not write out buffered streams,
    // so the flush has to come first.
    std::fflush(nullptr);
    std::_Exit(code);
}

void callExitHook(int code)
{
    // An installed hook may return, and then Halt returns to its caller like an ordinary routine;
    // endProcess does not come back.
    if (const TScriptExitHook &hook = exitHook())
        hook(code);
    else
        endProcess(code);
}

void halt0()
{
    callExitHook(0);
}

void halt(std::int64_t code)
{
    callExitHook(HaltExitCode(code));
}

// The items added up as the Variant addition does, from an empty text; the sum goes nowhere.
void print(std::vector<Variant> items)
{
    Variant sum {QString()};
    for (const Variant &item : items)
        sum = sum + item;
}

// Texts as the reference library's strings hold them: UTF-8 bytes, read back with a broken
// sequence as U+FFFD.
QByteArray bytesOf(const Variant &value)
{
    return value.toString().toUtf8();
}

QString textOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// The longest text SetLength makes (1 GiB of bytes, twice that as the value's characters). A
// larger length is a script's mistake: allocated, it could take the machine's memory and get
// the program killed, so it is refused before anything is allocated.
constexpr std::int64_t kMaxTextLength = std::int64_t(1) << 30;

void setLength(Variant &text, std::int64_t length)
{
    if (length > kMaxTextLength)
        throw EOutOfMemory(QString::fromUtf16(scriptmsg::kScriptOutOfMemory));
    QByteArray bytes = bytesOf(text);
    // A negative length counts as 0 and empties the text; growth adds zero bytes. A cut can fall
    // inside a character: "я" cut to 1 byte reads back as U+FFFD, which takes 3 bytes in UTF-8, so
    // Length then answers 3.
    const qsizetype wanted = length < 0 ? 0 : qsizetype(length);
    if (wanted < bytes.size())
        bytes.truncate(wanted);
    else
        bytes.append(wanted - bytes.size(), '\0');
    text = Variant(textOf(bytes));
}

std::int64_t length(const Variant &text)
{
    // Counts bytes, not characters: "abc" gives 3, "Привет" gives 12.
    return bytesOf(text).size();
}

void insert(const Variant &source, Variant &text, std::int64_t index)
{
    QByteArray bytes = bytesOf(text);
    // An index outside the text moves to the nearer end: for "abc", 0 inserts in front and 99
    // appends. The clamp works on the script's index from 1, and the subtraction turns it into a
    // position from 0.
    const qsizetype at = qsizetype(std::clamp<std::int64_t>(index, 1, bytes.size() + 1)) - 1;
    bytes.insert(at, bytesOf(source));
    text = Variant(textOf(bytes));
}

std::int64_t pos(const QString &part, const QString &text)
{
    // indexOf finds an empty text at 0, which would come out as 1. An absent part gives -1, hence
    // 0.
    if (part.isEmpty())
        return 0;
    return text.indexOf(part) + 1;
}

QString copy(const Variant &text, std::int64_t index, std::int64_t count)
{
    const QByteArray bytes = bytesOf(text);
    // An index below 1 is raised to 1 without shortening the count: "abcd" from -1 for 2 gives
    // "ab".
    const std::int64_t from = std::max<std::int64_t>(index, 1);
    if (count <= 0 || from > bytes.size())
        return {};
    // The count is compared with the bytes left and not added to the index, so a huge count
    // meaning "to the end" cannot overflow: "abcd" from 3 takes min(count, 2) and gives "cd".
    const std::int64_t taken = std::min<std::int64_t>(count, bytes.size() - from + 1);
    return textOf(bytes.mid(qsizetype(from - 1), qsizetype(taken)));
}

void remove(Variant &text, std::int64_t index, std::int64_t count)
{
    QByteArray bytes = bytesOf(text);
    // Unlike in copy, an index below 1 is not raised, and nothing is removed. From "abcdef", index
    // 5 and count 10 take min(10, 2) = 2 bytes and leave "abcd".
    if (index >= 1 && index <= bytes.size() && count > 0) {
        const std::int64_t taken = std::min<std::int64_t>(count, bytes.size() - index + 1);
        bytes.remove(qsizetype(index - 1), qsizetype(taken));
    }
    // Stored even when nothing was removed, so a value that was not text becomes text.
    text = Variant(textOf(bytes));
}

// TObject's members: nil raises CheckNil's error before anything else.
TObject *selfOf(TObject *instance)
{
    return CheckNil(instance);
}

void freeObject(Variant &, TObject *instance, Variant *, int)
{
    selfOf(instance)->Free();
}

// Our objects have no managed fields to finalise apart from their destruction.
void cleanupInstance(Variant &, TObject *instance, Variant *, int)
{
    selfOf(instance);
}

void className(Variant &result, TObject *instance, Variant *, int)
{
    result = Variant(selfOf(instance)->ClassName());
}

void classNameIs(Variant &result, TObject *instance, Variant *args, int high)
{
    // The instance is checked before the argument count, so a nil instance raises its own error
    // even when the argument is missing too.
    TObject *self = selfOf(instance);
    binding::checkArgCount(high, 1);
    result = Variant(self->ClassNameIs(args[0].toString()));
}

// The class model records no instance sizes, and an object may live on the stack, so the
// allocator is not asked: the size of the root part is what is known for every instance.
void instanceSize(Variant &result, TObject *instance, Variant *, int)
{
    selfOf(instance);
    result = Variant(static_cast<long long>(sizeof(TObject)));
}

// A message given as its number or as an array (number, WParam, LParam); the handler's result
// is written back as an integer.
TMessage messageOf(const Variant &value)
{
    TMessage message;
    if (value.isArray()) {
        if (VarArrayDimCount(value) != 1)
            throw EVariantError(QString::fromUtf16(scripthostmsg::kMessageArrayExpected));
        // The bounds come from the array, so it may start at any index, and items past its end
        // read as 0. An array 1..2 holding (1024, 7) gives Msg 1024, WParam 7 and, as 1 + 2 > 2,
        // LParam 0.
        const int low = VarArrayLowBound(value, 1);
        const int high = VarArrayHighBound(value, 1);
        const auto item = [&](int offset) {
            return low + offset <= high ? VarArrayGet(value, low + offset) : Variant(0);
        };
        // Read as 64 bits first, so a number from 2^31 to 2^32 - 1 reaches the unsigned field
        // whole.
        message.Msg = std::uint32_t(item(0).toInt64());
        message.WParam = std::intptr_t(item(1).toInt64());
        message.LParam = std::intptr_t(item(2).toInt64());
        return message;
    }
    if (!VarIsOrdinal(value))
        throw EVariantError(QString::fromUtf16(scripthostmsg::kMessageExpected));
    message.Msg = std::uint32_t(value.toInt64());
    return message;
}

// One body serves two rows; Default picks the virtual route at compile time. The message is a
// local, so a handler's changes to WParam or LParam are dropped and Result alone gets back,
// replacing the number or array that was passed.
template<bool Default> void dispatch(Variant &, TObject *instance, Variant *args, int high)
{
    TObject *self = selfOf(instance);
    binding::checkArgCount(high, 1);
    TMessage message = messageOf(args[0]);
    if constexpr (Default)
        self->DefaultHandler(message);
    else
        self->Dispatch(message);
    args[0] = Variant(static_cast<long long>(message.Result));
}

std::uint16_t ioResult()
{
    return std::uint16_t(IOResult());
}

// Raw copies between values' storage are refused: nothing is read or written.
void move(const Variant &, Variant &, std::int64_t)
{
    throw TKIVError(QString::fromUtf16(scripthostmsg::kMoveRefused));
}

std::int32_t paramCount()
{
    return ParamCount();
}

QString paramStr(std::int32_t index)
{
    // The range is tested here, so ParamStr is asked for 0 to ParamCount only; another index gives
    // an empty text and no error.
    return index >= 0 && index <= ParamCount() ? ParamStr(index) : QString();
}

void randomize()
{
    Randomize();
}

Variant upCase(const QString &text)
{
    // front() needs at least one character, so an empty text leaves here with a default Variant.
    if (text.isEmpty())
        return {};
    const QChar first = text.front();
    const char16_t c = first.unicode();
    // One character comes back, and only a to z change: "hello" gives "H", "я" stays "я".
    return Variant(QString(c >= u'a' && c <= u'z' ? QChar(c - u'a' + u'A') : first));
}

void varClear(Variant &value)
{
    value.clear();
}

std::uint16_t varType(const Variant &value)
{
    return VarType(value);
}

Variant varAsType(const Variant &value, std::int64_t type)
{
    return VarAsType(value, TVarType(type));
}

bool varIsEmpty(const Variant &value)
{
    // Empty and Null are separate states: this is false for a Null value, as varIsNull is for an
    // empty one.
    return VarType(value) == varEmpty;
}

bool varIsNull(const Variant &value)
{
    return VarType(value) == varNull;
}

QString varToStr(const Variant &value)
{
    return VarToStr(value);
}

Variant varFromDateTime(const Variant &value)
{
    return Variant::fromDateTime(value.toDouble());
}

Variant varToDateTime(const Variant &value)
{
    return Variant::fromDateTime(value.toDateTime());
}

Variant varArrayOf(const Variant &value)
{
    return VarArrayOf({value});
}

std::int32_t varArrayDimCount(const Variant &value)
{
    return VarArrayDimCount(value);
}

std::int32_t varArrayLowBound(const Variant &value, std::int32_t dimension)
{
    return VarArrayLowBound(value, dimension);
}

std::int32_t varArrayHighBound(const Variant &value, std::int32_t dimension)
{
    return VarArrayHighBound(value, dimension);
}

void varArrayRef(Variant &, TObject *, Variant *, int) { }

bool varIsArray(const Variant &value)
{
    return VarIsArray(value);
}

void uniqueString(Variant &text)
{
    QString own = text.toString();
    // Copies of a QString share one buffer until one of them is written; detach gives this text
    // its own before it is stored back.
    own.detach();
    text = Variant(own);
}

const ClassInfo *const kObject = TObject::classInfo();

// Hand-written rows bypass routineCallback, so a callback that reads args has to check their count
// itself. Their mode list has an entry for the argument: 1 for the message that dispatch writes
// back, 0 where the callback leaves it alone. Print and PrintError share one function.
TBindingTable systemTable()
{
    return {
        RoutineProcRow<&halt0>(u"Halt0"_s),
        RoutineProcRow<&halt>(u"Halt"_s),
        RoutineProcRow<&print>(u"Print"_s),
        RoutineProcRow<&print>(u"PrintError"_s),
        ConstRow(u"pi"_s, Variant(std::numbers::pi)),
        RoutineProcRow<&setLength>(u"SetLength"_s),
        RoutineFuncRow<&length>(u"Length"_s),
        RoutineProcRow<&insert>(u"Insert"_s),
        RoutineFuncRow<&pos>(u"Pos"_s),
        RoutineFuncRow<&copy>(u"Copy"_s),
        RoutineProcRow<&remove>(u"Delete"_s),
        HandProcRow(u"TOBJECT.FREE"_s, kObject, &freeObject, {}),
        HandProcRow(u"TOBJECT.CLEANUPINSTANCE"_s, kObject, &cleanupInstance, {}),
        HandFuncRow(u"TOBJECT.CLASSNAME"_s, kObject, &className, {}),
        HandFuncRow(u"TOBJECT.CLASSNAMEIS"_s, kObject, &classNameIs, {0}),
        HandFuncRow(u"TOBJECT.INSTANCESIZE"_s, kObject, &instanceSize, {}),
        HandProcRow(u"TOBJECT.DISPATCH"_s, kObject, &dispatch<false>, {1}),
        HandProcRow(u"TOBJECT.DEFAULTHANDLER"_s, kObject, &dispatch<true>, {1}),
        RoutineFuncRow<&ioResult>(u"IORESULT"_s),
        RoutineProcRow<&move>(u"MOVE"_s),
        RoutineFuncRow<&paramCount>(u"PARAMCOUNT"_s),
        RoutineFuncRow<&paramStr>(u"PARAMSTR"_s),
        RoutineProcRow<&randomize>(u"RANDOMIZE"_s),
        RoutineFuncRow<&upCase>(u"UPCASE"_s),
        RoutineProcRow<&varClear>(u"VARCLEAR"_s),
        RoutineFuncRow<&varType>(u"VARTYPE"_s),
        RoutineFuncRow<&varAsType>(u"VARASTYPE"_s),
        RoutineFuncRow<&varIsEmpty>(u"VARISEMPTY"_s),
        RoutineFuncRow<&varIsNull>(u"VARISNULL"_s),
        RoutineFuncRow<&varToStr>(u"VARTOSTR"_s),
        RoutineFuncRow<&varFromDateTime>(u"VARFROMDATETIME"_s),
        RoutineFuncRow<&varToDateTime>(u"VARTODATETIME"_s),
        RoutineFuncRow<&varArrayOf>(u"VARARRAYOF"_s),
        RoutineFuncRow<&varArrayDimCount>(u"VARARRAYDIMCOUNT"_s),
        RoutineFuncRow<&varArrayLowBound>(u"VARARRAYLOWBOUND"_s),
        RoutineFuncRow<&varArrayHighBound>(u"VARARRAYHIGHBOUND"_s),
        HandFuncRow(u"VARARRAYREF"_s, nullptr, &varArrayRef, {0}),
        RoutineFuncRow<&varIsArray>(u"VARISARRAY"_s),
        RoutineProcRow<&uniqueString>(u"UNIQUESTRING"_s),
    };
}

} // namespace

TScriptExitHook SetScriptExitHook(TScriptExitHook hook)
{
    // A moved-from std::function has unspecified content, so the new hook must be assigned
    // straight after the move. A caller that wants the old hook back later has to keep the answer.
    TScriptExitHook previous = std::move(exitHook());
    exitHook() = std::move(hook);
    return previous;
}

int HaltExitCode(long long code)
{
    // Without the cap, 256 would have the low byte 0 and look like success. Below 0, -1 gives 255
    // and -256 gives 0.
    if (code > 255)
        return 255;
    return int(static_cast<unsigned long long>(code) & 0xFF);
}

void RegisterSystemScriptLib()
{
    RegisterBindingTable(systemTable());
}

} // namespace kiv
