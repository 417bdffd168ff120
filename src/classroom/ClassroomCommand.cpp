/*
 * Runs a class server from the command line: the arguments are read, the page's files and the data
 * file opened, the port bound, the addresses printed, and requests served until Ctrl+C or SIGTERM.
 * runClassroomCommand refuses wrong arguments before anything is opened; serveClass does the rest
 * in an order that matters. Signals are blocked before the store and the server exist, the port is
 * bound before a named class is started or an address printed, and the signal thread is joined
 * before the class is closed.
 */
#include "classroom/ClassroomCommand.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "classroom/DataFileClaim.h"
#include "classroom/PupilAddresses.h"
#include "classroom/QrCode.h"
#include "classroom/api/ClassApi.h"
#include "classroom/class/ClassNames.h"
#include "classroom/class/ClassRoom.h"
#include "classroom/class/Secrets.h"
#include "classroom/http/ClassServer.h"
#include "classroom/http/StaticFiles.h"
#include "classroom/store/ClassStore.h"
#include "platform/DescriptorStream.h"
#include "platform/Messages.h"
#include "platform/OptionTable.h"

namespace fig {

namespace {

namespace fs = std::filesystem;
using namespace classroom;

// Status 2 is for arguments refused in runClassroomCommand, status 1 for a start or a serving that
// fails in serveClass.
constexpr int usageStatus = 2;
constexpr int failureStatus = 1;
constexpr const char* commandName = "figurinhas classroom: ";
constexpr std::size_t tokenBytes = 16;

// An empty optional means the option was not given; serveClass then picks the default, so that
// "not given" stays distinct from any value typed.
struct ClassroomOptions {
    int port = 8080;
    std::optional<std::string> listen;
    std::optional<std::string> data;
    std::optional<std::string> web;
    std::optional<std::string> className;
    bool newBoardAddress = false;
    bool help = false;
};

// Binds each option to a field of `o`, which parse() fills in, so `o` must live as long as the
// table is used. Parsing and the help text share this one list and cannot drift apart.
void declareOptions(OptionTable& table, ClassroomOptions& o) {
    table.whole("--port", o.port, {0, 65535},
                {"N", translate("port to listen on; 0: any free one (8080)")});
    table.text("--listen", o.listen,
               {translate("ADDRESS"), translate("address to listen on (all of this computer's)")});
    table.text("--data", o.data,
               {translate("FILE"),
                translate("the class's data file ($XDG_DATA_HOME/figurinhas/classroom.sqlite)")});
    table.text("--web", o.web,
               {translate("DIR"), translate("folder of the page's files (found beside the "
                                            "program)")});
    table.text("--class", o.className,
               {translate("NAME"), translate("the class to serve, made if new (the last one "
                                             "served)")});
    table.flag("--new-board-address", o.newBoardAddress,
               {"", translate("give the board a new address; the old one stops working")});
    table.flag("--help,-h", o.help, {"", translate("this text")});
}

std::string usageText() {
    // The table needs fields to bind to even when nothing is parsed; these are thrown away.
    ClassroomOptions unused;
    OptionTable table;
    declareOptions(table, unused);
    return translate(
               "usage: figurinhas classroom [OPTIONS]\n"
               "Serves the class: the pupils' pages send their runs to one pool, and the\n"
               "teacher's board shows it growing beside the exact probabilities.\n") +
           table.usageLines() +
           translate(
               "\nSeveral classes, one data file and one board address: start each period\n"
               "with --class NAME, or press \"Nova turma\" on the board; each class has its own\n"
               "code, pupils and rounds, and earlier classes keep their rounds and CSV. For\n"
               "classes kept wholly apart, give each its own --data FILE.\n");
}

std::string defaultDataFile() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative or empty XDG_DATA_HOME is passed over, as is an unset one. With HOME=/home/ana
    // the file is /home/ana/.local/share/figurinhas/classroom.sqlite; with neither variable usable
    // it lies under the current folder.
    fs::path folder = dataHome != nullptr && *dataHome == '/' ? fs::path(dataHome)
                      : home != nullptr                       ? fs::path(home) / ".local/share"
                                                              : fs::path(".");
    return (folder / "figurinhas" / "classroom.sqlite").string();
}

// The page's files beside the program: the web build's folder in a build tree, the
// installed folder otherwise.
std::optional<std::string> defaultWebFolder() {
    // With an error code given, a missing link or folder is reported through it instead of thrown,
    // so the search just moves on.
    std::error_code failed;
    const fs::path binary = fs::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return std::nullopt;
    }
    const fs::path folder = binary.parent_path();
    // The first folder with an index.html wins. For a program in /usr/bin the last candidate is
    // /usr/bin/../share/figurinhas/web, which lexically_normal turns into
    // /usr/share/figurinhas/web.
    for (const fs::path& candidate : {folder / "web", folder / ".." / "build-web" / "site",
                                      folder / ".." / "share" / "figurinhas" / "web"}) {
        if (fs::is_regular_file(candidate / "index.html", failed)) {
            return candidate.lexically_normal().string();
        }
    }
    return std::nullopt;
}

