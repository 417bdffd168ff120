/*
 * Writes files through an object that holds the new content apart from its target until a commit
 * puts it in place. The tests compare the target's content and the number of folder entries before
 * and after a commit, after abandoning, and after a kill, so that a stray temporary name would
 * show. Pipes take the bytes directly instead. The last test turns to the descriptor buffer, which
 * reports the errno of a failed write.
 */
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/DescriptorStream.h"
#include "support/TempFolder.h"

namespace fig {
namespace {

namespace fs = std::filesystem;

// How many files the test's folder holds.
std::size_t entriesIn(const test::TestFolder& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.path), {}));
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read back by the
// next one.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(OutputFile, TheTargetKeepsItsContentUntilTheCommitReplacesIt) {
    const test::TestFolder folder;
    const std::string target = folder.file("table.csv");
    put(target, "earlier\n");
    ::chmod(target.c_str(), 0640);
    {
        OutputFile file(target);
        ASSERT_TRUE(file.write("a,b\n"));
        ASSERT_TRUE(file.write("1,2\n"));
        EXPECT_EQ(contentOf(target), "earlier\n");
        // Still one entry while rows are being written: the unfinished content has no name in the
        // folder.
        EXPECT_EQ(entriesIn(folder), 1U);
        ASSERT_TRUE(file.commit()) << file.error();
    }
    EXPECT_EQ(contentOf(target), "a,b\n1,2\n");
    EXPECT_EQ(entriesIn(folder), 1U);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type bits; the permissions set before the commit must carry over to
    // the content that replaces it.
    EXPECT_EQ(status.st_mode & 0777, 0640U);
}

TEST(OutputFile, AFileNeverCommittedLeavesNothingBehind) {
    const test::TestFolder folder;
    const std::string target = folder.file("plot.png");
    put(target, "earlier");
    {
        OutputFile file(target);
        file.write("half a pic");
    }
    EXPECT_EQ(contentOf(target), "earlier");
    EXPECT_EQ(entriesIn(folder), 1U);
    {
        OutputFile file(folder.file("new.png"));
        file.write("half");
        // Giving up explicitly must leave as little as the destructor does above: new.png never
        // appears, and the count stays at 1.
        file.abandon();
    }
    EXPECT_EQ(entriesIn(folder), 1U);
}

// SIGKILL cannot be caught, so no destructor runs in the child, and a clean folder cannot depend
// on cleanup code.
TEST(OutputFile, AProgramKilledWhileItWritesLeavesNothingBehind) {
    const test::TestFolder folder;
    const std::string target = folder.file("runs.csv");
    put(target, "earlier");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile file(target);
        file.write(std::string(100'000, 'x'));
        ::write(ready[1], "w", 1);
        ::pause();  // killed here, the file still being written
        ::_exit(0);
    }
    char written = 0;
    // Blocks until the child's byte arrives, which is sent after its write returns; the kill
    // therefore lands between the write and any commit.
    ASSERT_EQ(::read(ready[0], &written, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(contentOf(target), "earlier");
    EXPECT_EQ(entriesIn(folder), 1U);
}

TEST(OutputFile, KeepsRowsUnderAnotherNameWithoutTouchingTheTarget) {
    const test::TestFolder folder;
    const std::string target = folder.file("runs.csv");
    put(target, "earlier");
    OutputFile file(target);
    file.write("rows so far\n");
    ASSERT_TRUE(file.commitAs(folder.file("runs.partial.csv")));
    EXPECT_EQ(contentOf(target), "earlier");
    EXPECT_EQ(contentOf(folder.file("runs.partial.csv")), "rows so far\n");
}

// A link stays a link to the file now replaced; a pipe has nothing to replace and takes the
// bytes as they come.
TEST(OutputFile, FollowsLinksAndWritesPipesDirectly) {
    const test::TestFolder folder;
    const std::string real = folder.file("real.csv");
    const std::string link = folder.file("link.csv");
    put(real, "earlier");
    fs::create_symlink(real, link);
    OutputFile linked(link);
    linked.write("new");
    ASSERT_TRUE(linked.commit()) << linked.error();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(real), "new");
    EXPECT_EQ(entriesIn(folder), 2U);

    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The reader is opened first, and without blocking: a plain open of either end of a FIFO waits
    // for the other, and this one thread has both.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        OutputFile piped(pipe);
        EXPECT_TRUE(piped.direct());
        EXPECT_TRUE(piped.write("rows\n"));
        EXPECT_TRUE(piped.commit()) << piped.error();
    }
    char bytes[16] = {};
    // "rows\n" is five bytes; the rest of the zeroed array ends the string for the comparison
    // below.
    EXPECT_EQ(::read(reader, bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes), "rows\n");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entriesIn(folder), 3U);
}

TEST(OutputFile, FailuresNameTheFileAndTheSystemsReason) {
    const test::TestFolder folder;
    const std::string missing = folder.file("no-such-folder/table.csv");
    OutputFile file(missing);
    EXPECT_FALSE(file.good());
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    // The reason is still the one from opening, ENOENT, even after a write and a commit have
    // failed too.
    EXPECT_EQ(file.error(), "cannot write " + missing + ": " + std::strerror(ENOENT));

    fs::create_directories(folder.file("a-folder"));
    OutputFile onFolder(folder.file("a-folder"));
    onFolder.write("x");
    EXPECT_FALSE(onFolder.commit());
    EXPECT_NE(onFolder.error().find("cannot write " + folder.file("a-folder") + ": "),
              std::string::npos);
    EXPECT_EQ(entriesIn(folder), 1U);
}

TEST(DescriptorBuffer, KeepsTheReasonOfTheFirstFailedWrite) {
    // Opening /dev/full succeeds, but each write to it fails with ENOSPC, which gives a full disk
    // on demand.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        DescriptorBuffer buffer(full);
        std::ostream out(&buffer);
        out << "a line\n";
        // The line is still in the buffer, so no failure is known until the flush hands it to the
        // system.
        EXPECT_EQ(buffer.failure(), 0);
        out.flush();
        EXPECT_EQ(buffer.failure(), ENOSPC);
        EXPECT_FALSE(out.good());
    }
    ::close(full);

    DescriptorBuffer closed(-1);
    std::ostream out(&closed);
    // No flush here: the text outgrows the buffer, so the failed write shows up during the
    // insertion itself.
    out << std::string(100000, 'x');
    EXPECT_EQ(closed.failure(), EBADF);
}

}  // namespace
}  // namespace fig
