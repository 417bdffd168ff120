/*
 * Answers the class's API requests: handle() finds the row for the path and method in one table,
 * applies the row's rules and calls the member function it names. Joining, asking for tickets,
 * guessing and posting runs each pass a limit per address, then the reading of the body's fields,
 * then the class's code, and only then enter, deal, guess or post in the class room. A check that
 * can refuse hands back an optional answer, empty when it holds. The handlers are const and still
 * change the class, because room_ is a reference and gates_ a pointer.
 */
#include "classroom/api/ClassApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>

#include "classroom/api/JsonFields.h"
#include "classroom/api/RequestReading.h"
#include "classroom/class/Nicknames.h"
#include "classroom/class/RunReplay.h"
#include "classroom/class/Secrets.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

// A HEAD request takes the row of its GET and runs the same handler, so its answer still carries
// the body at this point.
bool answersMethod(const ApiRoute& route, std::string_view method) {
    return route.method == method || (route.method == "GET" && method == "HEAD");
}

// Shared by notThePupil and postRuns, which each pass it through translate() when they refuse.
constexpr const char* notMadeHere =
    translatedLater("this id was not given by the server: join the class again");

}  // namespace

// The table is static, so the span stays valid after the return. A row that takes no body, such as
// the one opening a round, leaves jsonBody false and so needs no Content-Type. The pupils' event
// stream is open to anyone as far as its row goes: its own check is pupilStreamRefusal, on another
// form of Authorization.
std::span<const ApiRoute> ClassApi::routes() {
    using enum Caller;
    static constexpr std::array table{
        ApiRoute{"GET", "/api/class", anyone, false, &ClassApi::classInfo},
        ApiRoute{"POST", "/api/join", anyone, true, &ClassApi::join},
        ApiRoute{"POST", "/api/runs", anyone, true, &ClassApi::postRuns},
        ApiRoute{"POST", "/api/tickets", anyone, true, &ClassApi::dealTickets},
        ApiRoute{"POST", "/api/guesses", anyone, true, &ClassApi::postGuess},
        ApiRoute{"POST", "/api/pupil", anyone, true, &ClassApi::pupilState},
        ApiRoute{"POST", "/api/leave", anyone, true, &ClassApi::leave},
        ApiRoute{"GET", "/api/pupil-events", anyone, false, &ClassApi::events},
        ApiRoute{"GET", "/api/events", teacher, false, &ClassApi::events},
        ApiRoute{"GET", "/api/board", teacher, false, &ClassApi::board},
        ApiRoute{"POST", "/api/rounds", teacher, true, &ClassApi::newRound},
        ApiRoute{"POST", "/api/rounds/{round}/open", teacher, false, &ClassApi::openRound},
        ApiRoute{"POST", "/api/rounds/{round}/close", teacher, false, &ClassApi::closeRound},
        ApiRoute{"POST", "/api/rounds/{round}/reveal", teacher, false, &ClassApi::revealGuesses},
        ApiRoute{"GET", "/api/rounds/{round}/export.csv", teacher, false, &ClassApi::exportCsv},
        ApiRoute{"GET", "/api/rounds/{round}/guesses.csv", teacher, false,
                 &ClassApi::exportGuesses},
        ApiRoute{"GET", "/api/rounds/{round}/plot.png", teacher, false, &ClassApi::plot},
        ApiRoute{"DELETE", "/api/rounds/{round}/pupils/{pupil}", teacher, false,
                 &ClassApi::removePupilRuns},
        ApiRoute{"POST", "/api/classes", teacher, true, &ClassApi::newClass},
    };
    return table;
}

ClassApi::ClassApi(ClassRoom& room, const std::string& token)
    : ClassApi(room, TokenHash{sha256Hex(token)}) {}

// teacher() compares this text with what sha256Hex writes, so a hash handed in must have that same
// form.
ClassApi::ClassApi(ClassRoom& room, const TokenHash& token) : room_(room), tokenHash_(token.hex) {}

