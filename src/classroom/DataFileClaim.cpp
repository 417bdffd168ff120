/*
 * Claims the data file in steps that can be undone: missing folders are made, the file is opened
 * or created, then locked, and members record what was new. The same release serves a failed
 * constructor and the destructor, and keep decides whether the created things survive it.
 */
#include "classroom/DataFileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "classroom/store/ClassStore.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace fs = std::filesystem;

DataFileClaim::DataFileClaim(const std::string& path) : path_(path) {
    try {
        claim();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the half-made claim is undone
        // here.
        release();
        throw;
    }
}

DataFileClaim::~DataFileClaim() {
    release();
}

void DataFileClaim::claim() {
    std::error_code failed;
    for (fs::path folder = path_.parent_path(); !folder.empty() && !fs::exists(folder, failed);
         folder = folder.parent_path()) {
        // Inserting at the front puts the outermost folder first: with only a/ present, a/b/c/x.db
        // gives a/b, then a/b/c.
        createdFolders_.insert(createdFolders_.begin(), folder);
    }
    for (std::size_t made = 0; made < createdFolders_.size(); ++made) {
        if (!fs::create_directory(createdFolders_[made], failed) && failed) {
            // Forgets the folders not made, so that release removes none of them.
            createdFolders_.resize(made);
            throw StoreError(failed.message());
        }
    }
    // The file lists the pupils' nicknames: the teacher's alone.
    descriptor_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor_ < 0 && errno == ENOENT) {
        // O_EXCL makes success mean that this call created the file, which is what createdFile_
        // has to record.
        descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        createdFile_ = descriptor_ >= 0;
    }
    if (descriptor_ < 0) {
        throw StoreError(std::strerror(errno));
    }
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        throw StoreError(translate("in use by another class server"));
    }
}

void DataFileClaim::release() {
    if (!kept_ && createdFile_) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            ::unlink((path_.string() + suffix).c_str());
        }
    }
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!kept_) {
        std::error_code ignored;
        // The deepest first; each only while empty.
        for (std::size_t left = createdFolders_.size(); left > 0; --left) {
            fs::remove(createdFolders_[left - 1], ignored);
        }
    }
}

}  // namespace fig::classroom
