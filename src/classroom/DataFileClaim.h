#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fig::classroom {

// The class's data file, held by one server while it runs. The lock is on the file itself,
// not on its name, so that a second server given a link to the same file is refused too.
// What taking it created (the file, folders above it) is removed again unless the start
// goes on to serve: a failed start leaves nothing it did not find. Throws StoreError.
// The database's own connection must be closed before the claim ends: closing a descriptor
// of the file would drop the database's own locks with it.
class DataFileClaim {
  public:
    explicit DataFileClaim(const std::string& path);
    ~DataFileClaim();
    DataFileClaim(const DataFileClaim&) = delete;
    DataFileClaim& operator=(const DataFileClaim&) = delete;

    // The server is serving: what was created stays.
    void keep() { kept_ = true; }

  private:
    void claim();
    void release();

    std::filesystem::path path_;
    std::vector<std::filesystem::path> createdFolders_;  // the deepest last
    bool createdFile_ = false;
    bool kept_ = false;
    int descriptor_ = -1;
};

}  // namespace fig::classroom
