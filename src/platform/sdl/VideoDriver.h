#pragma once

#include <string>

namespace fig {

// Starts SDL's video on a driver that puts a picture on a screen. SDL would otherwise fall
// back to an invisible one when there is no desktop, and the program would run unseen.
// False with a one-line reason when there is none.
bool startVideo(std::string& error);

}  // namespace fig
