/*
 * Shows the page in a resizable SDL window and passes key presses on to the keyboard. While
 * drawing runs, the pacer decides at a poll point whether to take events, present a frame or
 * sleep; while a key is awaited, the window looks for events by itself until there is something to
 * act on. Presenting turns palette indices into ARGB in a streaming texture, which the renderer
 * scales to the output. A copy of the last page and a redraw flag let unchanged frames be skipped.
 * Closing the window throws EndSignal out of the event handling.
 */
#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>

#include "platform/Messages.h"
#include "platform/Palette.h"
#include "platform/Platform.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/VideoDriver.h"
#include "platform/sdl/WindowGeometry.h"

namespace fig {

namespace {

constexpr const char* windowTitle = "Álbum de Figurinhas";
// While waiting for a key the window looks for events this often and sleeps in between.
// Sleeping here instead of in SDL's own event wait keeps clear of its wake-up message, which
// can reach a window already destroyed at the end and then fails the program's exit.
constexpr std::uint32_t idleStepMs = 10;
constexpr std::uint32_t opaqueBlack = 0xFF000000;
constexpr std::uint32_t desktopFullscreen = SDL_WINDOW_FULLSCREEN_DESKTOP;

constexpr std::array<std::uint32_t, 16> argbPalette() {
    std::array<std::uint32_t, 16> argb{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Alpha takes the top byte, then red, green and blue: a colour of 170, 85, 0 becomes
        // 0xFFAA5500.
        argb[i] = opaqueBlack | static_cast<std::uint32_t>(palette[i].r) << 16U |
                  static_cast<std::uint32_t>(palette[i].g) << 8U | palette[i].b;
    }
    return argb;
}
constexpr std::array<std::uint32_t, 16> pageColours = argbPalette();

// SDL's messages may run over lines; the program reports a reason in one.
std::string oneLine(const char* message) {
    std::string text =
        (message != nullptr && *message != '\0') ? message : translate("unknown reason");
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The window shows nothing of the mouse, touch or controllers; dropping their events keeps
// an idle program asleep while the pointer moves over it.
void ignoreEventsOtherThanKeysAndWindow() {
    // Key releases go too, since handle() acts on presses alone. Typed text is not needed either:
    // characters come from key positions through keyForScancode.
    for (const std::uint32_t type :
         {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_FINGERDOWN,
          SDL_FINGERUP, SDL_FINGERMOTION, SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_KEYUP}) {
        SDL_EventState(type, SDL_IGNORE);
    }
}

// X11 takes the class from the first variable, Wayland its application id from the second;
// one the user has set stands.
void nameTheWindowClass() {
    for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
        setenv(variable, windowClass, 0);  // NOLINT(concurrency-mt-unsafe): before any thread
    }
}

void setIcon(SDL_Window* window, const WindowOptions& options) {
    const auto side = static_cast<std::size_t>(options.iconSide);
    // Without an icon, or with pixels that do not fit its side, the window keeps the default one.
    // A side of 32 needs 32 * 32 * 4 = 4096 bytes.
    if (side == 0 || options.iconRgba.size() != side * side * 4) {
        return;
    }
    // SDL only reads the pixels, and copies them before the call returns.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
    void* pixels = const_cast<std::uint8_t*>(options.iconRgba.data());
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, options.iconSide, options.iconSide, 32,
                                           options.iconSide * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

}  // namespace

SdlWindow::VideoSubsystem::~VideoSubsystem() {
    // This shuts down all of SDL, not just video, so the window, renderer and texture must be
    // destroyed before it runs.
    SDL_Quit();
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    std::unique_ptr<SdlWindow> window(new SdlWindow(options.speed));
    if (!window->create(options, error)) {
        return nullptr;
    }
    return window;
}

SdlWindow::SdlWindow(Speed speed) : pacer_(speed, clock_) {}

bool SdlWindow::create(const WindowOptions& options, std::string& error) {
    // SDL reads the scale quality when a texture is created, and the window class when video
    // starts, so both are set ahead of those steps.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    nameTheWindowClass();
    if (!startVideo(error)) {
        error = oneLine(error.c_str());
        return false;
    }

    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {};
    }
    const WindowSize size = firstWindowSize(usable.w, usable.h);
    const std::uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                (options.fullscreen ? desktopFullscreen : 0U);
    window_.reset(SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height, flags));
    // Each step needs the one before it, so a failure at any of them leaves texture_ empty and the
    // single check below catches it.
    if (window_) {
        setIcon(window_.get(), options);
        SDL_SetWindowMinimumSize(window_.get(), smallestWindow.width, smallestWindow.height);
        // No vsync is asked for here; the timing of frames is left to the pacer.
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    }
    if (renderer_) {
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, pageWidth, pageHeight));
    }
    if (!texture_) {
        error = oneLine(SDL_GetError());
        return false;
    }
    SDL_StopTextInput();
    ignoreEventsOtherThanKeysAndWindow();
    SDL_ShowCursor(options.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    followDisplayRate();
    pacer_.restart(0);
    return true;
}

