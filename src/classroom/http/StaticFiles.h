#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace fig::classroom {

// The web folder cannot be read.
class WebFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct StaticFile {
    std::string contentType;
    std::string etag;  // quoted, as the header carries it
    std::shared_ptr<const std::string> plain;
    std::shared_ptr<const std::string> gzip;  // null where it would not be smaller
};

// The page's files, read once at start with their compressed form and their tags. A file is
// found by its exact name under the folder only: no "..", no hidden names, no listing.
class StaticFiles {
  public:
    explicit StaticFiles(const std::string& folder);
    // "/" is index.html; nullopt for anything that is not one of the files.
    [[nodiscard]] const StaticFile* find(const std::string& path) const;
    [[nodiscard]] std::size_t count() const { return files_.size(); }

  private:
    std::map<std::string, StaticFile> files_;
};

// Whether a request path could name a file at all: "/" then names of [A-Za-z0-9._-] not
// starting with a dot, separated by single slashes.
bool safeFilePath(const std::string& path);

}  // namespace fig::classroom
