#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Display.h"
#include "platform/FramePacer.h"
#include "platform/sdl/Window.h"

namespace fig {

// The page in a desktop window: frames and events at the poll points as the pacer decides,
// a sleep on events while the program waits for a key.
class SdlWindow final : public Display {
  public:
    // Null with a one-line reason when the desktop gives no window.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);

    void atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override;
    void waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override;
    void finish(const Canvas& page) override;

  private:
    // SDL itself, given back after everything made with it (also after a failed start).
    struct VideoSubsystem {
        VideoSubsystem() = default;
        VideoSubsystem(const VideoSubsystem&) = delete;
        VideoSubsystem& operator=(const VideoSubsystem&) = delete;
        ~VideoSubsystem();
    };
    struct WindowDestroy {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    };
    struct RendererDestroy {
        void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    };
    struct TextureDestroy {
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    };

    explicit SdlWindow(Speed speed);
    bool create(const WindowOptions& options, std::string& error);

    // True when any event arrived.
    bool takeEvents(Keyboard& keys);
    void handle(const SDL_Event& event, Keyboard& keys);
    void handleKey(const SDL_KeyboardEvent& key, Keyboard& keys);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void toggleFullscreen();
    void followDisplayRate();
    void present(const Canvas& page);
    void copyPage(const Canvas& page);

    // In the order they are made, so that they are given back in reverse.
    VideoSubsystem video_;
    std::unique_ptr<SDL_Window, WindowDestroy> window_;
    std::unique_ptr<SDL_Renderer, RendererDestroy> renderer_;
    std::unique_ptr<SDL_Texture, TextureDestroy> texture_;
    SteadyPaceClock clock_;
    FramePacer pacer_;
    Canvas::Pixels shown_{};
    bool redraw_ = true;
};

}  // namespace fig