// The board's address holds the teacher's token, which the data file keeps only as its
// hash: the same address serves every start (a bookmark keeps working), and the token is
// known, and printed, only at the start that made it.
struct BoardToken {
    std::string hash;
    // Set when `hash` was made at this start; otherwise the token cannot be recovered from the
    // hash, and printStart points to the bookmark.
    std::optional<std::string> token;
};

BoardToken boardToken(ClassStore& store, bool renew) {
    constexpr const char* setting = "teacherTokenHash";
    // A new token is made at every start, before it is known whether one is needed, and is dropped
    // if the store already holds a hash.
    const std::string made = randomHex(tokenBytes);
    const std::string madeHash = sha256Hex(made);
    if (renew) {
        store.replaceSetting(setting, madeHash);
    }
    // The made hash goes along as the value for a setting not there yet. Getting it back means
    // this start's token is the valid one; getting another hash means an earlier token still
    // holds. After a renewal the first case applies.
    const std::string kept = store.setting(setting, madeHash);
    return {kept, kept == madeHash ? std::optional(made) : std::nullopt};
}

struct OpenedStore {
    std::unique_ptr<DataFileClaim> claim;
    std::unique_ptr<ClassStore> store;
};

OpenedStore openStore(const std::string& path) {
    OpenedStore opened;
    // The claim comes before the store that uses the same path. The store is also declared after
    // it, so within this struct it is destroyed first.
    opened.claim = std::make_unique<DataFileClaim>(path);
    opened.store = std::make_unique<ClassStore>(path);
    return opened;
}

// Colour codes belong on a terminal only, not in a file the output is kept in.
bool onTerminal(const std::ostream& out) {
    // A stream with any other kind of buffer, such as a string stream, gives null here and counts
    // as no terminal.
    const auto* buffer = dynamic_cast<const DescriptorBuffer*>(out.rdbuf());
    return buffer != nullptr && buffer->terminal();
}

// A phone that reads the QR code, or a PC given the printed address, has the class code
// with it.
std::string withCode(const std::string& url, const std::string& code) {
    return url + "?turma=" + code;
}

// The pupils' addresses for the server's port, and the QR code of the first, with the code.
ClassAddresses addressesOf(const std::string& listen, int port, const std::string& code) {
    ClassAddresses addresses;
    for (const std::string& address : pupilAddresses(listen)) {
        addresses.pupils.push_back("http://" + address + ":" + std::to_string(port) + "/");
    }
    // front() needs at least one address from pupilAddresses; the board's address in serveClass
    // relies on the same.
    const QrCode qr = qrCodeOf(withCode(addresses.pupils.front(), code));
    addresses.qrSize = qr.size;
    addresses.qrModules = qr.modules;
    return addresses;
}

