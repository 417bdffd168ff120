#pragma once

#include <string>
#include <vector>

namespace fig::classroom {

// The addresses pupils open for a server listening on `listen`, as numbers (a name such as
// "localhost" is looked up, so a phone never gets a name that means itself): every IPv4
// address of the machine but loopback for all addresses ("0.0.0.0", "::"), loopback only
// when there is no other; IPv6 ones in brackets.
std::vector<std::string> pupilAddresses(const std::string& listen);

// Whether only this computer can open `address` (a loopback address).
bool onlyThisComputer(const std::string& address);

}  // namespace fig::classroom
