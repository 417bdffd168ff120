/*
 * Keeps the open connections and their per-address counts in step, and winds them down: stop()
 * cancels the idle, closeAll() cuts off what remains, and the last remove() fires the callback.
 */
#include "classroom/http/Connections.h"

namespace fig::classroom {

bool Connections::admits(const std::string& address) const {
    if (stopping_ || open_.size() >= limits_.connections) {
        return false;
    }
    const auto found = perAddress_.find(address);
    return found == perAddress_.end() || found->second < limits_.connectionsPerAddress;
}

Connections::Handle Connections::add(const std::string& address) {
    ++perAddress_[address];
    return open_.insert(open_.end(), Entry{nullptr, address, false});
}

void Connections::remove(Handle handle) {
    const auto count = perAddress_.find(handle->address);
    // A count that falls to zero is erased, so the map doesn't grow with every address ever seen.
    if (count != perAddress_.end() && --count->second == 0) {
        perAddress_.erase(count);
    }
    // Ends the handle, so its address is read above; other handles stay valid, being list
    // iterators.
    open_.erase(handle);
    if (stopping_ && open_.empty() && onEmpty_) {
        onEmpty_();
    }
}

void Connections::onEmpty(std::function<void()> call) {
    onEmpty_ = std::move(call);
    if (open_.empty()) {
        onEmpty_();
    }
}

void Connections::stop() {
    stopping_ = true;
    for (Entry& entry : open_) {
        if (!entry.busy && entry.stream != nullptr) {
            // The aborted read completes later through the io_context, so no remove() alters the
            // list during this loop.
            entry.stream->cancel();
        }
    }
}

void Connections::closeAll() {
    for (Entry& entry : open_) {
        if (entry.stream == nullptr) {
            continue;
        }
        entry.stream->cancel();
        ErrorCode ignored;
        // Cancel ends only pending operations; the shutdown makes later reads and writes fail too.
        entry.stream->socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    }
}

}  // namespace fig::classroom
