/*
 * Runs the argument describer, the raising checks and the object casts over a small component
 * hierarchy in which TSumDesc derives from TListDesc while TFieldDesc stands apart. The text tests
 * are tables of rows holding a lambda and its expected text, so a text is built, or an exception
 * raised and caught, when the loop reaches its row. Messages of the checks are put together from
 * the same kinds of pieces that the first table pins down, so a changed separator shows up in both
 * tables. The cast tests compare returned pointers and cover the matching, the wrong class and the
 * nil outcome.
 */
#include "foundation/kivsys.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TFieldDesc : public TComponent
{
    KIV_CLASS(TFieldDesc, TComponent)

protected:
    using TComponent::TComponent;
};

class TListDesc : public TComponent
{
    KIV_CLASS(TListDesc, TComponent)

protected:
    using TComponent::TComponent;
};

class TSumDesc : public TListDesc
{
    KIV_CLASS(TSumDesc, TListDesc)

protected:
    using TListDesc::TListDesc;
};

// The call is stored rather than its result, so it runs under the row's own trace and a failure
// names the row.
struct DescribeCase
{
    const char *name;
    std::function<QString()> describe;
    QString expected;
};

TEST(KivSysDescribeArgs, EachKindAddsItsPiece)
{
    OwnedPtr<TFieldDesc> amount(TFieldDesc::Create(nullptr));
    amount->SetName(u"Amount"_s);
    OwnedPtr<TListDesc> unnamed(TListDesc::Create(nullptr));
    int someValue = 0;
    // Rows capture the locals above by reference, so those have to outlive the table.
    const DescribeCase cases[] = {
        {"integer",
            [] {
                // A piece carries its separator in front, which is why even the first one starts
                // with dots.
                return DescribeArgs({42, -7});
            },
            u" ... 42 ... -7"_s},
        {"int64", [] { return DescribeArgs({std::int64_t(1) << 40}); }, u" ... 1099511627776"_s},
        {"boolean uses two dots",
            [] {
                return DescribeArgs({false, true});
            },
            u" .. False .. True"_s},
        {"character",
            [] {
                return DescribeArgs({'x', QChar(u'Ж')});
            },
            u" ... 'x' ... 'Ж'"_s},
        {"float", [] { return DescribeArgs({2.5}); }, u" ... 2,5"_s},
        {"texts in double quotes",
            [] {
                // A narrow literal and a QString end up in the same quoted form.
                return DescribeArgs({"C", u"wide"_s});
            },
            u" ... \"C\" ... \"wide\""_s},
        {"nil pointer", [] { return DescribeArgs({static_cast<const void *>(nullptr)}); },
            u" ... nil"_s},
        {"non-nil pointer adds nothing",
            [&] {
                // The pointer leaves neither text nor separator, so the result starts directly
                // with the piece for 1.
                return DescribeArgs({static_cast<const void *>(&someValue), 1});
            },
            u" ... 1"_s},
        {"named object", [&] { return DescribeArgs({amount.get()}); }, u" ... TFieldDesc.Amount"_s},
        {"unnamed object", [&] { return DescribeArgs({unnamed.get()}); }, u" ... TListDesc."_s},
        {"nil object", [] { return DescribeArgs({static_cast<TObject *>(nullptr)}); },
            u" ... nil"_s},
        {"class", [] { return DescribeArgs({TListDesc::classInfo()}); }, u" ... TListDesc"_s},
        {"variant",
            [] {
                // Null contributes an empty text but keeps its separator, hence the trailing dots
                // after v.
                return DescribeArgs({Variant(u"v"_s), Null()});
            },
            u" ... v ... "_s},
        {"currency adds nothing", [] { return DescribeArgs({Currency::fromInt64(1)}); }, QString()},
        {"empty", [] { return DescribeArgs({}); }, QString()},
    };
    for (const DescribeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.describe(), c.expected);
    }
}

