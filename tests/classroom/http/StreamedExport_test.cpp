// The round's export is sent while it is read from the store: chunked, gzipped when the
// client takes it, the same rows either way, and given up the moment its client goes away.
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>

#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"
#include "classroom/RawHttp.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;

std::string exportPath(long long round) {
    return "/api/rounds/" + std::to_string(round) + "/export.csv";
}

// `headers` holds whole lines, each with its own line end, because the blank line that closes the
// head follows straight after. Connection: close has the server end the connection after its
// answer, which HTTP/1.0 needs to mark where the body stops.
std::string request(const std::string& method, const std::string& path, const std::string& version,
                    const std::string& headers) {
    return method + " " + path + " " + version + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
           "Authorization: Bearer " + teacherToken + "\r\n" + headers + "\r\n";
}

// Inflates in pieces of 16 KB for as long as zlib answers Z_OK. Input cut short makes no progress
// in the end and gives Z_BUF_ERROR, so the loop ends there too.
std::string gunzip(const std::string& packed) {
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 makes it require a gzip header and trailer, so a bare
    // zlib stream would fail.
    constexpr int gzipWindow = 15 + 16;
    EXPECT_EQ(inflateInit2(&stream, gzipWindow), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string plain;
    int status = Z_OK;
    while (status == Z_OK) {
        char piece[16384];
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = sizeof piece;
        status = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left over: with 384 bytes of it, 16000 were written and only those
        // are kept.
        plain.append(piece, sizeof piece - stream.avail_out);
    }
    // For gzip, zlib gives Z_STREAM_END only after the trailer's checksum and length agree, so a
    // damaged body fails here even if it inflated.
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&stream);
    return plain;
}

// A class whose round holds `blocks` true blocks of `runs` runs, one pupil each.
long long filledRound(const RunningClass& server, int blocks, std::uint64_t runs) {
    auto client = server.client();
    Desk desk(client, server.room().code());
    const long long round = server.room().openRound()->id;
    for (int b = 0; b < blocks; ++b) {
        const std::string pupil = desk.join("Aluno " + std::to_string(b));
        const auto answer =
            client.post("/api/runs", desk.block(pupil, round, runs).dump(), "application/json");
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning the round cannot do.
        EXPECT_EQ(answer->status, 200) << answer->body;
    }
    return round;
}

TEST(StreamedExport, ChunkedOrGzippedItIsTheSameRowsWithTheSameHeaders) {
    const RunningClass server;
    // Three blocks of 1000 runs are 3000 rows, and the columns' line makes the 3001 line ends
    // counted below.
    const long long round = filledRound(server, 3, 1000);
    const RawAnswer plain =
        rawExchange(server.port(), request("GET", exportPath(round), "HTTP/1.1", ""));
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(raw::lower(plain.headers.at("transfer-encoding")), "chunked");
    EXPECT_EQ(raw::lower(plain.raw).find("content-encoding"), std::string::npos);
    // The columns' line and every run, each with who ran it.
    EXPECT_EQ(std::count(plain.body.begin(), plain.body.end(), '\n'), 3001);
    // The room's own text, taken without HTTP, is the reference: a row lost or doubled between two
    // pieces would show here.
    EXPECT_EQ(server.room().csv(round), plain.body);

    const RawAnswer packed =
        rawExchange(server.port(),
                    request("GET", exportPath(round), "HTTP/1.1", "Accept-Encoding: br, gzip\r\n"));
    ASSERT_EQ(packed.status, 200);
    // The client lists br first, so gzip has to be found further along the list.
    EXPECT_EQ(packed.headers.at("content-encoding"), "gzip");
    EXPECT_EQ(packed.headers.at("vary"), "Accept-Encoding");
    // A body merely labelled gzip would be as long as the plain one.
    EXPECT_LT(packed.body.size(), plain.body.size() / 4);
    EXPECT_EQ(gunzip(packed.body), plain.body);

    // HTTP/1.0 has no chunks: the body ends with the connection.
    const RawAnswer old =
        rawExchange(server.port(), request("GET", exportPath(round), "HTTP/1.0", ""));
    EXPECT_EQ(raw::lower(old.raw).find("transfer-encoding"), std::string::npos);
    EXPECT_EQ(old.body, plain.body);
    const RawAnswer head =
        rawExchange(server.port(), request("HEAD", exportPath(round), "HTTP/1.1", ""));
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());

    // at() throws on a header that is absent, so a missing one fails the test as a wrong one does.
    for (const RawAnswer* answer : {&plain, &packed, &old, &head}) {
        EXPECT_EQ(answer->headers.at("cache-control"), "no-store");
        EXPECT_EQ(answer->headers.at("x-content-type-options"), "nosniff");
        EXPECT_EQ(answer->headers.at("x-frame-options"), "DENY");
        EXPECT_EQ(answer->headers.count("content-security-policy"), 1U);
        EXPECT_EQ(answer->headers.at("content-disposition").find("attachment"), 0U);
    }
    // The client can have its last byte before the server has finished with the answer, so the
    // count of abandoned ones is read only after this wait.
    EXPECT_TRUE(server.server().streamedAnswers().waitForNone(std::chrono::minutes(1)));
    EXPECT_EQ(server.server().streamedAnswers().abandoned(), 0U);
}

TEST(StreamedExport, AClientThatGoesAwayMidwayStopsTheStoresRead) {
    const RunningClass server;
    // The 40,000 rows have to outgrow the sockets' buffers; a short export would be written whole
    // before the close could be noticed.
    const long long round = filledRound(server, 4, 10'000);
    const StreamedAnswers& streamed = server.server().streamedAnswers();
    const auto whole = server.client().get(exportPath(round), server.teacher());
    ASSERT_EQ(whole->status, 200);
    ASSERT_TRUE(streamed.waitForNone(std::chrono::minutes(1)));
    // A running total, taken after one complete export, so it serves both as the cost of a whole
    // one and as the starting point for the next.
    const std::uint64_t wholePieces = streamed.piecesMade();

    // A client with a small window reads the first bytes, stops reading, and closes.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int window = 4096;
    // Set before connecting, so that the connection starts out with the small window.
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string asked = request("GET", exportPath(round), "HTTP/1.1", "");
    // MSG_NOSIGNAL turns a closed peer into an error rather than a SIGPIPE that would end the test
    // program.
    ASSERT_EQ(send(socket, asked.data(), asked.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(asked.size()));
    char first[1024];
    // A first byte shows that the answer has begun; closing earlier might leave nothing to
    // abandon.
    ASSERT_GT(recv(socket, first, sizeof first, 0), 0);
    close(socket);

    // The server's write fails, the answer ends, and no page more is read.
    ASSERT_TRUE(streamed.waitForNone(std::chrono::minutes(1)));
    EXPECT_EQ(streamed.abandoned(), 1U);
    // If a whole export took 100 pieces, the abandoned one must have made fewer than 50.
    EXPECT_LT(streamed.piecesMade() - wholePieces, wholePieces / 2);
}

}  // namespace
}  // namespace fig::classroom::test
