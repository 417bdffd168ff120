#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/ProgramEntry.h"
#include "platform/DescriptorStream.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"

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
    fig::DescriptorBuffer standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    const int status = fig::runProgram(arguments, out, std::cerr);
    out.flush();
    if (standardOutput.failure() != 0) {
        const bool experiment = !arguments.empty() && arguments.front() == "experiment";
        std::cerr << (experiment ? "figurinhas experiment: " : "figurinhas: ")
                  << fig::writeFailure(fig::translate("standard output"), standardOutput.failure())
                  << "\n";
        return 1;
    }
    return status;
}
