/*
 * Lets a pupil into the class under a nickname that no other pupil holds. The two maps mirror each
 * other, key to pupil and pupil to key, and enter changes both together, so a pupil who takes a
 * new nickname frees the old one.
 */
#include "classroom/class/Pupils.h"

#include "classroom/class/Nicknames.h"
#include "classroom/class/Secrets.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {
constexpr std::size_t idBytes = 16;  // 128 bits
}

Pupils::Pupils(const std::vector<std::pair<std::string, std::string>>& stored,
               const std::vector<std::string>& made)
    : made_(made.begin(), made.end()) {
    for (const auto& [pupil, nickname] : stored) {
        const std::string key = judgeNickname(nickname).key;
        keyOf_[pupil] = key;
        keys_.emplace(key, pupil);
    }
}

Entry Pupils::enter(const std::string& pupil, const std::string& nickname) {
    const Nickname judged = judgeNickname(nickname);
    if (!judged.refusal.empty()) {
        return {400, judged.refusal, "", "", "", false};
    }
    // An id the server did not make is treated as none, so its bearer becomes a new pupil under a
    // fresh id.
    const std::string own = made(pupil) ? pupil : std::string();
    const auto holder = keys_.find(judged.key);
    if (holder != keys_.end() && holder->second != own) {
        const std::string offer = suggestNickname(
            judged.shown, [this](const std::string& key) { return keys_.count(key) > 0; });
        return {409,   translate("the nickname %s is in use in this class already", {judged.shown}),
                offer, "",
                "",    false};
    }
    Entry entry{200, "", "", own, judged.shown, own.empty()};
    if (entry.made) {
        std::string id("p");
        id += randomHex(idBytes);
        entry.pupil = id;
        made_.insert(entry.pupil);
    }
    // The old key is freed only if this pupil holds it: of two stored pupils with the same key,
    // the constructor gave it to the first.
    if (const auto before = keyOf_.find(entry.pupil);
        before != keyOf_.end() && keys_[before->second] == entry.pupil) {
        keys_.erase(before->second);
    }
    keyOf_[entry.pupil] = judged.key;
    keys_[judged.key] = entry.pupil;
    return entry;
}

}  // namespace fig::classroom
