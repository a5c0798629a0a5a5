#pragma once

#include "platform/core/variant.h"

#include <cstddef>

namespace kiv {

// Kinds of an open array of constants, with the codes callers test.
inline constexpr int vtInteger = 0;
inline constexpr int vtBoolean = 1;
inline constexpr int vtChar = 2;
inline constexpr int vtExtended = 3;
inline constexpr int vtString = 4;
inline constexpr int vtPointer = 5;
inline constexpr int vtPChar = 6;
inline constexpr int vtObject = 7;
inline constexpr int vtClass = 8;
inline constexpr int vtWideChar = 9;
inline constexpr int vtPWideChar = 10;
inline constexpr int vtAnsiString = 11;
inline constexpr int vtCurrency = 12;
inline constexpr int vtVariant = 13;
inline constexpr int vtInterface = 14;
inline constexpr int vtWideString = 15;
inline constexpr int vtInt64 = 16;
inline constexpr int vtQWord = 17;
inline constexpr int vtUnicodeString = 18;

// One entry of an open array of constants: routines that describe or format their arguments take
// std::initializer_list<ConstArg>, so a call reads Format(u"%s: %d"_s, {name, count}). An entry
// lives for the call only: objects, classes and pointers are held as they are, not owned.
class ConstArg
{
public:
    ConstArg(int value);
    ConstArg(short value);
    ConstArg(unsigned short value);
    ConstArg(signed char value);
    ConstArg(unsigned char value);
    ConstArg(unsigned int value);
    ConstArg(long value);
    ConstArg(long long value);
    ConstArg(unsigned long value);
    ConstArg(unsigned long long value);
    ConstArg(bool value);
    ConstArg(char value); // Latin-1
    ConstArg(QChar value);
    ConstArg(float value);
    ConstArg(double value);
    ConstArg(Currency value);
    ConstArg(const char *utf8);
    ConstArg(const char16_t *text);
    ConstArg(const QString &text);
    ConstArg(const Variant &value);
    ConstArg(const IInterfacePtr &value);
    ConstArg(TObject *object);
    ConstArg(const ClassInfo *classInfo);
    ConstArg(const void *pointer);
    ConstArg(std::nullptr_t);

    // The vt code.
    int kind() const { return m_kind; }
    bool isText() const;
    bool isInteger() const;
    bool isFloat() const;
    // The value of the value kinds (numbers, texts, characters, currency, variants, interfaces);
    // Unassigned for objects, classes and pointers.
    const Variant &value() const { return m_value; }
    TObject *object() const;
    const ClassInfo *classInfo() const;
    const void *pointer() const { return m_pointer; }

private:
    ConstArg(int kind, Variant value);

    int m_kind;
    Variant m_value;
    const void *m_pointer = nullptr;
};

} // namespace kiv
