/*
 * Draws a macro picture part by part, turning origin-relative points into page points.
 */
#include "screens/PicturePart.h"

namespace fig {

namespace {

void drawPicturePart(Platform& platform, const PicturePart& part, Point origin) {
    platform.runDrawMacro(part.colour);
    // The setPoint also places the pen where the first outline macro begins.
    platform.setPoint(origin.x + part.start.x, origin.y + part.start.y);
    for (const std::string_view outline : part.outlines) {
        if (!outline.empty()) {
            platform.runDrawMacro(outline);
        }
    }
    // Must follow the outlines, since the fill needs its border on the page.
    if (part.fill) {
        platform.setPoint(origin.x + part.fill->at.x, origin.y + part.fill->at.y);
        platform.runDrawMacro(part.fill->macro);
    }
}

}  // namespace

void drawPicture(Platform& platform, std::span<const PicturePart> parts, Point origin) {
    for (const PicturePart& part : parts) {
        drawPicturePart(platform, part, origin);
    }
}

}  // namespace fig