bool ClassApi::teacher(std::string_view authorization) const {
    constexpr std::string_view scheme = "Bearer ";
    // A header shorter than the scheme gives a shorter piece and is refused here. That keeps the
    // substr below in range, as it throws on a start past the end.
    if (authorization.substr(0, scheme.size()) != scheme) {
        return false;
    }
    // Compared as hashes: the token itself is kept nowhere.
    return sameSecret(sha256Hex(authorization.substr(scheme.size())), tokenHash_);
}

// A path no route has is not found; a teacher's path asks for the token before anything
// else is said of it; then the method, then the body's declared type.
ApiAnswer ClassApi::handle(const ApiRequest& request) const {
    const ApiRoute* chosen = nullptr;
    PathValues values;
    bool known = false;
    bool teachers = false;
    // The walk does not stop at the first match, since `known` and `teachers` speak for every row
    // with this path. GET on /api/join matches a path but no method, which leaves `chosen` null
    // and gives 405; GET on /api/rounds/7/open gives 403 without the token and 405 with it.
    for (const ApiRoute& route : routes()) {
        PathValues found;
        if (!pathMatches(route.path, request.path, found)) {
            continue;
        }
        known = true;
        teachers = teachers || route.caller == Caller::teacher;
        if (chosen == nullptr && answersMethod(route, request.method)) {
            chosen = &route;
            // Kept together with the row it belongs to; its views point into request.path, which
            // lives as long as the handler's call.
            values = found;
        }
    }
    if (!known) {
        return refusedAnswer(404, translate("not found"));
    }
    if (teachers && !teacher(request.authorization)) {
        return refusedAnswer(403, translate("only the teacher, with the board's address"));
    }
    if (chosen == nullptr) {
        return refusedAnswer(405, translate("method not allowed"));
    }
    // Tests the start only, so "application/json; charset=utf-8" passes too.
    if (chosen->jsonBody && request.contentType.rfind("application/json", 0) != 0) {
        return refusedAnswer(415,
                             translate("the body must be JSON (Content-Type: application/json)"));
    }
    return (this->*chosen->handler)(request, values);
}

// Round 0 stands for no open round. With round 3 open, 12 runs and 40 changes the data line is
// {"round":3,"runs":12,"changes":40}; the blank line after it is what ends an event in the
// stream's format.
std::string ClassApi::updateEvent() const {
    const auto open = room_.openRound();
    const auto view = open ? room_.view(open->id) : std::nullopt;
    // The count of changes makes every change news to the board, which asks for the board
    // again at each (a pupil who joined or left changes no count of runs).
    return "event: update\ndata: {\"round\":" + std::to_string(open ? open->id : 0) +
           ",\"runs\":" + std::to_string(view ? view->runs : 0) +
           ",\"changes\":" + std::to_string(room_.changes()) + "}\n\n";
}

// Anyone may ask this before joining, so it tells the length of the class's code and not the code.
// `round` is null while none is open.
ApiAnswer ClassApi::classInfo(const ApiRequest&, const PathValues&) const {
    json body{
        {"classroom", 1}, {"nicknameLength", nicknameLength}, {"codeLength", room_.code().size()}};
    const auto open = room_.openRound();
    body["round"] = open ? roundJson(*open) : json(nullptr);
    return jsonAnswer(200, body);
}

