#pragma once

#include "platform/classes/setof.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kiv {

class ClassInfo;
struct InterfaceId;

// Type kinds with their ordinals; Boolean is a kind of its own.
enum TTypeKind : std::uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkSet,
    tkMethod,
    tkSString,
    tkLString,
    tkAString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkClass,
    tkObject,
    tkWChar,
    tkBool,
    tkInt64,
    tkQWord,
    tkDynArray,
    tkInterfaceRaw,
    tkProcVar,
    tkUString,
    tkUChar,
    tkHelper,
    tkFile,
    tkClassRef,
    tkPointer
};

// The range type of an ordinal.
enum class TOrdType : std::uint8_t {
    otSByte,
    otUByte,
    otSWord,
    otUWord,
    otSLong,
    otULong,
    otSQWord,
    otUQWord
};
enum class TFloatType : std::uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

enum TMethodKind : std::uint8_t {
    mkProcedure,
    mkFunction,
    mkConstructor,
    mkDestructor,
    mkClassProcedure,
    mkClassFunction,
    mkClassConstructor,
    mkClassDestructor,
    mkOperatorOverload,
    mkSafeProcedure,
    mkSafeFunction
};

enum TParamFlag : std::uint8_t { pfVar, pfConst, pfArray, pfAddress, pfReference, pfOut, pfResult };
using TParamFlags = SetOf<TParamFlag>;

// The run-time description of a type: its kind and name, and per kind the range, the member names
// of an enumeration, the element type of a set, the class, the interface, or the signature of an
// event type. Instances live as long as the program (function-local statics).
class TypeInfo
{
public:
    struct Param
    {
        QString name;
        TParamFlags flags;
        const TypeInfo *type = nullptr;
    };

    static TypeInfo ordinal(const QString &name, TTypeKind kind, TOrdType ordType,
        std::int64_t minValue, std::int64_t maxValue);
    // Members listed as the enumeration is written: "alNone, alTop, alBottom".
    static TypeInfo enumeration(const QString &name, const QString &memberList);
    static TypeInfo boolean();
    static TypeInfo set(const QString &name, const TypeInfo *elementType);
    static TypeInfo floating(const QString &name, TFloatType floatType);
    static TypeInfo string(const QString &name, TTypeKind kind);
    static TypeInfo variant(const QString &name);
    static TypeInfo forClass(const QString &name, const ClassInfo *classType);
    static TypeInfo interface(const InterfaceId &id);
    static TypeInfo method(const QString &name, TMethodKind kind, std::vector<Param> params,
        const TypeInfo *resultType);

    TTypeKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    // Integer, char, enumeration, Boolean, set and wide-char kinds.
    bool isOrdinal() const;

    TOrdType ordType() const { return m_ordType; }
    std::int64_t minValue() const { return m_minValue; }
    std::int64_t maxValue() const { return m_maxValue; }
    const QStringList &enumNames() const { return m_names; }
    const TypeInfo *elementType() const { return m_elementType; }
    TFloatType floatType() const { return m_floatType; }
    const ClassInfo *classType() const { return m_classType; }
    const InterfaceId *interfaceId() const { return m_interfaceId; }
    TMethodKind methodKind() const { return m_methodKind; }
    const std::vector<Param> &params() const { return m_params; }
    const TypeInfo *resultType() const { return m_resultType; }

private:
    TypeInfo(const QString &name, TTypeKind kind);

    QString m_name;
    TTypeKind m_kind;
    TOrdType m_ordType = TOrdType::otSLong;
    TFloatType m_floatType = TFloatType::ftDouble;
    TMethodKind m_methodKind = mkProcedure;
    std::int64_t m_minValue = 0;
    std::int64_t m_maxValue = 0;
    QStringList m_names;
    const TypeInfo *m_elementType = nullptr;
    const ClassInfo *m_classType = nullptr;
    const InterfaceId *m_interfaceId = nullptr;
    std::vector<Param> m_params;
    const TypeInfo *m_resultType = nullptr;
};

// The member name of an ordinal ("" when out of range); integer kinds answer the decimal text.
QString GetEnumName(const TypeInfo *type, std::int64_t value);
// The ordinal of a member name, ignoring case; -1 when there is no such member.
int GetEnumValue(const TypeInfo *type, const QString &name);
// "[fsBold,fsItalic]" (or without the brackets); "[]" for the empty set.
QString SetToString(const TypeInfo *setType, std::uint64_t bits, bool brackets = true);
// Reads the text form, brackets optional, ignoring blanks and case. An unknown member raises
// EPropertyConvertError.
std::uint64_t StringToSet(const TypeInfo *setType, const QString &text);

} // namespace kiv

// Declares an enumeration and its type information; members take ordinals 0, 1, 2 … in order:
//   KIV_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
// Use at namespace scope; the type information is found through typeInfoOf(const TAlignment *).
#define KIV_ENUM(Name, ...)                                                                        \
    enum Name : int { __VA_ARGS__ };                                                               \
    KIV_ENUM_INFO(Name, __VA_ARGS__)

// Type information for an enumeration declared elsewhere (its members numbered 0, 1, 2 …).
#define KIV_ENUM_INFO(Name, ...)                                                                   \
    inline const ::kiv::TypeInfo *typeInfoOf(const Name *)                                         \
    {                                                                                              \
        static const ::kiv::TypeInfo info                                                          \
            = ::kiv::TypeInfo::enumeration(QStringLiteral(#Name), QStringLiteral(#__VA_ARGS__));   \
        return &info;                                                                              \
    }

// The same, with the members as one text ("a, b, c"; a final comma is allowed), for member lists
// generated from an X-list.
#define KIV_ENUM_INFO_NAMED(Name, memberText)                                                      \
    inline const ::kiv::TypeInfo *typeInfoOf(const Name *)                                         \
    {                                                                                              \
        static const ::kiv::TypeInfo info                                                          \
            = ::kiv::TypeInfo::enumeration(QStringLiteral(#Name), QStringLiteral(memberText));     \
        return &info;                                                                              \
    }

// Declares a named set type over an enumeration declared with KIV_ENUM:
//   KIV_SET(TFontStyles, TFontStyle)
#define KIV_SET(Name, Enum)                                                                        \
    class Name : public ::kiv::SetOf<Enum>                                                         \
    {                                                                                              \
    public:                                                                                        \
        using SetOf::SetOf;                                                                        \
        constexpr Name(::kiv::SetOf<Enum> set)                                                     \
            : SetOf(set)                                                                           \
        { }                                                                                        \
    };                                                                                             \
    inline const ::kiv::TypeInfo *typeInfoOf(const Name *)                                         \
    {                                                                                              \
        static const ::kiv::TypeInfo info = ::kiv::TypeInfo::set(                                  \
            QStringLiteral(#Name), typeInfoOf(static_cast<const Enum *>(nullptr)));                \
        return &info;                                                                              \
    }
