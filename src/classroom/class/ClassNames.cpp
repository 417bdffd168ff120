/*
 * Accepts or refuses a class's name by the nickname rules, and finds a free numbered name when
 * none is given.
 */
#include "classroom/class/ClassNames.h"

#include "classroom/class/Nicknames.h"
#include "platform/Messages.h"

namespace fig::classroom {

ClassName judgeClassName(std::string_view given) {
    const Nickname judged = judgeNickname(given);
    if (!judged.refusal.empty()) {
        return {"", "",
                translate("the class's name must have 1 to %s visible characters",
                          {std::to_string(nicknameLength)})};
    }
    return {judged.shown, judged.key, ""};
}

std::string defaultClassName(std::size_t after,
                             const std::function<bool(const std::string& key)>& taken) {
    // Ends only once `taken` answers false. With `after` 2 and the key of "Turma 3" taken, the
    // result is "Turma 4".
    for (std::size_t number = after + 1;; ++number) {
        const ClassName name = judgeClassName("Turma " + std::to_string(number));
        if (!taken(name.key)) {
            return name.shown;
        }
    }
}

}  // namespace fig::classroom
