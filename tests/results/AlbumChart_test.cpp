/*
 * Checks the chart of sticker boxes: where a place lies, how a box looks in each style, and how an
 * empty album is drawn. Places count from 1, with 65 boxes to a row, 7 pixels from box to box and
 * 15 from row to row. The checks count pixels by colour within a box or over the whole page, so
 * that a wrong or stray pixel changes a total. Others draw on a prepared page both step by step
 * and at once, and expect the same result.
 */
#include "results/AlbumChart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/Probe.h"

namespace fig {
namespace {

using test::countColour;
using test::Rect;

// The right and bottom edges are included: the last column starts at 30 + 64 * 7 = 478 and ends at
// 482, the last row starts at 30 + 15 * 15 = 255 and ends at 263.
constexpr Rect chart{30, 30, 482, 263};
// Each corner belongs to two sides, hence the - 4: 10 + 18 - 4 = 24, which with the 21 inside
// pixels makes the 45 of the box.
constexpr int outlinePixels = 2 * 5 + 2 * 9 - 4;  // a 5 by 9 outline
constexpr int insidePixels = 3 * 7;

Rect boxOf(int place) {
    const Point corner = stickerPlaceBox(place);
    return {corner.x, corner.y, corner.x + 4, corner.y + 8};
}

Rect insideOf(int place) {
    const Rect box = boxOf(place);
    return {box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
}

// The box of the place shows exactly this outline and inside colour.
void expectBox(const Canvas& page, int place, int outline, int inside) {
    // With equal colours, as in the hidden style, the count over the box is all 45 pixels, so the
    // 21 inside ones are taken off to leave the 24 of the outline.
    EXPECT_EQ(countColour(page, boxOf(place), outline) - (outline == inside ? insidePixels : 0),
              outlinePixels)
        << "outline of place " << place;
    EXPECT_EQ(countColour(page, insideOf(place), inside), insidePixels)
        << "inside of place " << place;
}

struct PlaceCase {
    int place;
    Point corner;
};

class Places : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Places, HaveTheirBoxCorners) {
    EXPECT_EQ(stickerPlaceBox(GetParam().place), GetParam().corner);
}

// Place 65 ends the first row and 66 starts the second. Place 102 comes 36 after 66, so its x is
// 30 + 36 * 7 = 282.
INSTANTIATE_TEST_SUITE_P(Table, Places,
                         ::testing::Values(PlaceCase{1, {30, 30}}, PlaceCase{2, {37, 30}},
                                           PlaceCase{65, {478, 30}}, PlaceCase{66, {30, 45}},
                                           PlaceCase{102, {282, 45}}, PlaceCase{780, {478, 195}},
                                           PlaceCase{781, {30, 210}}, PlaceCase{846, {30, 225}},
                                           PlaceCase{976, {30, 255}}, PlaceCase{1040, {478, 255}}));

struct StyleCase {
    BoxStyle style;
    int outline;
    int inside;
};

const StyleCase styles[] = {
    {BoxStyle::empty, 8, 0},
    {BoxStyle::hidden, 0, 0},
    {BoxStyle::glued, 10, 2},
    {BoxStyle::obtained, 15, 7},
};

TEST(StickerBoxes, ShowTheirStyleWhateverTheBoxShowedBefore) {
    for (const StyleCase& before : styles) {
        for (const StyleCase& after : styles) {
            test::TestPlatform page;
            drawStickerBox(page.platform, 846, before.style);
            drawStickerBox(page.platform, 846, after.style);
            SCOPED_TRACE(static_cast<int>(before.style) * 10 + static_cast<int>(after.style));
            expectBox(page.canvas(), 846, after.outline, after.inside);
            // Nothing outside the box is touched, not even the start points of the strokes.
            const int boxArea = 5 * 9;
            // The page starts black, so the black pixels are those outside the box plus those the
            // style itself puts in it.
            EXPECT_EQ(countColour(page.canvas(), test::wholePage, 0),
                      pageWidth * pageHeight - boxArea + countColour(page.canvas(), boxOf(846), 0));
            EXPECT_EQ(page.canvas().state.scale, 4);
        }
    }
}

TEST(StickerBoxes, OfNeighbouringPlacesStayApart) {
    test::TestPlatform page;
    // Places 781, 847 and 911 lie above, to the right of and below 846. Places 715, 780 and 845
    // end their rows at the far right, so they would show a stroke that strayed to the other end
    // of the chart.
    for (const int place : {780, 781, 715, 845, 847, 911}) {
        drawStickerBox(page.platform, place, BoxStyle::obtained);
    }
    drawStickerBox(page.platform, 846, BoxStyle::glued);
    expectBox(page.canvas(), 846, 10, 2);
    for (const int place : {780, 781, 715, 845, 847, 911}) {
        expectBox(page.canvas(), place, 15, 7);
    }
}

TEST(ObtainedStickers, AreDrawnInTheObtainedStyle) {
    test::TestPlatform page;
    markStickerObtained(page.platform, 1);
    expectBox(page.canvas(), 1, 15, 7);
    EXPECT_EQ(page.canvas().state.penColour, 15);
}

// Whatever the box showed: noise of every colour (the outline's colour inside makes the fill
// stop early), of every colour but the outline's, or any style.
TEST(StickerBoxes, AreTheSameDrawnStepByStepOrAtOnce) {
    const std::vector<int> notOutline{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    for (const StyleCase& style : styles) {
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(static_cast<int>(style.style) * 100 + static_cast<int>(seed));
            const auto prepare = [&](Platform& platform) {
                const Rect around{boxOf(846).x0 - 2, boxOf(846).y0 - 2, boxOf(846).x1 + 2,
                                  boxOf(846).y1 + 2};
                // The seed picks the start: a multiple of 4 gives a box in some style (4 takes
                // styles[1], 16 takes styles[0]), a remainder of 1 gives noise of every colour,
                // and the rest give noise without colour 8.
                if (seed % 4 == 0) {
                    drawStickerBox(platform, 846, styles[seed / 4 % 4].style);
                } else {
                    test::paintNoise(platform.canvas(), around, seed,
                                     seed % 4 == 1 ? std::vector<int>{} : notOutline);
                }
                // Drawing starts from an unusual pen state: scale 8 and colour 3 for even seeds,
                // colour 11 for odd ones.
                platform.runDrawMacro(seed % 2 == 0 ? "s8 c3" : "c11");
            };
            EXPECT_TRUE(test::sameStepByStepAndAtOnce(
                prepare, [&](Platform& platform) { drawStickerBox(platform, 846, style.style); }));
        }
    }
}

TEST(EmptyAlbums, AreTheSameDrawnStepByStepOrAtOnce) {
    for (const double albumSize : {0.0, 23.0, 65.0, 1000.0}) {
        SCOPED_TRACE(albumSize);
        const auto prepare = [](Platform& platform) {
            test::paintNoise(platform.canvas(), chart, 5, {0, 2, 7, 8, 10, 15});
        };
        EXPECT_TRUE(test::sameStepByStepAndAtOnce(prepare, [&](Platform& platform) {
            Album album;
            drawEmptyAlbum(platform, album, albumSize);
        }));
    }
}

// Every place of the chart in one style, as a run of the largest album leaves it.
void fillChart(Platform& platform, BoxStyle style) {
    for (int place = 1; place <= albumCapacity; ++place) {
        drawStickerBox(platform, place, style);
    }
}

struct AlbumCase {
    double albumSize;
    int lastRow;  // the row of the album's last place
    int boxesInLastRow;
};

class EmptyAlbums : public ::testing::TestWithParam<AlbumCase> {};

TEST_P(EmptyAlbums, ShowTheAlbumsPlacesEmptyAndHideTheRestWhateverWasThere) {
    const AlbumCase& c = GetParam();
    const auto size = static_cast<int>(c.albumSize);
    // Neither style holds colour 8 or 0, so a place that drawEmptyAlbum skipped would upset the
    // counts below.
    for (const BoxStyle before : {BoxStyle::obtained, BoxStyle::glued}) {
        test::TestPlatform page;
        Album album;
        album.albumFlags.fill(1);
        fillChart(page.platform, before);
        drawEmptyAlbum(page.platform, album, c.albumSize);
        const Canvas& canvas = page.canvas();
        SCOPED_TRACE(size);
        for (int place = 1; place <= size; ++place) {
            expectBox(canvas, place, 8, 0);
        }
        EXPECT_EQ(countColour(canvas, test::wholePage, 8), size * outlinePixels);
        EXPECT_EQ(countColour(canvas, test::wholePage, 0),
                  pageWidth * pageHeight - size * outlinePixels);
        // Flags are indexed by place, so the loop starts at 1 and leaves element 0 unchecked.
        for (int place = 1; place <= albumCapacity; ++place) {
            ASSERT_EQ(album.albumFlags[static_cast<std::size_t>(place)], 0) << place;
        }
        // An album of size 0 has no last row to measure. Rows count from 0: 1000 places end in row
        // 15, at y = 255, with 1000 - 15 * 65 = 25 boxes, the last ending at x = 30 + 7 * 24 + 4 =
        // 202.
        if (size > 0) {
            const int rowY = 30 + 15 * c.lastRow;
            const Rect lastRow{chart.x0, rowY, chart.x1, rowY + 8};
            EXPECT_EQ(countColour(canvas, lastRow, 8), c.boxesInLastRow * outlinePixels);
            const auto box = test::boundingBox(canvas, lastRow, 8);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->x1, 30 + 7 * (c.boxesInLastRow - 1) + 4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EmptyAlbums,
                         ::testing::Values(AlbumCase{0, 0, 0}, AlbumCase{1, 0, 1},
                                           AlbumCase{20, 0, 20}, AlbumCase{65, 0, 65},
                                           AlbumCase{66, 1, 1}, AlbumCase{102, 1, 37},
                                           AlbumCase{1000, 15, 25}));

}  // namespace
}  // namespace fig
