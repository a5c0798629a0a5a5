/*
 * Checks that acquires and releases of the shared bitmap are counted: it is created by the first
 * acquire, handed out again by later ones and freed by the last release. A WeakRef observes its
 * end without keeping it alive.
 */
#include "foundation/forms/kivlibforms.h"
#include "platform/classes/weakref.h"
#include "platform/forms/graphics/trasterimage.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(SharedBitmapTest, theBitmapLivesWhileAnAcquireIsNotReleased)
{
    TBitmap *first = AcquireSharedBitmap();
    ASSERT_NE(first, nullptr);
    const WeakRef<TBitmap> handle(first);
    // The size marks this bitmap, so the width read after the first release shows it is still the
    // same one.
    first->SetSize(16, 8);
    EXPECT_EQ(AcquireSharedBitmap(), first);
    ReleaseSharedBitmap();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Width(), 16);
    ReleaseSharedBitmap();
    EXPECT_FALSE(handle);
}

TEST(SharedBitmapTest, anExtraReleaseIsHarmlessAndTheNextAcquireMakesAFreshBitmap)
{
    // Nothing is acquired in this test yet, so this release has no partner.
    ReleaseSharedBitmap();
    TBitmap *bitmap = AcquireSharedBitmap();
    const WeakRef<TBitmap> handle(bitmap);
    EXPECT_EQ(bitmap->Width(), 0);
    ReleaseSharedBitmap();
    ReleaseSharedBitmap();
    EXPECT_FALSE(handle);
    // The extra release left no debt: one acquire and one release still pair.
    const WeakRef<TBitmap> next(AcquireSharedBitmap());
    EXPECT_TRUE(next);
    ReleaseSharedBitmap();
    EXPECT_FALSE(next);
}

} // namespace
} // namespace kiv
