#pragma once

#include "platform/core/variant.h"

#include <QStringView>

#include <cstdint>

namespace kiv {

// Token codes. A single-character symbol is its own character code (1..255), so the compiler
// writes '(' or ';' where it expects one.
enum TTokenCode : std::int32_t {
    tkEnd = 0,
    tkIdent = 256, // also a text between backquotes
    tkString = 257,
    tkNumber = 258, // decimal digits, or upper-case hexadecimal digits after "$"
    tkHex = 262, // "0x" and hexadecimal digits; the text is what follows the prefix

    kwProgram = 1000,
    kwLabel = 1001,
    kwGoto = 1002,
    kwVar = 1003,
    kwBegin = 1004,
    kwEnd = 1005,
    kwAnd = 1006,
    kwOr = 1007,
    kwXor = 1008,
    kwNot = 1009,
    kwShl = 1010,
    kwShr = 1011,
    kwDiv = 1012,
    kwMod = 1013,
    kwTrue = 1014,
    kwFalse = 1015,
    kwIf = 1016,
    kwThen = 1017,
    kwElse = 1018,
    kwWhile = 1019,
    kwRepeat = 1020,
    kwUntil = 1021,
    kwFor = 1022,
    kwTo = 1023,
    kwDownTo = 1024,
    kwDo = 1025,
    kwNil = 1027,
    kwInitialization = 1031,
    kwFinalization = 1032,
    kwClass = 1033,
    kwType = 1034,
    kwConstructor = 1035,
    kwDestructor = 1036,
    kwUses = 1037,
    kwUnit = 1038,
    kwInterface = 1039,
    kwImplementation = 1040,
    kwProcedure = 1041,
    kwPrivate = 1042,
    kwPublic = 1043,
    kwProtected = 1044,
    kwPublished = 1045,
    kwFunction = 1046,
    kwConst = 1047,
    kwProperty = 1048,
    kwVirtual = 1049,
    kwOverride = 1050,
    kwDynamic = 1051,
    kwRecord = 1052,
    kwForward = 1053,
    kwIndex = 1054,
    kwRead = 1055,
    kwWrite = 1056,
    kwStored = 1057,
    kwDefault = 1058,
    kwAbstract = 1059,
    kwInherited = 1060,
    kwStdcall = 1069,
    kwBreak = 1101,
    kwContinue = 1102,
    kwExit = 1103,
    kwReturn = 1104,
};

// One token of a script text. Text is a view into the reader's source and lives as long as the
// reader: the word as written for names and keywords, the digits of a number, the contents of a
// quoted text; empty for symbols and the end of the text.
struct TToken
{
    std::int32_t Code = tkEnd;
    QStringView Text;
    int Line = 1; // where the token starts; a quoted text may end on a later line
    qsizetype Offset = 0; // of the token's first character in the source

    bool isKeyword() const { return Code >= kwProgram; }
    // The token's value as scripts see it: the text as a string, the integer 0 for symbols and
    // the end of the text.
    Variant Value() const;
};

} // namespace kiv