TEST(KivSysAssertions, MessagesNameTheArguments)
{
    OwnedPtr<TFieldDesc> amount(TFieldDesc::Create(nullptr));
    amount->SetName(u"Amount"_s);
    TObject *nothing = nullptr;
    // CheckNil raises when its argument is nil. CheckClassOrNil lets nil pass, yet reports a wrong
    // class under the name CheckClass, so its row expects the same text as the row before it.
    const DescribeCase cases[] = {
        {"CheckNil", [&] { return messageOf<TKIVError>([&] { CheckNil(nothing); }); },
            u" ... \"CheckNil\" ... \"Slf = nil\""_s},
        {"CheckClass of nil",
            [&] {
                return messageOf<TKIVError>([&] { CheckClass(nothing, TListDesc::classInfo()); });
            },
            u" ... \"CheckClass\" ... \"Slf = nil\" ... \"is not\" ... TListDesc"_s},
        {"CheckClass of another class",
            [&] { return messageOf<TKIVError>([&] { CheckClass<TListDesc>(amount.get()); }); },
            u" ... \"CheckClass\" ... TFieldDesc.Amount ... \"is not\" ... TListDesc"_s},
        {"CheckClassOrNil of another class",
            [&] { return messageOf<TKIVError>([&] { CheckClassOrNil<TListDesc>(amount.get()); }); },
            u" ... \"CheckClass\" ... TFieldDesc.Amount ... \"is not\" ... TListDesc"_s},
        {"RaiseArgsError",
            [] { return messageOf<TKIVError>([] {
                     // The separator belongs to the argument kind: three dots before the string
                     // and the integer, two before the Boolean.
                     RaiseArgsError({"Open", 3, true});
                 }); },
            u" ... \"Open\" ... 3 .. True"_s},
    };
    for (const DescribeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.describe(), c.expected);
    }
}

TEST(KivSysAssertions, CastsAnswerTheObjectOrNil)
{
    OwnedPtr<TSumDesc> sum(TSumDesc::Create(nullptr));
    OwnedPtr<TFieldDesc> field(TFieldDesc::Create(nullptr));
    TObject *nothing = nullptr;

    // A TSumDesc passes as its ancestor TListDesc, and the check hands back the same object.
    EXPECT_EQ(CheckClass<TListDesc>(sum.get()), sum.get());
    EXPECT_EQ(CheckNil(sum.get()), sum.get());
    EXPECT_EQ(CheckClassOrNil<TListDesc>(nothing), nullptr);
    EXPECT_EQ(AsClassOrNil<TListDesc>(nothing), nullptr);
    // AsClassOrNil turns a wrong class into nil where CheckClassOrNil would raise.
    EXPECT_EQ(AsClassOrNil<TListDesc>(field.get()), nullptr);
    EXPECT_EQ(AsClassOrNil<TListDesc>(sum.get()), sum.get());
    // Nil on either side, object or class, answers false and does not raise.
    EXPECT_FALSE(InheritsFromClass(nothing, TListDesc::classInfo()));
    EXPECT_FALSE(InheritsFromClass(sum.get(), nullptr));
    EXPECT_TRUE(InheritsFromClass(sum.get(), TComponent::classInfo()));

    // Starts as a non-null dummy, so the nullptr check below proves that a failed cast clears it.
    // The dummy is compared but never dereferenced.
    TListDesc *out = reinterpret_cast<TListDesc *>(&out);
    EXPECT_FALSE(TryCastObject(field.get(), out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(TryCastObject(sum.get(), out));
    EXPECT_EQ(out, sum.get());
}

TEST(KivSysAssertions, VarRecAnsiStringReadsTextEntries)
{
    EXPECT_EQ(VarRecAnsiString(ConstArg(u"text"_s)), u"text"_s);
    EXPECT_EQ(VarRecAnsiString(ConstArg("c")), u"c"_s);
    // An integer entry is not converted to the text 5; it gives an empty string.
    EXPECT_EQ(VarRecAnsiString(ConstArg(5)), QString());
}

} // namespace
} // namespace kiv
