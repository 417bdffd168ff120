#pragma once

#include <span>
#include <string>
#include <string_view>

#include "text/TextWriter.h"

namespace fig {

// One shape of a picture: setPoint at the start without a colour, the colour macro, then the
// move macro from there.
struct Shape {
    int x;
    int y;
    std::string_view colour;  // e.g. "c07"
    std::string_view macro;
};

// A text at its cell origin, for tables of captions that share font, scale and colour.
struct Caption {
    std::string_view text;
    double x;
    double y;
};

void drawShape(Platform& platform, const Shape& shape);
void drawShapes(Platform& platform, std::span<const Shape> shapes);

// A stroke with no colour command: it takes the pen colour the drawing before it left.
void drawStroke(Platform& platform, int x, int y, std::string_view macro);

// Each caption written in turn with the full writer convention ("s<scale>", writer, "s4").
void writeCaptions(Platform& platform, const ColourTable& colours, Font font, int colour,
                   double scale, std::span<const Caption> captions);

// What erasing columns one by one from left to right leaves when each is a point at its foot,
// "c00" and a stroke `height` up (each stroke covers its point): the rectangle black, the
// pen colour 0 and the point at the top of the last column.
void leaveColumnsErased(Canvas& page, int left, int right, int bottom, int height);

// "c07", "c15": the colour command for a palette index.
std::string colourMacro(int colour);

}  // namespace fig
