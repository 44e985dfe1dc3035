// Web requests against a server on 127.0.0.1: answers, every way a request
// fails, addresses refused before any work, cancellation, and the engine
// going while a request is out.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/Http.h"
#include "tests/platform/net/NetFixture.h"

using namespace rl;
using namespace rl::net;
using rl::test::LocalServer;
using rl::test::NetTest;

namespace {

// The framework accepts only letters, digits and underscores in a test's name, so "not found"
// becomes "not_found". Labels that differ only in punctuation would end up with the same name,
// which the framework refuses.
std::string CaseName(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

TEST_F(NetTest, GetReturnsStatusHeadersAndBodyAfterFollowingARedirect) {
    server.Route("/hello", [](LocalServer::Exchange& ex) { ex.Reply(200, "hi there", "text/plain", "X-Extra: 1\r\n"); });
    server.Route("/moved", [&](LocalServer::Exchange& ex) {
        // Head leaves the header block open, so the extra "\r\n" is what ends it. The zero length
        // tells the client that no body follows.
        ex.Send(LocalServer::Exchange::Head(302, "text/plain", "Location: " + server.Url("/hello") + "\r\nContent-Length: 0\r\n") + "\r\n");
    });
    auto op = Get(server.Url("/moved"));
    // Get only starts the request; the outcome arrives while Finish steps frames.
    EXPECT_TRUE(op.pending());
    ASSERT_TRUE(Finish(op));
    ASSERT_TRUE(op.succeeded()) << op.error().text;
    const Response& r = op.value();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hi there");
    EXPECT_EQ(r.url, server.Url("/hello"));
    // The server sent Content-Type and X-Extra; asking in other cases shows that header names
    // match without regard to case.
    EXPECT_EQ(r.Header("content-type"), "text/plain");
    EXPECT_EQ(r.Header("X-EXTRA"), "1");
    EXPECT_EQ(r.Header("location"), "") << "only the final answer's headers are kept";
}

// ---- failures that need the network ----

struct FailureCase {
    const char* label;
    const char* path;
    NetError expected;
    const char* text;  // part of the failure's text
    // Defaulted, so that a case which needs no special limits can leave it out.
    RequestOptions options = {};
};
// The framework finds this by argument type and shows the label when a case fails, instead of the
// struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class GetFailure : public NetTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Registers all the answers for every case, though each case asks for just one path.
    // "/nothing-here" is left out on purpose: the server's own 404 answers it.
    void SetUp() override {
        NetTest::SetUp();
        auto& s = server;
        s.Route("/redirect-to-file", [](LocalServer::Exchange& ex) {
            ex.Send(LocalServer::Exchange::Head(302, "text/plain", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n") + "\r\n");
        });
        // The handler runs on a connection thread after SetUp has returned. That works because the
        // capture refers to the fixture's server, which joins those threads before it goes.
        s.Route("/loop", [&s](LocalServer::Exchange& ex) {
            ex.Send(LocalServer::Exchange::Head(302, "text/plain", "Location: " + s.Url("/loop") + "\r\nContent-Length: 0\r\n") + "\r\n");
        });
        s.Route("/announced-large", [](LocalServer::Exchange& ex) {
            // Announces 10 MiB against the case's cap of 1 MiB and sends none of it, so the
            // refusal has to come from the length alone. Holding the connection open keeps a
            // dropped one from being the cause.
            ex.Send(LocalServer::Exchange::Head(200, "image/png", "Content-Length: 10485760\r\n") + "\r\n");
            ex.HoldUntilClientGone();
        });
        // No length, no end: only a cap enforced while receiving stops it.
        s.Route("/endless", [](LocalServer::Exchange& ex) {
            if (!ex.Send(LocalServer::Exchange::Head(200, "image/png") + "\r\n")) return;
            std::string chunk(64 * 1024, 'x');
            // Each chunk is 65536 bytes, so the 4194304-byte cap is reached after 64 of them. Send
            // turns false once the client hangs up or the server stops, and that ends the loop.
            while (ex.Send(chunk)) {}
        });
        s.Route("/silent", [](LocalServer::Exchange& ex) {
            // Sends 11 of the 100 promised bytes and then stays quiet with the connection open, so
            // the client is left waiting in the middle of a body.
            ex.Send(LocalServer::Exchange::Head(200, "text/plain", "Content-Length: 100\r\n") + "\r\nfirst bytes");
            ex.HoldUntilClientGone();
        });
        s.Route("/cut-short", [](LocalServer::Exchange& ex) {
            // Only 9 of 1000 bytes go out. When the handler returns, the server shuts its sending
            // side, and the client sees the end 991 bytes early.
            ex.Send(LocalServer::Exchange::Head(200, "text/plain", "Content-Length: 1000\r\n") + "\r\nonly this");
        });
        s.Route("/server-error", [](LocalServer::Exchange& ex) { ex.Reply(503, "busy", "text/plain"); });
        // A status in the 300s without a Location: there is nowhere to follow it to, so it has to
        // be reported as a failure with its own number.
        s.Route("/not-modified", [](LocalServer::Exchange& ex) { ex.Reply(304, "", "text/plain"); });
        s.Route("/huge-headers", [](LocalServer::Exchange& ex) {
            std::string h = LocalServer::Exchange::Head(200, "text/plain");
            // Each line is 74 to 77 bytes with its line end, about 150 KB in all. The body is two
            // bytes, so the body cap cannot be what stops this one.
            for (int i = 0; i < 2000; ++i) h += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'h') + "\r\n";
            ex.Send(h + "Content-Length: 2\r\n\r\nok");
        });
    }
};

TEST_P(GetFailure, ReportsTheCauseWithItsCode) {
    const FailureCase& c = GetParam();
    // Has to exist before Get, so that a failure logged at any point of the request is counted.
    LogCapture log;
    auto op = Get(server.Url(c.path), c.options);
    ASSERT_TRUE(Finish(op));
    ASSERT_TRUE(op.failed()) << ToString(op.status());
    EXPECT_EQ(NetErrorOf(op.error()), c.expected) << op.error().text;
    EXPECT_NE(op.error().text.find(c.text), std::string::npos) << op.error().text;
    EXPECT_NE(op.error().text.find(c.path), std::string::npos) << "the text names the address: " << op.error().text;
    EXPECT_EQ(log.Count(op.error().text), 1) << "logged once, where it happened";
}

// Changes the time-out alone. With 600 seconds the time-out stays out of the way, so another limit
// or a cancel must end the request; 0.3 makes it the limit under test.
RequestOptions Short(double timeout) {
    RequestOptions o;
    o.timeoutSeconds = timeout;
    return o;
}
RequestOptions Capped(size_t bytes) {
    RequestOptions o;
    o.maxBodyBytes = bytes;
    return o;
}

// The expected texts repeat the limits in force: Capped(1024 * 1024) gives "1048576 bytes", while
// the endless body and the redirect loop run into the default limits of 4194304 bytes and 5
// redirects. Changing those defaults means changing the texts here. The cut-short case looks only
// for its own path, so there the error code carries the check.
INSTANTIATE_TEST_SUITE_P(
    Web, GetFailure,
    ::testing::Values(FailureCase{"not found", "/nothing-here", NetError::Protocol, "HTTP status 404"},
                      FailureCase{"server error", "/server-error", NetError::Protocol, "HTTP status 503"},
                      FailureCase{"final redirect status", "/not-modified", NetError::Protocol, "HTTP status 304"},
                      FailureCase{"redirect to a file address", "/redirect-to-file", NetError::BadAddress, "redirected to a refused address file:///etc/passwd"},
                      FailureCase{"endless redirects", "/loop", NetError::Protocol, "more than 5 redirects"},
                      FailureCase{"announced body over the cap", "/announced-large", NetError::TooLarge,
                                  "larger than 1048576 bytes", Capped(1024 * 1024)},
                      FailureCase{"endless body cut off while arriving", "/endless", NetError::TooLarge,
                                  "larger than 4194304 bytes", Short(600)},
                      FailureCase{"answer stalls past the time-out", "/silent", NetError::Timeout, "within 0.3 s", Short(0.3)},
                      FailureCase{"connection closed mid-body", "/cut-short", NetError::Network, "/cut-short"},
                      FailureCase{"headers past their cap", "/huge-headers", NetError::TooLarge, "headers are larger"}),
    [](const auto& info) { return CaseName(info.param.label); });

TEST_F(NetTest, ClosedPortIsANetworkFailure) {
    // A port that was just free: nothing listens on it any more.
    int port;
    {
        // The port is read while this second server still listens; leaving the block closes its
        // socket. The fixture's server keeps running on a port of its own.
        LocalServer gone;
        port = gone.port();
    }
    auto op = Get("http://127.0.0.1:" + std::to_string(port) + "/x");
    ASSERT_TRUE(Finish(op));
    EXPECT_EQ(NetErrorOf(op.error()), NetError::Network) << op.error().text;
}

// ---- refused before any work ----

struct RefusedCase {
    const char* label;
    // A string that owns its text, because one case builds its address of over 9000 characters at
    // run time.
    std::string url;
    NetError expected;
    const char* text;
    RequestOptions options = {};
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class GetRefused : public NetTest, public ::testing::WithParamInterface<RefusedCase> {};

// Checks the failure before any frame is stepped, so the refusal must be made inside Get. The
// callback is added afterwards and still has to run, exactly once.
TEST_P(GetRefused, AtOnceWithoutTouchingTheNetwork) {
    const RefusedCase& c = GetParam();
    std::string url = c.url;
    // The server's port is known only at run time, so the table gives a bare path for cases whose
    // address is fine and whose options are not. The empty address does not start with "/" and
    // goes through unchanged.
    if (url.starts_with("/")) url = server.Url(url);
    auto op = Get(url, c.options);
    ASSERT_TRUE(op.failed()) << "refused in the call itself";
    EXPECT_EQ(NetErrorOf(op.error()), c.expected) << op.error().text;
    EXPECT_NE(op.error().text.find(c.text), std::string::npos) << op.error().text;
    int called = 0;
    op.Then([&](const Operation<Response>&) { ++called; });
    // The second frame gives a repeated callback the chance to show up in the count.
    engine->RunFrames(2, 1.f / 60);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(server.Count("request /ok"), 0);
}

// Takes a plain function pointer, which a lambda converts to only if it captures nothing. The
// other fields keep their defaults, so the changed one is the only possible reason for the
// refusal.
RequestOptions With(void (*change)(RequestOptions&)) {
    RequestOptions o;
    change(o);
    return o;
}

// The option cases sit on the edges: six redirects is one past the limit of five, and zero is
// refused rather than read as "no limit". NaN needs its own case because every ordered comparison
// with it is false, so a plain range check can let it through.
INSTANTIATE_TEST_SUITE_P(
    Web, GetRefused,
    ::testing::Values(
        RefusedCase{"empty", "", NetError::BadAddress, "no address"},
        RefusedCase{"ftp", "ftp://127.0.0.1/file", NetError::BadAddress, "not ftp"},
        RefusedCase{"file", "file:///etc/passwd", NetError::BadAddress, "not file"},
        RefusedCase{"no scheme", "127.0.0.1/ok", NetError::BadAddress, "not a web address"},
        RefusedCase{"no host", "http://", NetError::BadAddress, "'http://'"},
        RefusedCase{"control character", "http://127.0.0.1/a\nb", NetError::BadAddress, "not a web address"},
        RefusedCase{"too long", "http://127.0.0.1/" + std::string(9000, 'a'), NetError::BadAddress, "longer than"},
        RefusedCase{"time-out not a number", "/ok", NetError::BadOptions, "timeoutSeconds",
                    With([](RequestOptions& o) { o.timeoutSeconds = std::nan(""); })},
        RefusedCase{"zero time-out", "/ok", NetError::BadOptions, "timeoutSeconds",
                    With([](RequestOptions& o) { o.timeoutSeconds = 0; })},
        RefusedCase{"endless connect time-out", "/ok", NetError::BadOptions, "connectTimeoutSeconds",
                    With([](RequestOptions& o) { o.connectTimeoutSeconds = std::numeric_limits<double>::infinity(); })},
        RefusedCase{"six redirects", "/ok", NetError::BadOptions, "maxRedirects",
                    With([](RequestOptions& o) { o.maxRedirects = 6; })},
        RefusedCase{"no body allowed", "/ok", NetError::BadOptions, "maxBodyBytes",
                    With([](RequestOptions& o) { o.maxBodyBytes = 0; })}),
    [](const auto& info) { return CaseName(info.param.label); });

// ---- cancellation and the engine going ----

TEST_F(NetTest, CancelAbortsTheTransferMidBody) {
    server.Route("/hold", [](LocalServer::Exchange& ex) {
        ex.Send(LocalServer::Exchange::Head(200, "text/plain", "Content-Length: 1000\r\n") + "\r\nsome of it");
        ex.HoldUntilClientGone();
    });
    auto op = Get(server.Url("/hold"), Short(600));
    std::vector<std::string> seen;
    op.Then([&](const Operation<Response>& o) { seen.push_back(ToString(o.status())); });
    // Makes sure the request has reached the server; cancelling earlier could hit one that was
    // still queued and abort no transfer.
    ASSERT_TRUE(server.WaitFor("request /hold"));
    engine->Step(1.f / 60);
    EXPECT_TRUE(op.Cancel());
    EXPECT_TRUE(op.cancelled());
    // With a time-out of ten minutes, only the cancel can have ended it.
    EXPECT_TRUE(server.WaitFor("gone /hold")) << "the transfer was not aborted";
    // Frames after the cancel let a late or second callback show: the list must hold exactly one
    // entry.
    engine->RunFrames(3, 1.f / 60);
    EXPECT_EQ(seen, std::vector<std::string>{"cancelled"});
}

TEST_F(NetTest, EngineGoingWithRequestsOutStopsThemAndANewEngineStartsAfresh) {
    server.Route("/hold", [](LocalServer::Exchange& ex) {
        ex.Send(LocalServer::Exchange::Head(200, "text/plain") + "\r\nslowly");
        ex.HoldUntilClientGone();
    });
    server.Route("/ok", [](LocalServer::Exchange& ex) { ex.Reply(200, "fine", "text/plain"); });
    {
        // More than there are workers, so some are still queued.
        std::vector<Operation<Response>> ops;
        // The held answers keep each worker busy, so four requests reach the server and two of the
        // six wait. The numbers depend on there being four workers: with fewer, the wait below
        // runs out; with six or more, nothing is queued.
        for (int i = 0; i < 6; ++i) {
            auto op = Get(server.Url("/hold"), Short(600));
            // Holding its own operation: released when the engine goes, or
            // the leak sanitizer reports it.
            op.Then([op](const Operation<Response>&) { ADD_FAILURE() << "called after the engine went"; });
            ops.push_back(op);
        }
        ASSERT_TRUE(server.WaitFor("request /hold", 4));
        engine->Step(1.f / 60);
        engine.reset();  // joins the workers: it returns only once every transfer stopped
    }
    // The server notes this on its own threads after seeing the connection close, which can be
    // later than the engine's end, so the test waits instead of counting at once.
    EXPECT_TRUE(server.WaitFor("gone /hold", 4));

    engine = std::make_unique<Engine>();
    auto op = Get(server.Url("/ok"));
    ASSERT_TRUE(Finish(op));
    ASSERT_TRUE(op.succeeded()) << op.error().text;
    EXPECT_EQ(op.value().body, "fine");
}

TEST_F(NetTest, MoreRequestsThanWorkersAllComplete) {
    server.Route("/n", [](LocalServer::Exchange& ex) { ex.Reply(200, "n", "text/plain"); });
    std::vector<Operation<Response>> ops;
    for (int i = 0; i < 12; ++i) ops.push_back(Get(server.Url("/n")));
    // Stepping for one operation moves the others along too, so later ones may already be over
    // when their turn comes; Finish then returns without stepping.
    for (auto& op : ops) {
        ASSERT_TRUE(Finish(op));
        EXPECT_TRUE(op.succeeded()) << op.error().text;
    }
}

}  // namespace
