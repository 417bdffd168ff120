/*
 * Replaces a file in one step, once its new content is complete. The constructor settles on one of
 * three routes: an open device or pipe, a nameless file, or a hidden named one when the nameless
 * open fails. write() fills whichever descriptor that gave, and commitAs() sets permissions,
 * flushes, names, closes and renames, in that order. error_ is the shared state: the first failure
 * fills it, the later steps are then skipped, and abandon() clears up.
 */
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Messages.h"

namespace fig {

namespace {

// The name stays in the target's folder because a rename cannot cross file systems: "out/a.csv"
// gives "out/.a.csv.XXXXXX". mkostemp() needs the six X at the end, and nameTemporary() cuts off
// exactly six.
std::string temporaryPattern(const std::string& path) {
    const std::filesystem::path target(path);
    const std::filesystem::path name = "." + target.filename().string() + ".XXXXXX";
    return (target.parent_path() / name).string();
}

// The permissions a new file gets (the umask applied), or those of the file being replaced.
mode_t modeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    // The mask can only be read by setting it, so the second call puts it back. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The rename itself reaches the disk only with the folder's entry.
void syncFolder(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

std::string writeFailure(const std::string& path, int number) {
    return translate("cannot write %1$s: %2$s", {path, std::strerror(number)});
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), target_(path_) {
    if (path_.empty() || path_.back() == '/') {
        fail(EISDIR);
        return;
    }
    std::error_code failed;
    // This fails when nothing exists at the path yet; target_ then stays as given.
    const std::filesystem::path followed = std::filesystem::canonical(path_, failed);
    if (!failed) {
        target_ = followed.string();
    }
    struct stat existing {};
    // A directory is not taken as direct: it goes on to the temporary file, and the rename in
    // commitAs() fails on it.
    if (::stat(target_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode)) {
        direct_ = true;
        descriptor_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor_ < 0) {
            fail(errno);
        }
        return;
    }
    if (openNameless()) {
        return;
    }
    const std::string pattern = temporaryPattern(target_);
    // mkostemp() writes the chosen name into its argument, hence a writable copy with its own
    // terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        fail(errno);
        return;
    }
    temporary_ = name.data();
}

// A failure here is not recorded in error_, so the constructor can still fall back to a named
// file. Mode 0600 holds until commitAs() sets the final one.
bool OutputFile::openNameless() {
    const std::string folder = std::filesystem::path(target_).parent_path().string();
    descriptor_ =
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    nameless_ = descriptor_ >= 0;
    return nameless_;
}

// A name for the nameless file beside the target, for the rename to put in its place (a
// link cannot replace a file). Only from here to the rename can a crash leave it behind.
bool OutputFile::nameTemporary() {
    // This entry leads to the open file, and AT_SYMLINK_FOLLOW makes linkat() link that file
    // rather than the entry. The descriptor must therefore still be open.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryPattern(target_);
        name.resize(name.size() - 6);
        // Process 4321 tries ".a.csv.4321-0" first, then ".a.csv.4321-1" if that name is taken.
        name += std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) {
            fail(errno);
            return false;
        }
    }
    fail(EEXIST);
    return false;
}

OutputFile::~OutputFile() {
    abandon();
}

void OutputFile::fail(int number) {
    if (error_.empty()) {
        error_ = writeFailure(path_, number);
    }
}

bool OutputFile::write(std::string_view bytes) {
    while (good() && !bytes.empty()) {
        // One call may take only part of the bytes, so the loop goes on with the rest. A result of
        // 0 counts as a full disk, or the loop might never end.
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return good();
}

bool OutputFile::commit() {
    return commitAs(path_);
}

bool OutputFile::commitAs(const std::string& path) {
    if (direct_) {
        if (descriptor_ >= 0 && ::close(descriptor_) != 0) {
            fail(errno);
        }
        descriptor_ = -1;
        return good() && path == path_;
    }
    // Another path is used as it stands, its links not followed. It must be on the same file
    // system as target_, whose folder holds the temporary file.
    const std::string target = path == path_ ? target_ : path;
    if (good() && descriptor_ >= 0) {
        // Content and mode reach the disk before the rename; otherwise a crash could leave the
        // target's name on an incomplete file.
        if (::fchmod(descriptor_, modeFor(target)) != 0 || ::fsync(descriptor_) != 0) {
            fail(errno);
        }
    }
    if (good() && nameless_ && descriptor_ >= 0) {
        nameTemporary();
    }
    // Closing can still report a failed write, so it comes before the rename, while the old target
    // is intact.
    if (descriptor_ >= 0 && ::close(descriptor_) != 0) {
        fail(errno);
    }
    descriptor_ = -1;
    if (good() && ::rename(temporary_.c_str(), target.c_str()) != 0) {
        error_ = writeFailure(path, errno);
    }
    if (!good()) {
        abandon();
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking
    // it.
    temporary_.clear();
    syncFolder(target);
    return true;
}

// A nameless file disappears when its descriptor closes; only a named one needs the unlink. Both
// members are reset, so a second call does nothing.
void OutputFile::abandon() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace fig
