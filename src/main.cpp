#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/ProgramEntry.h"
#include "platform/Messages.h"

namespace {

// The message catalogues: build/locale beside a binary in the build tree, else share/locale
// of the installation the binary belongs to, whatever its prefix.
std::string catalogueFolder() {
    std::error_code failed;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return FIG_INSTALLED_CATALOGUES;
    }
    const std::filesystem::path beside = binary.parent_path() / "locale";
    if (std::filesystem::is_directory(beside, failed)) {
        return beside.string();
    }
    return (binary.parent_path() / FIG_CATALOGUES_FROM_BINARY).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    fig::setUpMessages(catalogueFolder());
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return fig::runProgram(arguments, std::cout, std::cerr);
}