ApiAnswer ClassApi::join(const ApiRequest& request, const PathValues&) const {
    // Asked before the body is parsed, so an address over its limit costs no JSON work.
    if (!gates_->joinsByAddress.allow(inClass(request.peer))) {
        return refusedAnswer(
            429, translate("too many joins from this address; try again within a minute"));
    }
    constexpr std::array<std::string_view, 3> keys{"code", "pupil", "nickname"};
    std::string reason;
    const auto object = objectOf(request.body, keys, reason);
    if (!object) {
        return refusedAnswer(400, reason);
    }
    Fields fields(*object);
    const std::string code = fields.text("code");
    // The id is optional: a first join has none to send, while a pupil changing nickname sends the
    // one already held. An empty id skips both checks on it below.
    const std::string pupil = fields.text("pupil", false);
    const std::string given = fields.text("nickname");
    // The fields are all read first and the fault is looked at once, so none of the values above
    // may be used before this test.
    if (!fields.fault().empty()) {
        return refusedAnswer(400, fields.fault());
    }
    if (auto wrong = wrongCode(code, request.peer)) {
        return *wrong;
    }
    if (!pupil.empty() && !isIdentifier(pupil)) {
        return refusedAnswer(400, translate("the pupil's id is not valid"));
    }
    // Comes after the code and the id's form are checked, so a join that fails either does not
    // touch the limit kept under that id.
    if (!pupil.empty() && !gates_->joinsByPupil.allow(pupil)) {
        return refusedAnswer(429,
                             translate("too many nickname changes; try again within a minute"));
    }
    // The class room decides on the nickname and the id; a status other than 200 is passed on as
    // it stands. The entry's own pupil and nickname go back to the page, not the ones it sent.
    const Entry entry = room_.enter(pupil, given);
    if (entry.status != 200) {
        json refusal{{"error", entry.error}};
        // The suggestion is sent twice, within the sentence for the reader and alone in its own
        // field, so a page need not cut it out of translated text.
        if (!entry.suggestion.empty()) {
            refusal["error"] = translate("%1$s; how about %2$s?", {entry.error, entry.suggestion});
            refusal["suggestion"] = entry.suggestion;
        }
        return jsonAnswer(entry.status, refusal);
    }
    room_.pupilSeen(entry.pupil);
    return jsonAnswer(200, json{{"ok", 1}, {"pupil", entry.pupil}, {"nickname", entry.nickname}});
}

// An address's limits are the current class's: a new class starts them afresh (the pupils'
// limits are theirs, and a new class has new pupils).
std::string ClassApi::inClass(const std::string& peer) const {
    return std::to_string(room_.currentClassId()) + " " + peer;
}

// A pupil's request: the class's code, and an id the server made; the answer when either
// fails.
std::optional<ApiAnswer> ClassApi::notThePupil(const std::string& code, const std::string& pupil,
                                               const std::string& peer) const {
    // The code comes first, as it is the check that counts against the address. A bad id after a
    // right code is refused but adds nothing to the count of wrong codes.
    if (auto wrong = wrongCode(code, peer)) {
        return wrong;
    }
    if (!isIdentifier(pupil) || !room_.madePupil(pupil)) {
        return refusedAnswer(403, translate(notMadeHere));
    }
    return std::nullopt;
}

std::optional<ApiAnswer> ClassApi::wrongCode(const std::string& code,
                                             const std::string& peer) const {
    // The wait is looked at before the code, so while it runs even the right code gets 429. The
    // same number of seconds goes into the sentence, the JSON and the Retry-After header.
    if (const auto wait = gates_->codes.wait(inClass(peer)); wait.count() > 0) {
        ApiAnswer refusal = jsonAnswer(
            429, json{{"error", translate("too many wrong codes from this address; wait %s s and "
                                          "check the code on the board",
                                          {std::to_string(wait.count())})},
                      {"retryAfter", wait.count()}});
        refusal.headers.emplace_back("Retry-After", std::to_string(wait.count()));
        return refusal;
    }
    // The current class's code ends the check and an earlier class's is refused without being
    // counted; only a code with no owner goes on to the count below.
    switch (room_.ownerOf(code)) {
        case CodeOwner::current:
            return std::nullopt;
        case CodeOwner::earlier:
            // Not a guess: a page of the class before this one.
            return postRefusedAnswer(PostRefusal::classEnded);
        case CodeOwner::none:
            break;
    }
    // This count is what the wait at the top is made from, under the same key; with another key
    // the limit would never take hold.
    gates_->codes.wrong(inClass(peer));
    return refusedAnswer(403, translate("that is not this class's code: check the %s letters "
                                        "and digits on the teacher's board",
                                        {std::to_string(classCodeLength)}));
}

