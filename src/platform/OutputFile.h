#pragma once

#include <string>
#include <string_view>

namespace fig {

// A file written where nothing can see it half done: the bytes go to a file in the target's
// folder that has no name yet, and commit() flushes them to the disk, names the file and
// renames it over the target. Until then the target keeps what it held, and a program
// killed while it writes leaves nothing behind. Where the file system cannot make a file
// without a name, the bytes go to a hidden name beside the target instead, which a crash
// may leave. A symbolic link is followed, so the file it names is the one replaced; a
// device or a pipe (/dev/stdout) has nothing to replace and is written directly.
class OutputFile {
  public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False once a step has failed; error() then says which file and why.
    [[nodiscard]] bool good() const { return error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    // True for a device or a pipe, written as the bytes come.
    [[nodiscard]] bool direct() const { return direct_; }

    bool write(std::string_view bytes);
    // Puts the file under its name (or under `path`, for a file kept under another name; a
    // direct file only under its own).
    bool commit();
    bool commitAs(const std::string& path);
    // Removes the temporary file; the target is left as it was.
    void abandon();

  private:
    void fail(int number);
    bool openNameless();
    bool nameTemporary();

    std::string path_;
    std::string target_;     // path_ with its symbolic links followed
    std::string temporary_;  // empty while the file has no name
    bool nameless_ = false;
    bool direct_ = false;
    std::string error_;
    int descriptor_ = -1;
};

// "cannot write FILE: REASON", REASON being the system's words for errno value `number`.
std::string writeFailure(const std::string& path, int number);

}  // namespace fig