void printStart(std::ostream& out, const ClassAddresses& addresses, const ClassRecord& served,
                const std::optional<std::string>& board, const std::string& data) {
    const std::string& code = served.code;
    std::vector<std::string> pupils;
    for (const std::string& url : addresses.pupils) {
        pupils.push_back(withCode(url, code));
    }
    // Put together again from the size and modules kept in the addresses, so the printed code is
    // the one the addresses carry.
    const QrCode qr{addresses.qrSize, addresses.qrModules};
    out << translate("The class server is running; the class is kept in %s.", {data}) << "\n\n";
    out << translate("Pupils open, on the school's network:") << "\n";
    for (const std::string& address : pupils) {
        out << "    " << address << "\n";
    }
    if (std::all_of(pupils.begin(), pupils.end(), [](const std::string& url) {
            return onlyThisComputer(url.substr(7, url.rfind(':') - 7));
        })) {
        out << translate(
                   "Only this computer can open it: for the pupils' devices, leave out "
                   "--listen or give this computer's address on the school's network.")
            << "\n";
    }
    if (qr.size > 0) {
        out << "\n" << terminalQr(qr, onTerminal(out));
    }
    out << "\n" << translate("Class: %s", {served.name}) << "\n";
    out << translate("Class code: %s", {code}) << "\n\n";
    if (board) {
        out << translate(
                   "The teacher's board (keep this address to yourself; it stays the same "
                   "at every start):")
            << "\n    " << *board << "\n\n";
    } else {
        out << translate(
                   "The teacher's board: the address printed when it was made, kept in "
                   "your bookmarks; --new-board-address makes a new one.")
            << "\n\n";
    }
    out << translate("Ctrl+C stops the server.") << "\n" << std::flush;
}

// The class the start names, new or taken up again; the terminal says which.
void startNamedClass(ClassRoom& room, const std::string& name, std::ostream& out) {
    const ClassStart start = room.startClass(name, true);
    out << (start.made ? translate("A new class begins: %s.", {start.started.name})
                       : translate("The class %s goes on.", {start.started.name}))
        << "\n";
}

