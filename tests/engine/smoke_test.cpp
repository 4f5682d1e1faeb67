// The headless library is usable: memory bitmaps draw and read back.
#include <allegro.h>
#include <gtest/gtest.h>

TEST(Headless, MemoryBitmapRoundTrip)
{
    set_color_depth(32);
    BITMAP *bmp = create_bitmap(8, 8);
    ASSERT_NE(bmp, nullptr);
    clear_to_color(bmp, makecol(1, 2, 3));
    EXPECT_EQ(getpixel(bmp, 4, 4), makecol(1, 2, 3));
    destroy_bitmap(bmp);
}
