#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <type_traits>

#include "classroom/http/BeastTypes.h"

namespace fig::classroom {

// Runs `work` on the pool and resumes the awaiting coroutine on its own executor with the
// result: the connections' thread never waits for a replay or a write to the store.
template <class Work>
asio::awaitable<std::invoke_result_t<Work>> onPool(asio::thread_pool& pool, Work work) {
    using Result = std::invoke_result_t<Work>;
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(Result)>(
        [&pool](auto handler, Work work) {
            // Counted as work of the connections' thread, which does not stop meanwhile.
            auto back = asio::prefer(asio::get_associated_executor(handler),
                                     asio::execution::outstanding_work.tracked);
            asio::post(pool, [handler = std::move(handler), work = std::move(work),
                              back = std::move(back)]() mutable {
                Result result = work();
                asio::dispatch(
                    back, [handler = std::move(handler), result = std::move(result)]() mutable {
                        std::move(handler)(std::move(result));
                    });
            });
        },
        asio::use_awaitable, std::move(work));
}

}  // namespace fig::classroom
