/*
 * Reads pages back for tests and builds material to compare them with. The region helpers walk
 * inclusive rectangles row by row, so a rectangle whose end lies before its start holds no pixel
 * for them to visit. Comparison rests on firstDifferences, noise comes from a seeded sequence, and
 * pages can be summed up in a hash. fillRegion works out a fill's area by a plain search with a
 * stack.
 */
#include "support/Probe.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace fig::test {

int countColour(const Canvas& page, Rect region, int colour) {
    int n = 0;
    for (int y = region.y0; y <= region.y1; ++y) {
        for (int x = region.x0; x <= region.x1; ++x) {
            n += static_cast<int>(page.pixel(x, y) == colour);
        }
    }
    return n;
}

int countOther(const Canvas& page, Rect region, int colour) {
    // Both edges belong to the region, hence the + 1: x 100 to 115 and y 80 to 110 make 16 * 31 =
    // 496 pixels.
    const int area = (region.x1 - region.x0 + 1) * (region.y1 - region.y0 + 1);
    return area - countColour(page, region, colour);
}

std::optional<Rect> boundingBox(const Canvas& page, Rect region, int colour, int background) {
    std::optional<Rect> box;
    for (int y = region.y0; y <= region.y1; ++y) {
        for (int x = region.x0; x <= region.x1; ++x) {
            const int c = page.pixel(x, y);
            // A negative colour turns the question round: every pixel that is not the background
            // counts.
            const bool hit = colour >= 0 ? c == colour : c != background;
            if (!hit) {
                continue;
            }
            if (!box) {
                box = Rect{x, y, x, y};
            } else {
                box->x0 = std::min(box->x0, x);
                box->y0 = std::min(box->y0, y);
                box->x1 = std::max(box->x1, x);
                box->y1 = std::max(box->y1, y);
            }
        }
    }
    return box;
}

bool regionsEqual(const Canvas& a, const Canvas& b, Rect region) {
    // With a limit of 1 the search stops at the first pixel that differs.
    return firstDifferences(a, b, region, 1).empty();
}

std::string firstDifferences(const Canvas& a, const Canvas& b, Rect region, int limit) {
    std::string out;
    int found = 0;
    for (int y = region.y0; y <= region.y1 && found < limit; ++y) {
        for (int x = region.x0; x <= region.x1 && found < limit; ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                out += std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.pixel(x, y)) + " vs " + std::to_string(b.pixel(x, y)) +
                       "\n";
                ++found;
            }
        }
    }
    return out;
}

void paintNoise(Canvas& page, Rect region, std::uint32_t seed, std::vector<int> allowed) {
    if (allowed.empty()) {
        for (int colour = 0; colour < 16; ++colour) {
            allowed.push_back(colour);
        }
    }
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same sequence on every machine.
    std::uint32_t state = seed * 2654435761U + 1;
    for (int y = region.y0; y <= region.y1; ++y) {
        for (int x = region.x0; x <= region.x1; ++x) {
            state = state * 1664525U + 1013904223U;
            // The upper bits choose the colour, because the low bits of such a generator repeat
            // after short periods.
            page.plot(x, y, allowed[(state >> 16) % allowed.size()]);
        }
    }
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would widen to a negative number and disturb
        // the upper bits of the hash; the cast keeps it between 0 and 255.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return hash;
}

std::uint64_t pageHash(const Canvas& page) {
    const auto& pixels = page.pixels();
    return fnv1a({reinterpret_cast<const char*>(pixels.data()), pixels.size()});
}

// The region as its definition has it, one pixel at a time: every pixel 4-connected to the
// start through pixels not of the border colour.
std::vector<bool> fillRegion(const Canvas& page, Point start, int border) {
    std::vector<bool> in(static_cast<std::size_t>(pageWidth * pageHeight), false);
    // A start off the page, where pixel gives -1, or on the border colour has an empty region.
    if (page.pixel(start.x, start.y) == -1 || page.pixel(start.x, start.y) == border) {
        return in;
    }
    std::vector<Point> todo{start};
    // Pixels are marked when they are pushed, not when they are popped, so none enters the stack
    // twice.
    in[static_cast<std::size_t>(start.y * pageWidth + start.x)] = true;
    while (!todo.empty()) {
        const Point p = todo.back();
        todo.pop_back();
        for (const Point n :
             {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1}, Point{p.x, p.y + 1}}) {
            const int colour = page.pixel(n.x, n.y);
            const auto at = static_cast<std::size_t>(n.y * pageWidth + n.x);
            // The test for -1 must come before in[at]: for a neighbour off the page, the index may
            // lie outside the vector or name a pixel of another row.
            if (colour != -1 && colour != border && !in[at]) {
                in[at] = true;
                todo.push_back(n);
            }
        }
    }
    return in;
}

}  // namespace fig::test
