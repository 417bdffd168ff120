/*
 * Loads a folder of web files into memory once, in the constructor, and afterwards answers lookups
 * from that map alone, without touching the disk. The walk and the lookup both go through
 * safeFilePath, so a file is kept only under a path that a request is allowed to ask for. Each
 * entry holds the plain bytes, a compressed copy when that is smaller, a content type and a tag
 * computed from the bytes. A problem during the walk throws, so no partly filled object comes to
 * exist.
 */
#include "classroom/http/StaticFiles.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "classroom/http/Gzip.h"
#include "platform/HexText.h"

namespace fig::classroom {

namespace {

constexpr std::size_t mostFiles = 500;
constexpr std::uintmax_t largestFolder = 128ULL * 1024 * 1024;

struct TypeOf {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array contentTypes{
    TypeOf{".html", "text/html; charset=utf-8"},
    TypeOf{".js", "text/javascript; charset=utf-8"},
    TypeOf{".mjs", "text/javascript; charset=utf-8"},
    TypeOf{".css", "text/css; charset=utf-8"},
    TypeOf{".json", "application/json"},
    TypeOf{".wasm", "application/wasm"},
    TypeOf{".png", "image/png"},
    TypeOf{".svg", "image/svg+xml"},
    TypeOf{".ico", "image/x-icon"},
    TypeOf{".txt", "text/plain; charset=utf-8"},
    TypeOf{".webmanifest", "application/manifest+json"},
};

// Only the last extension counts and case matters: "app.min.js" is looked up as ".js", while
// "A.HTML" falls through to the general type at the end.
std::string typeOf(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    for (const TypeOf& known : contentTypes) {
        if (known.extension == extension) {
            return std::string(known.type);
        }
    }
    return "application/octet-stream";
}

// gzip at the best level, done once at start; none where it would not be smaller.
std::shared_ptr<const std::string> gzipped(const std::string& plain) {
    auto packed = gzip(plain, gzipBest);
    // Equal size counts as no gain, so an empty file has no compressed copy.
    if (!packed || packed->size() >= plain.size()) {
        return nullptr;
    }
    return std::make_shared<const std::string>(std::move(*packed));
}

// FNV-1a over the content: a new build gives a new tag.
std::string tagOf(const std::string& content) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : content) {
        // Without the cast a negative char would be sign-extended and flip the upper bits, giving
        // other tags where char is signed. The product wraps modulo 2^64, as the hash intends.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return "\"" + hex64(hash) + "-" + std::to_string(content.size()) + "\"";
}

bool safeName(std::string_view name) {
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
           });
}

}  // namespace

bool safeFilePath(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.size() > 200) {
        return false;
    }
    // For "/js/app.js", `at` is 1 and `end` 3, so "js" is checked; then `at` is 4, no slash is
    // found, `end` becomes the size 10 and "app.js" is checked. A double slash gives an empty
    // name, which safeName refuses.
    std::size_t at = 1;
    while (at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (!safeName(std::string_view(path).substr(at, end - at))) {
            return false;
        }
        at = end + 1;
    }
    // After a trailing slash `at` equals the size, so the loop ends without seeing the empty last
    // name. It is refused here, except for "/" itself.
    return path.back() != '/' || path.size() == 1;
}

StaticFiles::StaticFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code failed;
    if (!fs::is_directory(folder, failed)) {
        throw WebFolderError("no such folder: " + folder);
    }
    std::uintmax_t total = 0;
    // Links are not followed: nothing outside the folder is ever served.
    for (fs::recursive_directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const fs::path relative = entry->path().lexically_relative(folder);
        const std::string name = "/" + relative.generic_string();
        if (!safeFilePath(name)) {
            if (entry->is_directory()) {
                // Names below a refused folder would contain the refused part too, so the walk
                // need not enter it.
                entry.disable_recursion_pending();
            }
            continue;
        }
        // is_regular_file looks through a link to its target, so links need their own test.
        if (!entry->is_regular_file() || entry->is_symlink()) {
            continue;
        }
        total += entry->file_size();
        // Tested before the file is read, so the file that breaks the limit is never loaded.
        if (files_.size() >= mostFiles || total > largestFolder) {
            throw WebFolderError("too many or too large files in " + folder);
        }
        std::ifstream file(entry->path(), std::ios::binary);
        auto plain = std::make_shared<const std::string>(std::istreambuf_iterator<char>(file),
                                                         std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof()) {
            throw WebFolderError("cannot read " + entry->path().string());
        }
        files_[name] = {typeOf(entry->path()), tagOf(*plain), plain, gzipped(*plain)};
    }
    // An error ends the loop just as the end of the folder does; this tells the two apart.
    if (failed) {
        throw WebFolderError("cannot read " + folder + ": " + failed.message());
    }
}

const StaticFile* StaticFiles::find(const std::string& path) const {
    if (!safeFilePath(path)) {
        return nullptr;
    }
    // The pointer leads into files_, which no method changes after construction.
    const auto found = files_.find(path == "/" ? "/index.html" : path);
    return found == files_.end() ? nullptr : &found->second;
}

}  // namespace fig::classroom