// Ctrl+C and SIGTERM go to one thread of ours that stops the server; every other thread,
// the server's included, has them blocked.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        // A new thread inherits the mask of the thread that makes it, so this object has to exist
        // before any thread that must not receive these signals. A Ctrl+C during the start stays
        // pending until the waiting thread takes it.
        pthread_sigmask(SIG_BLOCK, &signals_, &before_);
    }
    ~StopSignals() {
        // Joined first, because destroying a std::thread that is still joinable ends the program;
        // the old mask comes back after that.
        finish();
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    // Before the server goes: the waiting thread ends.
    void finish() {
        // Set before the join, or the waiting thread would have no reason to leave its loop. A
        // second call finds nothing to join, so serveClass and the destructor may both call this.
        done_ = true;
        if (waiter_.joinable()) {
            waiter_.join();
        }
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The thread keeps a reference to the server, which must therefore live until finish() has
    // returned.
    void onStop(ClassServer& server) {
        waiter_ = std::thread([this, &server] {
            // 200,000,000 ns is 0.2 s, about the longest finish() waits for the thread to notice
            // `done_`.
            const timespec pause{0, 200'000'000};
            while (!done_) {
                // A positive result is the signal's number; a timeout gives -1, and the loop looks
                // at `done_` again.
                if (sigtimedwait(&signals_, nullptr, &pause) > 0) {
                    server.stop();
                    return;
                }
            }
        });
    }

  private:
    sigset_t signals_{};
    sigset_t before_{};
    std::atomic<bool> done_{false};
    std::thread waiter_;
};

int serveClass(const ClassroomOptions& options, std::ostream& out, std::ostream& err) {
    const std::string dataFile = options.data.value_or(defaultDataFile());
    const auto webFolder = options.web ? options.web : defaultWebFolder();
    if (!webFolder) {
        err << commandName
            << translate(
                   "the page's files are not beside the program; build them (./dev web) "
                   "or give --web DIR")
            << "\n";
        return failureStatus;
    }
    // Declared outside the try block, because the server uses the files long after it, and filled
    // inside, where a WebFolderError can be caught.
    std::optional<StaticFiles> files;
    OpenedStore store;
    try {
        files.emplace(*webFolder);
        if (files->find("/") == nullptr) {
            throw WebFolderError(translate("%s has no index.html", {*webFolder}));
        }
    } catch (const WebFolderError& error) {
        err << commandName << translate("cannot read the page's files: %s", {error.what()}) << "\n";
        return failureStatus;
    }
    StopSignals signals;
    // Declared before the class, whose log callback locks it, so it is destroyed after the class.
    std::mutex logging;
    std::optional<ClassRoom> classRoom;
    BoardToken board;
    try {
        store = openStore(dataFile);
        // Must come before the store is moved into the class below; from then on `store` holds
        // just the claim.
        board = boardToken(*store.store, options.newBoardAddress);
        // The class is read whole at start: a damaged file is found here, not by a pupil.
        classRoom.emplace(std::move(store.store), PostLimits{},
                          [&err, &logging](const std::string& line) {
                              // Keeps lines logged from different threads from mixing.
                              const std::lock_guard lock(logging);
                              err << commandName << line << "\n" << std::flush;
                          });
    } catch (const StoreError& error) {
        err << commandName
            << translate("cannot use the data file %1$s: %2$s", {dataFile, error.what()}) << "\n";
        return failureStatus;
    }
    ClassRoom& room = *classRoom;
    const std::string listen = options.listen.value_or("0.0.0.0");
    ClassApi api(room, ClassApi::TokenHash{board.hash});
    auto server = std::make_unique<ClassServer>(api, *files);
    // A port already taken ends the start here, before a named class is begun or an address
    // printed.
    if (!server->bind(listen, options.port)) {
        err << commandName
            << translate("cannot listen on %1$s port %2$s (in use, or not this computer's)",
                         {listen, std::to_string(options.port)})
            << "\n";
        return failureStatus;
    }
    if (options.className) {
        startNamedClass(room, *options.className, out);
    }
    // Reached once the port is bound and any named class started; the failure returns above drop
    // the claim without this call.
    store.claim->keep();
    // Asked of the server, since with --port 0 the number is known only after binding.
    const int port = server->port();
    // Comes after startNamedClass, which may change the current class and with it the code.
    const ClassAddresses addresses = addressesOf(listen, port, room.code());
    // The addresses are worked out anew for each code asked for, as another class has another
    // code. Host and port are captured by value, so the function does not depend on these locals.
    api.setAddresses(
        [listen, port](const std::string& code) { return addressesOf(listen, port, code); });
    // The token stands after "#", a part of the address that browsers do not send with the
    // request.
    const std::optional<std::string> boardAddress =
        board.token ? std::optional(addresses.pupils.front() + "board.html#token=" + *board.token)
                    : std::nullopt;
    printStart(out, addresses, room.currentClass(), boardAddress, dataFile);
    signals.onStop(*server);
    const bool served = server->serve();
    // Ends the signal thread while the server still exists, also when serving stopped on a fault
    // and no signal came.
    signals.finish();
    // Done before the result is looked at, so the class is closed after a fault too.
    room.close();
    if (!served) {
        err << commandName << translate("the server stopped on a fault") << "\n";
        return failureStatus;
    }
    out << translate("The class server has stopped; the class is kept for the next start.") << "\n";
    return 0;
}

}  // namespace

int runClassroomCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err) {
    ClassroomOptions options;
    try {
        OptionTable table;
        declareOptions(table, options);
        table.parse(arguments);
    } catch (const CommandLineError& error) {
        err << commandName << translate("%s (see --help)", {error.what()}) << "\n";
        return usageStatus;
    }
    // Help wins over a class name that would be refused, but not over an option that fails to
    // parse.
    if (options.help) {
        out << usageText();
        return 0;
    }
    // Judged before any file or port is touched, so a bad name is a usage error with status 2 and
    // leaves the data file alone.
    if (options.className) {
        if (const std::string refusal = judgeClassName(*options.className).refusal;
            !refusal.empty()) {
            err << commandName << "--class: " << translate("%s (see --help)", {refusal}) << "\n";
            return usageStatus;
        }
    }
    return serveClass(options, out, err);
}

}  // namespace fig
