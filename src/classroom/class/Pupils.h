#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fig::classroom {

// What a join came to: the pupil's id (made by the server) and nickname as shown, or a
// status and reason, with a free nickname to offer when the one asked for is taken.
struct Entry {
    int status = 200;
    std::string error;
    std::string suggestion;
    std::string pupil;
    std::string nickname;
    bool made = false;  // a new pupil, whose id the caller stores
};

// The class's pupils: their ids, which the server makes, and their nicknames, one per
// pupil and no two alike on the board. Not thread-safe: the class holds its lock.
class Pupils {
  public:
    // id and nickname of every pupil stored, and the ids the server made.
    Pupils(const std::vector<std::pair<std::string, std::string>>& stored,
           const std::vector<std::string>& made);

    // A pupil joins with a nickname; `pupil` is the id the server gave them before (empty:
    // none), kept when it is one the server made.
    Entry enter(const std::string& pupil, const std::string& nickname);
    [[nodiscard]] bool made(const std::string& pupil) const { return made_.count(pupil) > 0; }

  private:
    std::map<std::string, std::string> keys_;   // nickname's key -> pupil
    std::map<std::string, std::string> keyOf_;  // pupil -> nickname's key
    std::set<std::string> made_;
};

}  // namespace fig::classroom
