#include "classroom/http/EventStreams.h"

#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include "classroom/api/AnswerJson.h"
#include "classroom/http/SecurityHeaders.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

constexpr std::string_view keepAlive = ": still here\n\n";
constexpr auto changeWait = std::chrono::milliseconds(1000);

std::string boardEvent(const ClassApi& api) {
    return api.updateEvent();
}

std::optional<ApiAnswer> notTheTeacher(const ClassApi& api, std::string_view authorization,
                                       const std::string&) {
    if (api.teacher(authorization)) {
        return std::nullopt;
    }
    return refusedAnswer(403, translate("only the teacher, with the board's address"));
}

bool teacherHolds(const ClassApi& api, std::string_view authorization) {
    return api.teacher(authorization);
}

std::optional<ApiAnswer> notAPupil(const ClassApi& api, std::string_view authorization,
                                   const std::string& peer) {
    return api.pupilStreamRefusal(authorization, peer);
}

bool pupilHolds(const ClassApi& api, std::string_view authorization) {
    return api.pupilHolds(authorization);
}

std::string pupilsEvent(const ClassApi& api) {
    return api.pupilsEvent();
}

void pupilFollowing(const ClassApi& api, std::string_view authorization, bool following) {
    api.pupilFollowing(authorization, following);
}

constexpr std::array streamKinds{
    StreamKind{"/api/events", notTheTeacher, teacherHolds, boardEvent, nullptr,
               translatedLater("too many boards open")},
    StreamKind{"/api/pupil-events", notAPupil, pupilHolds, pupilsEvent, pupilFollowing,
               translatedLater("too many pages following the class")},
};

// What a follower who no longer holds hears last (a class that ended, say).
constexpr std::string_view endedEvent = "event: ended\ndata: {}\n\n";

}  // namespace

const StreamKind* streamKindOf(std::string_view path) {
    for (const StreamKind& kind : streamKinds) {
        if (kind.path == path) {
            return &kind;
        }
    }
    return nullptr;
}

StreamHub::StreamHub(asio::io_context& io, const ClassApi& api, const ServerLimits& limits)
    : io_(io), api_(api), limits_(limits), spacing_(io), watcher_([this] { watch(); }) {}

StreamHub::~StreamHub() {
    stopping_ = true;
    watcher_.join();
}

// The one thread that waits on the class: it hands every change to the connections' thread.
void StreamHub::watch() {
    std::uint64_t seen = firstSeen_;
    while (!stopping_) {
        const std::uint64_t now = api_.waitForChange(seen, changeWait);
        const bool closed = api_.closed();
        if (now != seen || closed) {
            seen = now;
            asio::post(io_, [this, closed] { changed(closed); });
        }
        if (closed) {
            return;
        }
    }
}

void StreamHub::changed(bool closing) {
    if (closing) {
        end();
        return;
    }
    if (spacingArmed_ || ended_) {
        return;
    }
    spacingArmed_ = true;
    spacing_.expires_after(limits_.eventSpacing);
    spacing_.async_wait([this](const ErrorCode& fault) {
        spacingArmed_ = false;
        if (!fault) {
            ++generation_;
            events_.clear();
            wakeAll();
        }
    });
}

void StreamHub::end() {
    ended_ = true;
    spacing_.cancel();
    wakeAll();
}

void StreamHub::wakeAll() {
    for (const auto& follower : followers_) {
        follower->wake.cancel();
    }
}

std::shared_ptr<const std::string> StreamHub::event(const StreamKind& kind) {
    auto& made = events_[&kind];
    if (!made) {
        made = std::make_shared<const std::string>(kind.event(api_));
    }
    return made;
}

// What a follower is sent after a wait: the event when the class changed in what it follows,
// nothing when it changed in what it does not, a keep-alive when it did not change.
std::shared_ptr<const std::string> StreamHub::nextText(const StreamKind& kind,
                                                       const std::string& authorization,
                                                       std::uint64_t& seen,
                                                       std::shared_ptr<const std::string>& last,
                                                       bool& holds) {
    if (seen == generation_) {
        return std::make_shared<const std::string>(keepAlive);
    }
    seen = generation_;
    holds = kind.holds(api_, authorization);
    std::shared_ptr<const std::string> next = event(kind);
    const bool same = *next == *last;
    last = next;
    return same ? nullptr : next;
}

// g++ 12 sees a mismatched delete in the coroutine frame asio allocates and frees with its
// own pair of operator new and delete; whether it says so changes with unrelated edits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
asio::awaitable<void> StreamHub::follow(beast::tcp_stream& stream, const StreamKind& kind,
                                        const std::string& authorization, unsigned version) {
    ErrorCode fault;
    auto me = std::make_shared<Follower>(stream.get_executor());
    followers_.insert(me);
    if (kind.following != nullptr) {
        kind.following(api_, authorization, true);
    }
    // However the stream ends, its connection closes with it, which also ends the read that
    // watches for the client leaving; the follower is forgotten at once.
    struct Leave {
        StreamHub& hub;
        const StreamKind& kind;
        const std::string& authorization;
        std::shared_ptr<Follower> me;
        beast::tcp_stream& stream;
        ~Leave() {
            hub.followers_.erase(me);
            if (kind.following != nullptr) {
                kind.following(hub.api_, authorization, false);
            }
            stream.close();
        }
    } leave{*this, kind, authorization, me, stream};

    http::response<http::empty_body> head{http::status::ok, version};
    head.set(http::field::content_type, "text/event-stream");
    head.set(http::field::cache_control, "no-cache");
    head.keep_alive(false);
    head.chunked(true);
    secure(head);
    http::response_serializer<http::empty_body> serializer(head);
    stream.expires_after(limits_.writeDeadline);
    co_await http::async_write_header(stream, serializer, into(fault));
    if (fault) {
        co_return;
    }
    // A follower sends nothing more: whatever ends this read, data or not, ends the stream,
    // and ends it at once rather than at the next event.
    stream.expires_never();
    stream.async_read_some(asio::buffer(&me->scrap, 1), [me](const ErrorCode&, std::size_t) {
        me->gone = true;
        me->wake.cancel();
    });
    std::uint64_t seen = generation_;
    std::shared_ptr<const std::string> last = event(kind);
    std::shared_ptr<const std::string> text = last;
    bool holds = true;
    while (!me->gone && !ended_ && holds) {
        if (text) {
            stream.expires_after(limits_.writeDeadline);
            co_await asio::async_write(stream, http::make_chunk(asio::buffer(*text)), into(fault));
            if (fault) {
                co_return;
            }
        }
        if (seen == generation_ && !me->gone && !ended_) {
            me->wake.expires_after(limits_.streamKeepAlive);
            co_await me->wake.async_wait(into(fault));
        }
        text = nextText(kind, authorization, seen, last, holds);
    }
    if (me->gone) {
        co_return;
    }
    if (!holds) {
        stream.expires_after(limits_.writeDeadline);
        co_await asio::async_write(stream, http::make_chunk(asio::buffer(endedEvent)), into(fault));
    }
    stream.expires_after(limits_.writeDeadline);
    co_await asio::async_write(stream, http::make_chunk_last(), into(fault));
}

#pragma GCC diagnostic pop

}  // namespace fig::classroom
