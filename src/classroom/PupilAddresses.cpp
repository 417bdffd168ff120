/*
 * Turns the listen setting into address numbers ready to stand in a URL. The wildcard settings
 * list the machine's interfaces, anything else goes through the resolver, and both paths write
 * their numbers with numberOf. Neither path returns an empty list.
 */
#include "classroom/PupilAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>

namespace fig::classroom {

namespace {

// Any family but AF_INET is read as a sockaddr_in6, so callers must pass one of these two kinds.
std::string numberOf(const sockaddr* address) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text.data(),
                  text.size());
        return text.data();
    }
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text.data(),
              text.size());
    // The brackets keep the address's colons apart from a port's: ::1 becomes [::1].
    return "[" + std::string(text.data()) + "]";
}

std::vector<std::string> everyAddress() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
            // An interface without an address has a null ifa_addr.
            if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
                const std::string number = numberOf(entry->ifa_addr);
                if (!onlyThisComputer(number)) {
                    found.push_back(number);
                }
            }
        }
        freeifaddrs(list);
    }
    if (found.empty()) {
        found.emplace_back("127.0.0.1");
    }
    return found;
}

// The numbers a name or number stands for, each once, in the resolver's order.
std::vector<std::string> numbersOf(const std::string& listen) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // With one socket type asked for, the resolver does not repeat an address for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    std::vector<std::string> found;
    if (getaddrinfo(listen.c_str(), nullptr, &hints, &results) == 0) {
        for (const addrinfo* result = results; result != nullptr; result = result->ai_next) {
            const std::string number = numberOf(result->ai_addr);
            if (std::find(found.begin(), found.end(), number) == found.end()) {
                found.push_back(number);
            }
        }
        freeaddrinfo(results);
    }
    if (found.empty()) {
        // The lookup gave nothing, so the text is used as it stands; a colon marks it as IPv6, and
        // fe80::1 becomes [fe80::1].
        found.push_back(listen.find(':') != std::string::npos ? "[" + listen + "]" : listen);
    }
    return found;
}

}  // namespace

std::vector<std::string> pupilAddresses(const std::string& listen) {
    if (listen.empty() || listen == "0.0.0.0" || listen == "::") {
        return everyAddress();
    }
    return numbersOf(listen);
}

bool onlyThisComputer(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "[::1]";
}

}  // namespace fig::classroom
