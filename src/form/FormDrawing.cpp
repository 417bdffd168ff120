/*
 * Turns tables of shapes, strokes and captions into drawing calls, setting the point before a
 * macro runs because the macro's moves start from there.
 */
#include "form/FormDrawing.h"

namespace fig {

void drawShape(Platform& platform, const Shape& shape) {
    platform.setPoint(shape.x, shape.y);
    platform.runDrawMacro(shape.colour);
    platform.runDrawMacro(shape.macro);
}

void drawShapes(Platform& platform, std::span<const Shape> shapes) {
    for (const Shape& shape : shapes) {
        drawShape(platform, shape);
    }
}

void drawStroke(Platform& platform, int x, int y, std::string_view macro) {
    platform.setPoint(x, y);
    platform.runDrawMacro(macro);
}

void writeCaptions(Platform& platform, const ColourTable& colours, Font font, int colour,
                   double scale, std::span<const Caption> captions) {
    for (const Caption& caption : captions) {
        writeText(platform, colours, font, {caption.text, caption.x, caption.y, colour, scale});
    }
}

void leaveColumnsErased(Canvas& page, int left, int right, int bottom, int height) {
    // Both corners are painted, so a height of 20 above bottom 323 blackens the 21 rows 303 to
    // 323.
    page.paintRectangle({left, bottom - height}, {right, bottom}, 0);
    page.state.current = {right, bottom - height};
    page.state.penColour = 0;
}

std::string colourMacro(int colour) {
    // Only the low four bits count, and both digits are written: 7 gives "c07" and 16 wraps to
    // "c00".
    const int index = colour & 15;
    return {'c', static_cast<char>('0' + index / 10), static_cast<char>('0' + index % 10)};
}

}  // namespace fig
