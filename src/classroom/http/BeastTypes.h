#pragma once

// Asio's coroutine support (Boost 1.74) uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <string>

namespace fig::classroom {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using RequestParser = http::request_parser<http::string_body>;
using ErrorCode = boost::system::error_code;

// An answer whose bytes are held, not copied: a file's, or one made for this request.
struct Answer {
    http::response<http::span_body<const char>> message;
    std::shared_ptr<const std::string> bytes;
};

// The completion of an awaited operation: its fault goes to `fault` rather than a throw.
inline auto into(ErrorCode& fault) {
    return asio::redirect_error(asio::use_awaitable, fault);
}

}  // namespace fig::classroom
