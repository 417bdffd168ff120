#include "classroom/api/ClassApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "classroom/class/Nicknames.h"
#include "classroom/class/RunReplay.h"
#include "classroom/class/Secrets.h"
#include "simulation/ValueRules.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

constexpr std::size_t deepestJson = 6;

ApiAnswer answer(int status, const json& body) {
    return {status, "application/json", body.dump(), {}};
}
ApiAnswer refused(int status, const std::string& reason) {
    return answer(status, json{{"error", reason}});
}

// Nesting deeper than any request of ours is refused before it is parsed.
bool shallow(std::string_view body) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            escaped = !escaped && c == '\\';
            inString = escaped || c != '"';
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > deepestJson) {
                return false;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// At most `bytes` of a UTF-8 text, never cut inside a character.
std::string wholeCharacters(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0U) == 0x80U) {
        --bytes;
    }
    return text.substr(0, bytes);
}

// The body as an object with no key but `allowed`; nullopt when it is anything else.
std::optional<json> objectOf(const std::string& body,
                             std::initializer_list<std::string_view> allowed, std::string& reason) {
    if (body.size() > largestBody) {
        reason = "pedido grande demais";
        return std::nullopt;
    }
    if (!shallow(body)) {
        reason = "JSON malformado";
        return std::nullopt;
    }
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        reason = "JSON malformado";
        return std::nullopt;
    }
    for (const auto& item : value.items()) {
        if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
            reason = "campo desconhecido: " + wholeCharacters(item.key(), 40);
            return std::nullopt;
        }
    }
    return value;
}

// Reads fields, remembering the first fault.
class Fields {
  public:
    explicit Fields(const json& object) : object_(object) {}

    std::string text(const char* key, bool required = true) {
        const auto found = object_.find(key);
        if (found == object_.end()) {
            if (required) {
                fail(std::string("falta o campo ") + key);
            }
            return {};
        }
        if (!found->is_string()) {
            fail(std::string("o campo ") + key + " deve ser um texto");
            return {};
        }
        return found->get<std::string>();
    }
    long long whole(const char* key, long long smallest, long long largest) {
        return wholeIn(object_, key, smallest, largest);
    }
    long long wholeIn(const json& object, const char* key, long long smallest, long long largest) {
        const auto found = object.find(key);
        if (found == object.end()) {
            fail(std::string("falta o campo ") + key);
            return 0;
        }
        if (!found->is_number_integer()) {
            fail(std::string("o campo ") + key + " deve ser um número inteiro");
            return 0;
        }
        if (found->is_number_unsigned() &&
            found->get<std::uint64_t>() > static_cast<std::uint64_t>(largest)) {
            fail(std::string("o campo ") + key + " está fora dos limites");
            return 0;
        }
        const auto value = found->get<long long>();
        if (value < smallest || value > largest) {
            fail(std::string("o campo ") + key + " está fora dos limites");
            return 0;
        }
        return value;
    }
    void fail(std::string reason) {
        if (fault_.empty()) {
            fault_ = std::move(reason);
        }
    }
    [[nodiscard]] const std::string& fault() const { return fault_; }
    [[nodiscard]] const json& object() const { return object_; }

  private:
    const json& object_;
    std::string fault_;
};

json ticketsJson(const TicketCounts& counts) {
    return {
        {"dealt", counts.dealt}, {"returned", counts.returned}, {"abandoned", counts.abandoned}};
}

bool isIdentifier(std::string_view text) {
    return text.size() >= 16 && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

std::optional<std::uint64_t> decimal64(const std::string& text) {
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Random::State> stateOf(const std::string& text) {
    if (text.size() != 64) {
        return std::nullopt;
    }
    Random::State state{};
    for (std::size_t word = 0; word < state.size(); ++word) {
        const char* begin = text.data() + word * 16;
        for (const char* c = begin; c < begin + 16; ++c) {
            if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f') ||
                  (*c >= 'A' && *c <= 'F'))) {
                return std::nullopt;
            }
        }
        const auto [end, fault] = std::from_chars(begin, begin + 16, state[word], 16);
        if (fault != std::errc() || end != begin + 16) {
            return std::nullopt;
        }
    }
    return state;
}

json roundJson(const Round& round) {
    const RoundValues& v = round.values;
    return {{"id", round.id},           {"albumSize", v.albumSize},
            {"packSize", v.packSize},   {"gluedCount", v.gluedCount},
            {"packLimit", v.packLimit}, {"packPrice", v.packPrice},
            {"open", round.open}};
}

