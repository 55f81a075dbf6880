// Placing small pictures on atlas pages: no two rectangles (with their
// padding) overlap or leave the page, the reserved square stays free,
// pages fill in arrival order, each new page twice the last, and emptied
// pages are filled again.
#include "platform/render/atlas_packer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Rect {
    int page, x0, y0, x1, y1;  // with padding
};

bool overlap(const Rect& a, const Rect& b) {
    return a.page == b.page && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

TEST(AtlasPacker, PlacesWithoutOverlapInsideThePageAndAroundTheReservedSquare) {
    constexpr int kSize = 256, kPad = 2, kReserved = 4;
    lk::AtlasPacker packer(kSize, kSize, kPad, kReserved);
    std::vector<Rect> placed;
    for (int page = 0; page < 32; ++page) placed.push_back({page, 0, 0, kReserved + 2 * kPad, kReserved + 2 * kPad});
    // Mixed sizes, as a scene's pictures arrive: tall, wide, tiny, square.
    const int sizes[][2] = {{60, 12}, {7, 3}, {30, 60}, {1, 1}, {48, 48}, {13, 40}, {60, 60}, {2, 9}};
    for (int i = 0; i < 300; ++i) {
        const int w = sizes[i % 8][0], h = sizes[i % 8][1];
        const auto at = packer.place(w, h);
        ASSERT_TRUE(at) << i;
        ASSERT_LT(at->page, 32);
        const Rect r{at->page, at->x - kPad, at->y - kPad, at->x + w + kPad, at->y + h + kPad};
        EXPECT_GE(r.x0, 0);
        EXPECT_GE(r.y0, 0);
        EXPECT_LE(r.x1, kSize);
        EXPECT_LE(r.y1, kSize);
        for (const Rect& o : placed) ASSERT_FALSE(overlap(r, o)) << "rectangle " << i << " on page " << r.page;
        placed.push_back(r);
    }
    EXPECT_GT(packer.page_count(), 1);
}

TEST(AtlasPacker, FillsTheNewestPageOnlyAndRefillsEmptiedOnes) {
    lk::AtlasPacker packer(64, 64, 1);
    // Only small rectangles belong on a page (a quarter of it at most, padding included).
    EXPECT_TRUE(packer.fits(14, 14));
    EXPECT_FALSE(packer.fits(15, 14));
    EXPECT_FALSE(packer.fits(0, 3));
    EXPECT_FALSE(packer.place(40, 4));

    int last_page = 0;
    for (int i = 0; i < 40; ++i) {
        const auto at = packer.place(14, 14);  // 16 a page
        ASSERT_TRUE(at);
        EXPECT_GE(at->page, last_page) << "a new picture never goes back to an older page";
        last_page = at->page;
    }
    EXPECT_EQ(packer.page_count(), 3);
    // A small picture after the full first pages still goes to the newest.
    EXPECT_EQ(packer.place(2, 2)->page, 2);

    packer.clear_page(0);
    EXPECT_EQ(packer.live_pages(), 2);
    // The small one opened a shelf of its own; four more rows' worth fit below it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(packer.place(14, 14)->page, 2) << "the newest page first";
    const auto reused = packer.place(14, 14);
    EXPECT_EQ(reused->page, 0) << "then the emptied page, from its top left";
    EXPECT_EQ(reused->x, 1);
    EXPECT_EQ(reused->y, 1);
    EXPECT_EQ(packer.page_count(), 3);
}

TEST(AtlasPacker, EachNewPageIsTwiceTheLastUpToTheLargest) {
    lk::AtlasPacker packer(64, 256, 1);
    std::vector<int> sizes;
    for (int i = 0; i < 700; ++i) {  // 25, 100 and 441 fit on the first three
        const auto at = packer.place(10, 10);
        ASSERT_TRUE(at);
        if (at->page == static_cast<int>(sizes.size())) sizes.push_back(packer.page_size(at->page));
    }
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_EQ(sizes[0], 64);
    EXPECT_EQ(sizes[1], 128);
    EXPECT_EQ(sizes[2], 256);
    EXPECT_EQ(sizes[3], 256);

    // A picture wider than the newest page opens one big enough for it.
    lk::AtlasPacker fresh(64, 512, 1);
    EXPECT_EQ(fresh.place(4, 4)->page, 0);
    const auto big = fresh.place(100, 30);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->page, 1);
    EXPECT_EQ(fresh.page_size(1), 128);
    EXPECT_FALSE(fresh.place(127, 3)) << "beyond a quarter of the largest page";
}

}  // namespace
