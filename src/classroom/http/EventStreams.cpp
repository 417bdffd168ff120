#include "classroom/http/EventStreams.h"

#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include "classroom/http/SecurityHeaders.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

constexpr std::string_view keepAlive = ": still here\n\n";
constexpr auto changeWait = std::chrono::milliseconds(1000);

std::string boardEvent(const ClassApi& api) {
    return api.updateEvent();
}

bool teacherOnly(const ClassApi& api, std::string_view authorization) {
    return api.teacher(authorization);
}

// A second kind (the pupils' pages following the class) is one more row.
constexpr std::array streamKinds{
    StreamKind{"/api/events", teacherOnly, boardEvent,
               translatedLater("only the teacher, with the board's address")},
};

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
    : io_(io), api_(api), limits_(limits), spacing_(io), watcher_([this, from = api.changes()] {
          watch(from);
      }) {}

StreamHub::~StreamHub() {
    stopping_ = true;
    watcher_.join();
}

// The one thread that waits on the class: it hands every change to the connections' thread.
// It counts from `seen`, read before any follower could make an event: read once the thread
// has begun, it could already count a change made after a follower's event, and that change
// would never be told.
void StreamHub::watch(std::uint64_t seen) {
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

asio::awaitable<void> StreamHub::follow(beast::tcp_stream& stream, const StreamKind& kind,
                                        unsigned version) {
    ErrorCode fault;
    auto me = std::make_shared<Follower>(stream.get_executor());
    followers_.insert(me);
    // However the stream ends, its connection closes with it, which also ends the read that
    // watches for the client leaving.
    struct Leave {
        StreamHub& hub;
        std::shared_ptr<Follower> me;
        beast::tcp_stream& stream;
        ~Leave() {
            hub.followers_.erase(me);
            stream.close();
        }
    } leave{*this, me, stream};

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
    // A board sends nothing more: whatever ends this read, data or not, ends the stream, and
    // ends it at once rather than at the next event.
    stream.expires_never();
    stream.async_read_some(asio::buffer(&me->scrap, 1), [me](const ErrorCode&, std::size_t) {
        me->gone = true;
        me->wake.cancel();
    });
    std::uint64_t seen = generation_;
    std::shared_ptr<const std::string> text = event(kind);
    while (!me->gone && !ended_) {
        stream.expires_after(limits_.writeDeadline);
        co_await asio::async_write(stream, http::make_chunk(asio::buffer(*text)), into(fault));
        if (fault) {
            co_return;
        }
        if (seen == generation_ && !me->gone && !ended_) {
            me->wake.expires_after(limits_.streamKeepAlive);
            co_await me->wake.async_wait(into(fault));
        }
        const bool fresh = seen != generation_;
        seen = generation_;
        text = fresh ? event(kind) : std::make_shared<const std::string>(keepAlive);
    }
    if (me->gone) {
        co_return;
    }
    stream.expires_after(limits_.writeDeadline);
    co_await asio::async_write(stream, http::make_chunk_last(), into(fault));
}

}  // namespace fig::classroom