void SdlWindow::atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) {
    const PaceStep step = pacer_.atPollPoint(pollPoint);
    // Events come before the frame, so a resize taken here already shows in it. If the window was
    // closed, EndSignal leaves from this call and nothing more is drawn.
    if (step.pumpEvents) {
        takeEvents(keys);
    }
    if (step.presentFrame) {
        present(page);
    }
    if (step.sleep > Nanoseconds::zero()) {
        std::this_thread::sleep_for(step.sleep);
    }
}

void SdlWindow::waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) {
    // The last steps of a drawing may have fallen between two frames, so the page is brought up to
    // date before the wait.
    present(page);
    for (;;) {
        // A resize or an uncovered window while waiting is shown at once.
        if (takeEvents(keys)) {
            present(page);
        }
        // A key for readKey or a trap handler that is due ends the wait; other events only lead to
        // another round.
        if (keys.hasWaitingKey() || keys.hasPendingMark()) {
            break;
        }
        SDL_Delay(idleStepMs);
    }
    // Time went by here without any poll points passing, so pacing begins again from the current
    // one.
    pacer_.restart(pollPoint);
}

void SdlWindow::finish(const Canvas& page) {
    present(page);
}

bool SdlWindow::takeEvents(Keyboard& keys) {
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event) != 0) {
        handle(event, keys);
        // Any event counts, even one that changes nothing on screen; present() still decides
        // whether there is something to draw.
        any = true;
    }
    return any;
}

void SdlWindow::handle(const SDL_Event& event, Keyboard& keys) {
    switch (event.type) {
        case SDL_QUIT:
            // This is thrown from the program's own loop over SDL_PollEvent, not from inside an
            // SDL callback, so it unwinds through C++ frames only.
            throw EndSignal{0};
        case SDL_KEYDOWN:
            handleKey(event.key, keys);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The page itself may be unchanged, and present() would then skip the frame without
            // this flag.
            redraw_ = true;
            break;
        default:
            break;
    }
}

void SdlWindow::handleKey(const SDL_KeyboardEvent& key, Keyboard& keys) {
    // Alt+Enter stays with the window and never reaches the program's keyboard. Its repeats are
    // swallowed as well, or holding the keys down would flip the window back and forth.
    if (isEnterKey(key.keysym.scancode) && (key.keysym.mod & KMOD_ALT) != 0) {
        if (key.repeat == 0) {
            toggleFullscreen();
        }
        return;
    }
    // Repeats come as the desktop makes them, and count as presses.
    if (const auto pressed =
            keyForScancode(key.keysym.scancode, (key.keysym.mod & KMOD_NUM) != 0)) {
        pressed->deliverTo(keys);
    }
}

void SdlWindow::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            throw EndSignal{0};
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            followDisplayRate();
            redraw_ = true;
            break;
        default:
            // Shown, uncovered, resized, moved: the picture is drawn again at the next frame.
            redraw_ = true;
            break;
    }
}

void SdlWindow::toggleFullscreen() {
    // The desktop fullscreen flag includes the SDL_WINDOW_FULLSCREEN bit, so this test is true for
    // the mode set below.
    const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0U : desktopFullscreen);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    followDisplayRate();
    redraw_ = true;
}

void SdlWindow::followDisplayRate() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    // If the display or its mode cannot be had, the pacer keeps the rate it has.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
        pacer_.setFrameRate(mode.refresh_rate);
    }
}

void SdlWindow::present(const Canvas& page) {
    if (!redraw_ && page.pixels() == shown_) {
        return;
    }
    redraw_ = false;
    copyPage(page);
    int outputWidth = 0;
    int outputHeight = 0;
    // On a high-density display the output can have more pixels than the window's nominal size, so
    // the renderer is asked.
    SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
    const PixelBox box = pictureBox(outputWidth, outputHeight);
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    // The picture may not fill the output, and what the back buffer holds after a present is
    // undefined, so all of it is painted black first.
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    SDL_RenderPresent(renderer_.get());
}

void SdlWindow::copyPage(const Canvas& page) {
    // The next present() compares the page with this copy.
    shown_ = page.pixels();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) {
        return;
    }
    auto* rows = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < pageHeight; ++y) {
        // Rows lie pitch bytes apart, which may be more than the 640 * 4 = 2560 bytes of pixels,
        // so each row's start is worked out from pitch.
        auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source = &shown_[static_cast<std::size_t>(y) * pageWidth];
        for (int x = 0; x < pageWidth; ++x) {
            row[x] = pageColours[source[x] & 0x0FU];
        }
    }
    SDL_UnlockTexture(texture_.get());
}

}  // namespace fig