ApiAnswer ClassApi::dealTickets(const ApiRequest& request, const PathValues&) const {
    if (!gates_->ticketsByAddress.allow(inClass(request.peer))) {
        return refusedAnswer(
            429, translate("too many requests from this address; try again within a minute"));
    }
    constexpr std::array<std::string_view, 4> keys{"code", "pupil", "round", "kind"};
    std::string reason;
    const auto object = objectOf(request.body, keys, reason);
    if (!object) {
        return refusedAnswer(400, reason);
    }
    Fields fields(*object);
    const std::string code = fields.text("code");
    const std::string pupil = fields.text("pupil");
    const long long round = fields.whole("round", 0, 1'000'000'000'000'000);
    const std::string kind = fields.text("kind");
    // Reported through the same Fields as the other faults, so the one test below covers them all,
    // and past it `kind` is one of these two words.
    if (kind != "canvas" && kind != "block") {
        fields.fail(translate("kind must be canvas or block"));
    }
    if (!fields.fault().empty()) {
        return refusedAnswer(400, fields.fault());
    }
    if (auto refusal = notThePupil(code, pupil, request.peer)) {
        return *refusal;
    }
    // Noted before the pupil's own limit is asked, so a pupil refused for asking too often still
    // counts as seen. Only ids that passed notThePupil get this far and use up that limit.
    room_.pupilSeen(pupil);
    if (!gates_->ticketsByPupil.allow(pupil)) {
        return refusedAnswer(429,
                             translate("too many requests for draws; try again within a minute"));
    }
    const bool canvas = kind == "canvas";
    const auto held =
        room_.deal(pupil, round, canvas ? TicketRecord::Kind::canvas : TicketRecord::Kind::block);
    if (!held) {
        // deal() tells only that it gave nothing; awaitsGuess() is asked afterwards to tell a
        // pupil who still owes a guess from a round that is not open.
        return postRefusedAnswer(room_.awaitsGuess(pupil, round) ? PostRefusal::guessFirst
                                                                 : PostRefusal::roundNotOpen);
    }
    json tickets = json::array();
    for (const TicketRecord& t : *held) {
        // The source goes out under the name postRuns takes for the same kind: "replayState" for a
        // canvas, "seed" for a block.
        tickets.push_back({{"ticket", t.id}, {canvas ? "replayState" : "seed", t.source}});
    }
    return jsonAnswer(200, json{{"round", round}, {"kind", kind}, {"tickets", tickets}});
}

ApiAnswer ClassApi::postGuess(const ApiRequest& request, const PathValues&) const {
    if (!gates_->guessesByAddress.allow(request.peer)) {
        return refusedAnswer(
            429, translate("too many guesses from this address; try again within a minute"));
    }
    constexpr std::array<std::string_view, 4> keys{"code", "pupil", "round", "packs"};
    std::string reason;
    const auto object = objectOf(request.body, keys, reason);
    if (!object) {
        return refusedAnswer(400, reason);
    }
    Fields fields(*object);
    const std::string code = fields.text("code");
    const std::string pupil = fields.text("pupil");
    const long long round = fields.whole("round", 0, 1'000'000'000'000'000);
    const long long packs = fields.whole("packs", 0, 1'000'000'000);
    if (!fields.fault().empty()) {
        return refusedAnswer(400, fields.fault());
    }
    if (auto refusal = notThePupil(code, pupil, request.peer)) {
        return *refusal;
    }
    room_.pupilSeen(pupil);
    if (!gates_->guessesByPupil.allow(pupil)) {
        return refusedAnswer(429, translate("too many guesses; try again within a minute"));
    }
    // The result is read in order: two refusals that carry numbers for the page, then the refusals
    // without them, then success.
    const GuessOutcome outcome = room_.guess(pupil, round, packs);
    // An empty optional equals no refusal, so this test also holds for a guess that was taken. A
    // range of 50 to 900 packs is sent as "guessRange":[50,900] beside the sentence.
    if (outcome.refusal == PostRefusal::guessOutOfRange) {
        return postRefusedAnswer(
            *outcome.refusal,
            translate("the guess goes from %1$s to %2$s packs in this round",
                      {std::to_string(outcome.range.fewest), std::to_string(outcome.range.most)}),
            json{{"guessRange", {outcome.range.fewest, outcome.range.most}}});
    }
    // The earlier guess stands and is sent back, so the page can show it. guess() must fill `kept`
    // for this refusal and on success, as both read it.
    if (outcome.refusal == PostRefusal::guessGiven) {
        return postRefusedAnswer(*outcome.refusal,
                                 translate("you already gave your guess in this round: %s packs",
                                           {std::to_string(*outcome.kept)}),
                                 json{{"packs", *outcome.kept}});
    }
    if (outcome.refusal) {
        return postRefusedAnswer(*outcome.refusal);
    }
    return jsonAnswer(200, json{{"round", round}, {"packs", *outcome.kept}});
}

ApiAnswer ClassApi::postRuns(const ApiRequest& request, const PathValues&) const {
    if (!gates_->postsByAddress.allow(inClass(request.peer))) {
        return refusedAnswer(
            429, translate("too many runs sent from this address; try again within a minute"));
    }
    // The fields of both kinds together, since the kind is not known until the object is read; the
    // two lists below then keep the kinds apart.
    constexpr std::array<std::string_view, 14> keys{
        "code",        "pupil",  "nickname", "round", "kind",       "postId",        "ticket",
        "replayState", "report", "seed",     "runs",  "packsTotal", "completeCount", "values"};
    std::string reason;
    const auto object = objectOf(request.body, keys, reason);
    if (!object) {
        return refusedAnswer(400, reason);
    }
    Fields fields(*object);
    RunPost post;
    const std::string code = fields.text("code");
    post.pupil = fields.text("pupil");
    const std::string given = fields.text("nickname", false);
    post.round = fields.whole("round", 0, 1'000'000'000'000'000);
    post.postId = fields.text("postId", false);
    post.ticket = fields.text("ticket");
    const std::string kind = fields.text("kind");
    constexpr std::array<std::string_view, 2> canvasOnly{"replayState", "report"};
    constexpr std::array<std::string_view, 5> blockOnly{"seed", "runs", "packsTotal",
                                                        "completeCount", "values"};
    // Finds a field of the other kind, even one whose value would be valid: a canvas post that
    // also holds "seed" reads neither kind and ends in the fault below.
    const auto holdsAny = [&](std::span<const std::string_view> only) {
        return std::any_of(only.begin(), only.end(),
                           [&](std::string_view key) { return object->contains(key); });
    };
    if (kind == "canvas" && !holdsAny(blockOnly)) {
        readCanvas(fields, post);
    } else if (kind == "block" && !holdsAny(canvasOnly)) {
        // A block brings its own numbers, so the class room's limits go along to the reading.
        readBlock(fields, post, room_.limits());
    } else {
        fields.fail(translate("kind must be canvas or block, with its fields"));
    }
    if (!fields.fault().empty()) {
        return refusedAnswer(400, fields.fault());
    }
    // Comes after the fields' faults, so a malformed post is not counted as a wrong code.
    if (auto wrong = wrongCode(code, request.peer)) {
        return *wrong;
    }
    // Not done through notThePupil, which answers 403 to a malformed id: here ids, ticket and
    // nickname share one 400, and 403 is left for a well-formed id the class did not make. The
    // nickname and postId may be absent.
    if (!isIdentifier(post.pupil) || !isIdentifier(post.ticket) ||
        (!given.empty() && !judgeNickname(given).refusal.empty()) ||
        (!post.postId.empty() && !isIdentifier(post.postId))) {
        return refusedAnswer(400, translate("an id, nickname, ticket or postId is not valid"));
    }
    if (!room_.madePupil(post.pupil)) {
        return refusedAnswer(403, translate(notMadeHere));
    }
    room_.pupilSeen(post.pupil);
    // The nickname is the one the pupil joined with; a post does not change it.
    post.nickname = room_.nicknameOf(post.pupil);
    const PostOutcome outcome = room_.post(post);
    if (outcome.refusal) {
        // The wait is added only when there is one, so a page can take the presence of retryAfter
        // as the sign that trying again later makes sense.
        return postRefusedAnswer(
            *outcome.refusal, outcome.reason,
            outcome.waitSeconds > 0 ? json{{"retryAfter", outcome.waitSeconds}} : json::object());
    }
    json taken{{"accepted", outcome.accepted}, {"round", outcome.round}};
    if (outcome.alreadyCounted) {
        // The page's own run, which the server had run itself from the same ticket.
        taken["alreadyCounted"] = true;
    }
    return jsonAnswer(200, taken);
}

// Serves both the board's and the pupils' rows and only marks the answer as a stream; the events'
// text comes from updateEvent() and pupilsEvent().
ApiAnswer ClassApi::events(const ApiRequest&, const PathValues&) const {
    ApiAnswer stream{200, "text/event-stream", "", {}};
    stream.eventStream = true;
    return stream;
}

ApiAnswer ClassApi::board(const ApiRequest& request, const PathValues&) const {
    std::optional<long long> wanted;
    if (!request.roundParameter.empty()) {
        wanted = roundIdOf(request.roundParameter);
        if (!wanted) {
            return refusedAnswer(400, translate("the round is not valid"));
        }
    }
    const auto rounds = room_.rounds();
    if (!wanted) {
        const auto open = room_.openRound();
        // With no round named, the open one is shown, else the last in the list. The list must
        // hold at least one round here, since back() needs an element.
        wanted = open ? open->id : rounds.back().id;
    }
    const auto view = room_.view(*wanted);
    if (!view) {
        return refusedAnswer(404, translate("no such round"));
    }
    // Read once, so the class shown and the addresses made for its code belong together even if a
    // new class starts meanwhile.
    const ClassRecord current = room_.currentClass();
    return jsonAnswer(
        200, boardJson(*view, rounds, {current, room_.classes()}, addressesFor(current.code)));
}

// The lock is held while the addresses are made, so boards loading at the same time wait for one
// result instead of each making it. Only the last code's result is kept. With no addressesOf_ set,
// an empty result is kept for that code, and setAddresses does not clear it, so it must be called
// before the first board is asked for.
ClassAddresses ClassApi::addressesFor(const std::string& code) const {
    const std::lock_guard lock(addressesMutex_);
    if (addressesCode_ != code || !addressesMade_) {
        addresses_ = addressesOf_ ? addressesOf_(code) : ClassAddresses{};
        addressesCode_ = code;
        addressesMade_ = true;
    }
    return addresses_;
}

ApiAnswer ClassApi::newClass(const ApiRequest& request, const PathValues&) const {
    constexpr std::array<std::string_view, 1> keys{"name"};
    std::string reason;
    const auto object = objectOf(request.body, keys, reason);
    if (!object) {
        return refusedAnswer(400, reason);
    }
    Fields fields(*object);
    const std::string name = fields.text("name", false);
    if (!fields.fault().empty()) {
        return refusedAnswer(400, fields.fault());
    }
    // Nothing has to be reset here for a new class: inClass() puts the class's id in its keys, and
    // addressesFor() makes the addresses again once the code differs.
    const ClassStart start = room_.startClass(name, false);
    // The refusal's text is the only sign that no class was started, so `started` is read past
    // this test only.
    if (!start.refusal.empty()) {
        return refusedAnswer(409, start.refusal);
    }
    return jsonAnswer(200, json{{"id", start.started.id}, {"name", start.started.name}});
}

ApiAnswer ClassApi::newRound(const ApiRequest& request, const PathValues&) const {
    std::string reason;
    // Built at compile time from the shared list plus one place for "guesses", so a key added to
    // roundValueKeys is taken here too. Another key of this request's own needs a larger array.
    static constexpr auto keys = [] {
        std::array<std::string_view, roundValueKeys.size() + 1> all{};
        std::copy(roundValueKeys.begin(), roundValueKeys.end(), all.begin());
        all.back() = "guesses";
        return all;
    }();
    const auto object = objectOf(request.body, keys, reason);
    if (!object) {
        return refusedAnswer(400, reason);
    }
    Fields fields(*object);
    const AlbumParameters values = valuesIn(fields, *object);
    const bool guesses = fields.flag("guesses");
    if (!fields.fault().empty()) {
        return refusedAnswer(400, fields.fault());
    }
    // Asked only once the fields were read without a fault, so it never judges values left over
    // from a failed reading.
    if (const auto refusal = roundValuesRefusal(values)) {
        return refusedAnswer(400, *refusal);
    }
    return jsonAnswer(200, roundJson(room_.addRound(values, guesses)));
}

ApiAnswer ClassApi::setRoundOpen(const PathValues& path, bool open) const {
    const auto id = roundIdOf(path.round);
    // An id that cannot be read and a round that does not exist get the same 404; the class room
    // is asked only when there is an id.
    if (!id || !room_.setRoundOpen(*id, open)) {
        return refusedAnswer(404, translate("no such round"));
    }
    // Read again after the change, so the answer shows the round's new state.
    return jsonAnswer(200, roundJson(*room_.round(*id)));
}

ApiAnswer ClassApi::openRound(const ApiRequest&, const PathValues& path) const {
    return setRoundOpen(path, true);
}

ApiAnswer ClassApi::closeRound(const ApiRequest&, const PathValues& path) const {
    return setRoundOpen(path, false);
}

ApiAnswer ClassApi::revealGuesses(const ApiRequest&, const PathValues& path) const {
    const auto id = roundIdOf(path.round);
    const auto target = id ? room_.round(*id) : std::nullopt;
    // The round's existence is settled first, so that a false from revealGuesses below can be
    // answered as a round without guesses.
    if (!target) {
        return refusedAnswer(404, translate("no such round"));
    }
    if (!room_.revealGuesses(*id)) {
        return postRefusedAnswer(PostRefusal::noGuesses);
    }
    // `target` is a copy from before the reveal, hence the second reading.
    return jsonAnswer(200, roundJson(*room_.round(*id)));
}

// The name goes between the quotes as it is, so it must hold none itself; both callers make it
// from fixed text and a round's number.
ApiAnswer ClassApi::csvAnswer(std::string csv, const std::string& name) {
    ApiAnswer answer{200, "text/csv; charset=utf-8", std::move(csv), {}};
    answer.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
    return answer;
}

ApiAnswer ClassApi::exportCsv(const ApiRequest&, const PathValues& path) const {
    const auto id = roundIdOf(path.round);
    auto pages = id ? room_.csvPages(*id) : std::nullopt;
    if (!pages) {
        return refusedAnswer(404, translate("no such round"));
    }
    ApiAnswer answer = csvAnswer("", "turma-rodada-" + std::to_string(*id) + ".csv");
    // The pages sit behind a shared pointer because std::function needs a copyable callable, and
    // copies of it must go on from one common position. The lambda owns them, as it runs after
    // this handler has returned.
    answer.pieces = [pages = std::make_shared<ClassRoom::CsvPages>(*pages)] {
        return pages->next();
    };
    return answer;
}

ApiAnswer ClassApi::exportGuesses(const ApiRequest&, const PathValues& path) const {
    const auto id = roundIdOf(path.round);
    auto csv = id ? room_.guessesCsv(*id) : std::nullopt;
    if (!csv) {
        return refusedAnswer(404, translate("no such round"));
    }
    // This file is made whole and moved into the answer, unlike the runs' export. Round 4 gives
    // turma-rodada-4-palpites.csv, which does not clash with that export's turma-rodada-4.csv.
    return csvAnswer(std::move(*csv), "turma-rodada-" + std::to_string(*id) + "-palpites.csv");
}

ApiAnswer ClassApi::plot(const ApiRequest&, const PathValues& path) const {
    const auto id = roundIdOf(path.round);
    const auto view = id ? room_.view(*id) : std::nullopt;
    if (!view) {
        return refusedAnswer(404, translate("no such round"));
    }
    // The theory is dereferenced, so view() must have filled it for each round it returns.
    std::string png = plotPng(view->round.values, view->packCounts, view->runs, view->meanPacks,
                              view->packsDeviation, *view->theory);
    // An empty image is how plotPng tells that drawing failed; the round itself exists, hence 500
    // and not 404.
    if (png.empty()) {
        return refusedAnswer(500, translate("the chart could not be drawn"));
    }
    return {200, "image/png", std::move(png), {}};
}

ApiAnswer ClassApi::removePupilRuns(const ApiRequest&, const PathValues& path) const {
    const auto id = roundIdOf(path.round);
    // The round is looked up here because the removal's own result is not read below.
    if (!id || !room_.round(*id)) {
        return refusedAnswer(404, translate("no such round"));
    }
    if (!isIdentifier(path.pupil)) {
        return refusedAnswer(404, translate("not found"));
    }
    // The answer is the same whether or not the pupil had runs in the round, so a repeated request
    // gets it again. The id is copied into a string, as path.pupil is only a view into the
    // request's path.
    room_.removePupilRuns(*id, std::string(path.pupil));
    return jsonAnswer(200, json{{"ok", 1}});
}

}  // namespace fig::classroom
