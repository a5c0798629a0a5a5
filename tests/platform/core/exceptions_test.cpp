/*
 * Checks that Abort raises an EAbort that handlers for Exception also catch, that a message can be
 * changed in place, and that I/O errors carry their system number.
 */
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(Exceptions, abortIsAnExceptionOfTheFamily)
{
    try {
        Abort();
        FAIL() << "Abort returned";
    } catch (const Exception &e) {
        EXPECT_NE(dynamic_cast<const EAbort *>(&e), nullptr);
    }
}

TEST(Exceptions, messageCanBeExtendedInPlaceAndWhatFollows)
{
    EConvertError e(QStringLiteral("Ошибка"));
    e.setMessage(e.message() + QStringLiteral("\nстрока 3"));
    EXPECT_EQ(e.message(), QStringLiteral("Ошибка\nстрока 3"));
    // what() must reflect the extended text, in UTF-8, not the text given at construction.
    EXPECT_STREQ(e.what(), "Ошибка\nстрока 3");
}

TEST(Exceptions, ioErrorsKeepTheSystemErrorNumber)
{
    EXPECT_EQ(EInOutError(QStringLiteral("x"), 2).errorCode(), 2);
    EXPECT_EQ(EOSError(QStringLiteral("x"), 13).errorCode(), 13);
}

} // namespace
} // namespace kiv