// Any whole numbers as the five values: the values' own rules judge them afterwards, with
// the form's reasons.
RoundValues valuesIn(Fields& fields, const json& object) {
    constexpr long long widest = 1'000'000'000;
    AlbumParameters read;
    for (const ValueBound& bound : valueBounds) {
        read.*bound.member =
            static_cast<double>(fields.wholeIn(object, bound.key.data(), -widest, widest));
    }
    return roundValuesOf(read);
}

const std::initializer_list<std::string_view> valueKeys = {"albumSize", "packSize", "gluedCount",
                                                           "packLimit", "packPrice"};
const std::initializer_list<std::string_view> reportKeys = {
    "albumSize", "packSize", "gluedCount",    "packLimit",    "packPrice",    "packsBought",
    "totalCost", "newCount", "repeatedCount", "missingCount", "albumComplete"};

bool onlyKeys(const json& object, std::initializer_list<std::string_view> keys) {
    return object.is_object() &&
           std::all_of(object.items().begin(), object.items().end(), [&](const auto& item) {
               return std::find(keys.begin(), keys.end(), item.key()) != keys.end();
           });
}

// The canvas run's own part of a post.
void readCanvas(Fields& fields, RunPost& post) {
    const auto state = stateOf(fields.text("replayState"));
    if (!state) {
        fields.fail("replayState deve ter 64 algarismos hexadecimais");
    } else {
        post.state = *state;
    }
    const auto report = fields.object().find("report");
    if (report == fields.object().end() || !onlyKeys(*report, reportKeys)) {
        fields.fail("report deve ter as 11 chaves do relatório da corrida");
        return;
    }
    post.values = valuesIn(fields, *report);
    SimulationResult& r = post.report;
    r.packsBought = static_cast<int>(fields.wholeIn(*report, "packsBought", 0, 9999));
    r.totalCost = static_cast<int>(fields.wholeIn(*report, "totalCost", 0, 9999LL * 999));
    r.newCount = static_cast<int>(fields.wholeIn(*report, "newCount", 0, 1000));
    r.repeatedCount = static_cast<int>(fields.wholeIn(*report, "repeatedCount", 0, 999'900));
    r.missingCount = static_cast<int>(fields.wholeIn(*report, "missingCount", 0, 1000));
    r.albumComplete = static_cast<int>(fields.wholeIn(*report, "albumComplete", 0, 1));
}

void readBlock(Fields& fields, RunPost& post, const PostLimits& limits) {
    post.canvas = false;
    const auto seed = decimal64(fields.text("seed"));
    if (!seed) {
        fields.fail("seed deve ser um número decimal de 64 bits, como texto");
    } else {
        post.seed = *seed;
    }
    post.runs = static_cast<std::uint64_t>(
        fields.whole("runs", 1, static_cast<long long>(limits.runsPerPost)));
    post.packsTotal = static_cast<std::uint64_t>(fields.whole("packsTotal", 0, 1'000'000'000'000));
    post.completeCount =
        static_cast<std::uint64_t>(fields.whole("completeCount", 0, 1'000'000'000'000));
    const auto values = fields.object().find("values");
    post.valuesGiven = values != fields.object().end();
    if (post.valuesGiven) {
        if (!onlyKeys(*values, valueKeys)) {
            fields.fail("values deve ter os cinco valores da rodada");
            return;
        }
        post.values = valuesIn(fields, *values);
    }
}

std::vector<std::string_view> pathParts(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::optional<long long> roundIdOf(std::string_view text) {
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long id = 0;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

}  // namespace

ClassApi::ClassApi(ClassRoom& room, std::string token) : room_(room), token_(std::move(token)) {}

bool ClassApi::teacher(std::string_view authorization) const {
    constexpr std::string_view scheme = "Bearer ";
    if (authorization.substr(0, scheme.size()) != scheme) {
        return false;
    }
    return sameSecret(authorization.substr(scheme.size()), token_);
}

ApiAnswer ClassApi::handle(const ApiRequest& request) const {
    const auto parts = pathParts(request.path);
    if (parts.size() < 2 || parts[0] != "api") {
        return refused(404, "não encontrado");
    }
    const std::string_view name = parts[1];
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (parts.size() == 2 && name == "class" && get) {
        return classInfo();
    }
    // A body that is not declared JSON is refused: another site's page cannot send one
    // without the browser asking this server first, which it never allows.
    const bool declaredJson = request.contentType.rfind("application/json", 0) == 0;
    if (post && parts.size() == 2 &&
        (name == "join" || name == "runs" || name == "rounds" || name == "tickets") &&
        !declaredJson) {
        return refused(415, "o corpo deve ser JSON (Content-Type: application/json)");
    }
    if (parts.size() == 2 && name == "join" && post) {
        return join(request.body, request.peer);
    }
    if (parts.size() == 2 && name == "runs" && post) {
        return postRuns(request.body, request.peer);
    }
    if (parts.size() == 2 && name == "tickets" && post) {
        return dealTickets(request.body, request.peer);
    }
    const bool known = (parts.size() == 2 && (name == "board" || name == "rounds")) ||
                       (parts.size() >= 4 && name == "rounds");
    if (!known) {
        return refused(404, "não encontrado");
    }
    if (!teacher(request.authorization)) {
        return refused(403, "só o professor, com o endereço do quadro");
    }
    if (parts.size() == 2 && name == "board" && get) {
        return board(request.roundParameter);
    }
    if (parts.size() == 2 && name == "rounds" && post) {
        return newRound(request.body);
    }
    if (parts.size() >= 4) {
        return roundAction(request, parts);
    }
    return refused(405, "método não permitido");
}

ApiAnswer ClassApi::classInfo() const {
    json body{
        {"classroom", 1}, {"nicknameLength", nicknameLength}, {"codeLength", room_.code().size()}};
    const auto open = room_.openRound();
    body["round"] = open ? roundJson(*open) : json(nullptr);
    return answer(200, body);
}

ApiAnswer ClassApi::join(const std::string& body, const std::string& peer) const {
    if (!gates_->joinsByAddress.allow(peer)) {
        return refused(429, "entradas demais deste endereço; tente de novo daqui a pouco");
    }
    std::string reason;
    const auto object = objectOf(body, {"code", "pupil", "nickname"}, reason);
    if (!object) {
        return refused(400, reason);
    }
    Fields fields(*object);
    const std::string code = fields.text("code");
    const std::string pupil = fields.text("pupil", false);
    const std::string given = fields.text("nickname");
    if (!fields.fault().empty()) {
        return refused(400, fields.fault());
    }
    if (auto wrong = wrongCode(code, peer)) {
        return *wrong;
    }
    if (!pupil.empty() && !isIdentifier(pupil)) {
        return refused(400, "identificação do aluno inválida");
    }
    if (!pupil.empty() && !gates_->joinsByPupil.allow(pupil)) {
        return refused(429, "trocas de apelido demais; tente de novo daqui a pouco");
    }
    const Entry entry = room_.enter(pupil, given);
    if (entry.status != 200) {
        json refusal{{"error", entry.error}};
        if (!entry.suggestion.empty()) {
            refusal["error"] = entry.error + "; que tal " + entry.suggestion + "?";
            refusal["suggestion"] = entry.suggestion;
        }
        return answer(entry.status, refusal);
    }
    return answer(200, json{{"ok", 1}, {"pupil", entry.pupil}, {"nickname", entry.nickname}});
}

std::optional<ApiAnswer> ClassApi::wrongCode(const std::string& code,
                                             const std::string& peer) const {
    if (const auto wait = gates_->codes.wait(peer); wait.count() > 0) {
        ApiAnswer refusal =
            answer(429, json{{"error", "códigos errados demais deste endereço; espere " +
                                           std::to_string(wait.count()) + " s e confira o quadro"},
                             {"retryAfter", wait.count()}});
        refusal.headers.emplace_back("Retry-After", std::to_string(wait.count()));
        return refusal;
    }
    if (!sameSecret(code, room_.code())) {
        gates_->codes.wrong(peer);
        return refused(403, "código da turma errado");
    }
    return std::nullopt;
}

ApiAnswer ClassApi::dealTickets(const std::string& body, const std::string& peer) const {
    if (!gates_->ticketsByAddress.allow(peer)) {
        return refused(429, "pedidos demais deste endereço; tente de novo daqui a pouco");
    }
    std::string reason;
    const auto object = objectOf(body, {"code", "pupil", "round", "kind"}, reason);
    if (!object) {
        return refused(400, reason);
    }
    Fields fields(*object);
    const std::string code = fields.text("code");
    const std::string pupil = fields.text("pupil");
    const long long round = fields.whole("round", 0, 1'000'000'000'000'000);
    const std::string kind = fields.text("kind");
    if (kind != "canvas" && kind != "block") {
        fields.fail("kind deve ser canvas ou block");
    }
    if (!fields.fault().empty()) {
        return refused(400, fields.fault());
    }
    if (auto wrong = wrongCode(code, peer)) {
        return *wrong;
    }
    if (!room_.madePupil(pupil)) {
        return refused(403,
                       "esta identificação não foi dada pelo servidor: entre de novo na turma");
    }
    if (!gates_->ticketsByPupil.allow(pupil)) {
        return refused(429, "pedidos de bilhetes demais; tente de novo daqui a pouco");
    }
    const bool canvas = kind == "canvas";
    const auto held =
        room_.deal(pupil, round, canvas ? TicketRecord::Kind::canvas : TicketRecord::Kind::block);
    if (!held) {
        return refused(409, "a rodada não está aberta; recarregue a página");
    }
    json tickets = json::array();
    for (const TicketRecord& t : *held) {
        tickets.push_back({{"ticket", t.id}, {canvas ? "replayState" : "seed", t.source}});
    }
    return answer(200, json{{"round", round}, {"kind", kind}, {"tickets", tickets}});
}

ApiAnswer ClassApi::postRuns(const std::string& body, const std::string& peer) const {
    if (!gates_->postsByAddress.allow(peer)) {
        return refused(429, "envios demais deste endereço; tente de novo daqui a pouco");
    }
    std::string reason;
    const auto object =
        objectOf(body,
                 {"code", "pupil", "nickname", "round", "kind", "postId", "ticket", "replayState",
                  "report", "seed", "runs", "packsTotal", "completeCount", "values"},
                 reason);
    if (!object) {
        return refused(400, reason);
    }
    Fields fields(*object);
    RunPost post;
    const std::string code = fields.text("code");
    post.pupil = fields.text("pupil");
    const std::string given = fields.text("nickname", false);
    post.round = fields.whole("round", 0, 1'000'000'000'000'000);
    post.clientId = fields.text("postId", false);
    post.ticket = fields.text("ticket");
    const std::string kind = fields.text("kind");
    const PostLimits limits;
    const std::initializer_list<std::string_view> canvasOnly{"replayState", "report"};
    const std::initializer_list<std::string_view> blockOnly{"seed", "runs", "packsTotal",
                                                            "completeCount", "values"};
    const auto holdsAny = [&](std::initializer_list<std::string_view> keys) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](std::string_view key) { return object->contains(key); });
    };
    if (kind == "canvas" && !holdsAny(blockOnly)) {
        readCanvas(fields, post);
    } else if (kind == "block" && !holdsAny(canvasOnly)) {
        readBlock(fields, post, limits);
    } else {
        fields.fail("kind deve ser canvas ou block, com os seus campos");
    }
    if (!fields.fault().empty()) {
        return refused(400, fields.fault());
    }
    if (auto wrong = wrongCode(code, peer)) {
        return *wrong;
    }
    if (!isIdentifier(post.pupil) || !isIdentifier(post.ticket) ||
        (!given.empty() && !judgeNickname(given).refusal.empty()) ||
        (!post.clientId.empty() && !isIdentifier(post.clientId))) {
        return refused(400, "identificação, apelido, bilhete ou postId inválido");
    }
    if (!room_.madePupil(post.pupil)) {
        return refused(403,
                       "esta identificação não foi dada pelo servidor: entre de novo na turma");
    }
    // The nickname is the one the pupil joined with; a post does not change it.
    post.nickname = room_.nicknameOf(post.pupil);
    const PostOutcome outcome = room_.post(post);
    if (outcome.status != 200) {
        return refused(outcome.status, outcome.error);
    }
    return answer(200, json{{"accepted", outcome.accepted}, {"round", outcome.round}});
}

ApiAnswer ClassApi::board(const std::string& roundParameter) const {
    std::optional<long long> wanted;
    if (!roundParameter.empty()) {
        wanted = roundIdOf(roundParameter);
        if (!wanted) {
            return refused(400, "rodada inválida");
        }
    }
    const auto rounds = room_.rounds();
    if (!wanted) {
        const auto open = room_.openRound();
        wanted = open ? open->id : rounds.back().id;
    }
    const auto view = room_.view(*wanted);
    if (!view) {
        return refused(404, "rodada desconhecida");
    }
    json body;
    body["code"] = room_.code();
    body["addresses"] = addresses_.pupils;
    body["qr"] = {{"size", addresses_.qrSize}, {"modules", addresses_.qrModules}};
    body["rounds"] = json::array();
    for (const Round& r : rounds) {
        body["rounds"].push_back(roundJson(r));
    }
    body["round"] = roundJson(view->round);
    body["runs"] = view->runs;
    body["pupils"] = json::array();
    for (const auto& pupil : view->pupils) {
        body["pupils"].push_back({{"pupil", pupil.pupil},
                                  {"nickname", pupil.nickname},
                                  {"runs", pupil.runs},
                                  {"meanPacks", pupil.meanPacks},
                                  {"tickets", ticketsJson(pupil.tickets)}});
    }
    json histogram = json::array();
    for (std::size_t t = 0; t < view->packCounts.size(); ++t) {
        if (view->packCounts[t] > 0) {
            histogram.push_back({t, view->packCounts[t]});
        }
    }
    // The exact distribution's negligible tail is left out: it would only weigh the answer.
    json exact = json::array();
    const auto& distribution = view->theory->packsDistribution;
    for (std::size_t t = 1; t < distribution.size(); ++t) {
        if (distribution[t] >= 1e-7) {
            exact.push_back({t, distribution[t]});
        }
    }
    const double runs = static_cast<double>(view->runs);
    body["pooled"] = {
        {"meanPacks", view->meanPacks},
        {"standardError", view->runs > 1 ? view->packsDeviation / std::sqrt(runs) : 0.0},
        {"exactMean", view->theory->expectedPacks},
        {"completeRuns", view->completeRuns},
        {"completeProbability", view->theory->completeProbability},
        {"surelyCompletes", view->theory->surelyCompletes},
        {"histogram", histogram},
        {"exact", exact}};
    body["tickets"] = ticketsJson(view->tickets);
    body["tickets"]["abandonedPooled"] = view->abandonedReplayed;
    body["meanTrail"] = json::array();
    for (const auto& [soFar, mean] : view->trail) {
        body["meanTrail"].push_back({soFar, mean});
    }
    return answer(200, body);
}

ApiAnswer ClassApi::newRound(const std::string& body) const {
    std::string reason;
    const auto object = objectOf(body, valueKeys, reason);
    if (!object) {
        return refused(400, reason);
    }
    Fields fields(*object);
    const RoundValues values = valuesIn(fields, *object);
    if (!fields.fault().empty()) {
        return refused(400, fields.fault());
    }
    if (const auto refusal = roundValuesRefusal(values)) {
        return refused(400, *refusal);
    }
    return answer(200, roundJson(room_.addRound(values)));
}

ApiAnswer ClassApi::roundAction(const ApiRequest& request,
                                const std::vector<std::string_view>& parts) const {
    const auto id = roundIdOf(parts[2]);
    if (!id || !room_.round(*id)) {
        return refused(404, "rodada desconhecida");
    }
    const std::string_view action = parts[3];
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (parts.size() == 4 && request.method == "POST" && (action == "open" || action == "close")) {
        room_.setRoundOpen(*id, action == "open");
        return answer(200, roundJson(*room_.round(*id)));
    }
    if (parts.size() == 4 && get && action == "export.csv") {
        ApiAnswer csv{200, "text/csv; charset=utf-8", room_.csv(*id).value_or(""), {}};
        csv.headers.emplace_back("Content-Disposition", "attachment; filename=\"turma-rodada-" +
                                                            std::to_string(*id) + ".csv\"");
        return csv;
    }
    if (parts.size() == 4 && get && action == "plot.png") {
        const auto view = room_.view(*id);
        std::string png = plotPng(view->round.values, view->packCounts, view->runs, view->meanPacks,
                                  view->packsDeviation, *view->theory);
        if (png.empty()) {
            return refused(500, "não foi possível desenhar o gráfico");
        }
        return {200, "image/png", std::move(png), {}};
    }
    if (parts.size() == 5 && request.method == "DELETE" && action == "pupils" &&
        isIdentifier(parts[4])) {
        room_.removePupilRuns(*id, std::string(parts[4]));
        return answer(200, json{{"ok", 1}});
    }
    return refused(404, "não encontrado");
}

}  // namespace fig::classroom
