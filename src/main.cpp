/*
 * Starts the program: finds the message catalogues, hands the arguments to runProgram and turns
 * its result, an escaped exception or a failed write into an exit status. Messages are set up
 * first because the error lines are translated too.
 */
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/ProgramEntry.h"
#include "platform/DescriptorStream.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"

namespace {

constexpr int internalErrorStatus = 70;

// The message catalogues: build/locale beside a binary in the build tree, else share/locale
// of the installation the binary belongs to, whatever its prefix.
std::string catalogueFolder() {
    // The error_code overloads keep a failed lookup from throwing, which matters because main
    // calls this outside its try block.
    std::error_code failed;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return FIG_INSTALLED_CATALOGUES;
    }
    const std::filesystem::path beside = binary.parent_path() / "locale";
    if (std::filesystem::is_directory(beside, failed)) {
        return beside.string();
    }
    // The path is tidied as text only, so a ".." step is folded away without the folder having to
    // exist.
    return (binary.parent_path() / FIG_CATALOGUES_FROM_BINARY).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    fig::setUpMessages(catalogueFolder());
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    fig::DescriptorBuffer standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    const bool experiment = !arguments.empty() && arguments.front() == "experiment";
    const char* name = experiment ? "figurinhas experiment: " : "figurinhas: ";
    // Stays 1 when memory or a system call fails; only other exceptions change it to
    // internalErrorStatus. Their handler comes last because std::exception is a base of the other
    // two and would catch them first.
    int status = 1;
    // What the system refuses (memory, threads) ends the program with a line, not an abort.
    try {
        status = fig::runProgram(arguments, out, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << name << fig::translate("out of memory") << "\n";
    } catch (const std::system_error& error) {
        std::cerr << name << error.code().message() << "\n";
    } catch (const std::exception& error) {
        std::cerr << name << fig::translate("internal error: %s", {error.what()}) << "\n";
        status = internalErrorStatus;
    }
    // Buffered text may fail only when it is flushed, so the check follows. A failed write returns
    // 1 even if runProgram reported 0.
    out.flush();
    if (standardOutput.failure() != 0) {
        std::cerr << name
                  << fig::writeFailure(fig::translate("standard output"), standardOutput.failure())
                  << "\n";
        return 1;
    }
    return status;
}
