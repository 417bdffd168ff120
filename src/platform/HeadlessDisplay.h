#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/KeyScript.h"

namespace fig {

// The in-memory page, driven by a key script; when the script is played out and the
// program idle again it ends the program, and the page can be written as a screenshot.
class HeadlessDisplay : public Display {
  public:
    HeadlessDisplay(std::vector<ScriptToken> script, std::optional<std::string> screenshotPath);

    void atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override;
    void waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override;
    void finish(const Canvas& page) override;

    // Set when the screenshot could not be written.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] bool scriptPlayedOut() const { return next_ >= script_.size(); }
    // True when the program was ended because the script was played out, not by itself.
    [[nodiscard]] bool endedByScript() const { return endedByScript_; }

  private:
    void deliverNext(Keyboard& keys, std::uint64_t pollPoint);
    // Sets quietUntil_ to the poll point at which the next timed token falls due.
    void noteNextDue();

    std::vector<ScriptToken> script_;
    std::optional<std::string> screenshotPath_;
    std::size_t next_ = 0;
    std::uint64_t lastDelivery_ = 0;
    std::string error_;
    bool endedByScript_ = false;
};

}  // namespace fig
