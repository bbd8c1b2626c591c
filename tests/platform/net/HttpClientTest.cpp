// Downloads against a loopback server: success, every refusal and failure with its reason, the limits,
// and awaiting from timed sequences.
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "NetTestSupport.h"

namespace {

using nettest::Reply;

// Inherits the whole fixture, so each test gets its own world and its own loopback server, with no
// routes or hits left over from another test.
class HttpClientTest : public nettest::NetTest {};

TEST_F(HttpClientTest, DeliversTheBodyAndStatus) {
    server.Route("/data.json", Reply::Ok(R"({"apps":[]})"));
    net::Response r = Fetch(server.Url("/data.json"));
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Text(), R"({"apps":[]})");
    EXPECT_EQ(r.url, server.Url("/data.json"));
}

// Sends a body of exactly 65536 bytes twice: once with a Content-Length, where the size is known
// beforehand, and once chunked, where it can only be counted as it arrives. The limit is inclusive
// in both cases; the failure table below covers one byte more.
TEST_F(HttpClientTest, BodiesUpToTheLimitAreKeptWhole) {
    const std::string exact(net::k_DataFileBytes, 'x');
    server.Route("/sized", Reply::Ok(exact));
    server.Route("/chunked", Reply::Ok(exact, /*chunked=*/true));
    for (const char* path : {"/sized", "/chunked"}) {
        net::Response r = Fetch(server.Url(path), net::Limits::DataFile());
        EXPECT_TRUE(r.Ok()) << path << ": " << r.error;
        EXPECT_EQ(r.bytes.size(), net::k_DataFileBytes) << path;
    }
}

// /r1 to /r2 to /r3 to /end is three redirects, the most that are followed. The chain mixes
// relative targets with one absolute address sent with status 301, so both forms of target have to
// be understood.
TEST_F(HttpClientTest, FollowsUpToThreeRedirects) {
    server.Route("/r1", Reply::Redirect("/r2"));
    server.Route("/r2", Reply::Redirect(server.Url("/r3"), 301));
    server.Route("/r3", Reply::Redirect("/end"));
    server.Route("/end", Reply::Ok("arrived"));
    net::Response r = Fetch(server.Url("/r1"));
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.Text(), "arrived");
    EXPECT_EQ(server.Hits("/end"), 1);
}

// One row of the failure table: what to ask for, under which limits, and what the error has to
// say. A status of 0 leaves the response's status unchecked.
struct FailureCase {
    const char* name;
    std::string url;  // "@/path" means the loopback server's path
    net::Limits limits;
    std::string reason;  // expected fragment of the error
    long status = 0;     // expected status, when one arrived
};

// Changes the byte limit alone; the other limits keep their defaults, so a row that uses it can
// fail for no other limit.
net::Limits WithBytes(std::size_t n) {
    net::Limits l;
    l.maxBytes = n;
    return l;
}
net::Limits WithTotal(double s) {
    net::Limits l;
    l.totalSeconds = s;
    return l;
}

// Sets up all routes first, then runs every row through the same checks: the error starts with the
// requested address, contains the reason, no body is handed over, and the answer comes quickly.
TEST_F(HttpClientTest, EveryFailureNamesTheAddressAndTheReason) {
    server.Route("/missing-on-purpose", [] {
        Reply r;
        r.status = 404;
        r.body = "gone";
        return r;
    }());
    server.Route("/broken", [] {
        Reply r;
        r.status = 500;
        return r;
    }());
    // /h4 is reached by the third redirect, so its own redirect to /h5 is the fourth and must be
    // refused. The check of the hits on /h5 at the end relies on this chain.
    server.Route("/h1", Reply::Redirect("/h2"));
    server.Route("/h2", Reply::Redirect("/h3"));
    server.Route("/h3", Reply::Redirect("/h4"));
    server.Route("/h4", Reply::Redirect("/h5"));
    server.Route("/h5", Reply::Ok("too far"));
    server.Route("/loop", Reply::Redirect("/loop"));
    server.Route("/to-file", Reply::Redirect("file:///etc/passwd"));
    server.Route("/to-ftp", Reply::Redirect("ftp://127.0.0.1/x"));
    // One byte over the data file limit, sent with a Content-Length that already tells the excess.
    server.Route("/big", Reply::Ok(std::string(net::k_DataFileBytes + 1, 'x')));
    // 3 MiB against the picture limit of 2 MiB. Being chunked, it announces no total length, so
    // the limit has to act while the body is arriving.
    server.Route("/big-chunked", Reply::Ok(std::string(3 * 1024 * 1024, 'x'), /*chunked=*/true));
    // The delay of 3 s is longer than the 2.5 s each case may take, so a download that waited for
    // this reply instead of stopping at its 0.5 s limit would fail the timing check.
    Reply slow = Reply::Ok("late");
    slow.delaySeconds = 3.0;
    server.Route("/slow", slow);

    const std::string closed = "http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/x";
    net::Limits noBytes = WithBytes(0);
    // NaN compares false with everything, so a check written as "below the minimum or above the
    // maximum" would let it through. The row for it makes sure that it is refused.
    net::Limits nanTime = WithTotal(std::numeric_limits<double>::quiet_NaN());
    const std::vector<FailureCase> cases = {
        {"ftp scheme", "ftp://127.0.0.1/file", {}, "only http and https addresses are allowed, not \"ftp:\""},
        {"file scheme", "file:///etc/passwd", {}, "only http and https addresses are allowed, not \"file:\""},
        {"no scheme", "example.com/apps.json", {}, "not a valid address"},
        {"empty", "", {}, "no address was given"},
        {"byte limit 0", "@/big", noBytes, "the byte limit 0 is outside"},
        {"NaN time limit", "@/big", nanTime, "the total time limit nan s is outside"},
        {"refused", closed, {}, "could not connect to the server"},
        {"unknown host", "http://no-such-host.invalid/apps.json", {}, "could not resolve the host name"},
        {"404", "@/missing-on-purpose", {}, "the server answered with status 404", 404},
        {"500", "@/broken", {}, "the server answered with status 500", 500},
        {"four redirects", "@/h1", {}, "more than 3 redirects"},
        {"redirect loop", "@/loop", {}, "more than 3 redirects"},
        {"redirect to file:",
         "@/to-file",
         {},
         "redirected to file:///etc/passwd, which is not an http or https address"},
        {"redirect to ftp:",
         "@/to-ftp",
         {},
         "redirected to ftp://127.0.0.1/x, which is not an http or https address"},
        {"known length too big", "@/big", net::Limits::DataFile(), "larger than the limit of 65536 bytes"},
        {"chunked too big", "@/big-chunked", net::Limits::Picture(),
         "larger than the limit of 2097152 bytes"},
        {"slow server", "@/slow", WithTotal(0.5), "timed out before the answer was complete (limit 0.5 s"},
    };
    for (const FailureCase& c : cases) {
        // The server's port is known only at run time, so the table marks its paths with "@":
        // "@/big" loses the first character and becomes server.Url("/big"). Searching backwards
        // from position 0 makes rfind a test for a prefix.
        const std::string url = c.url.rfind("@", 0) == 0 ? server.Url(c.url.substr(1)) : c.url;
        const auto started = std::chrono::steady_clock::now();
        net::Response r = Fetch(url, c.limits);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_FALSE(r.Ok()) << c.name;
        // The error has to begin with the address that was asked for, also when a redirect led
        // elsewhere. An empty address is written as "(empty address)", so the message still shows
        // what was wrong.
        EXPECT_EQ(r.error.rfind("HTTP GET " + (url.empty() ? std::string("(empty address)") : url) + ": ", 0),
                  0u)
            << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
        // Holds for error statuses too: the 404 reply has the body "gone", which must not reach
        // the caller as data.
        EXPECT_TRUE(r.bytes.empty()) << c.name;
        if (c.status) {
            EXPECT_EQ(r.status, c.status) << c.name;
        }
        EXPECT_LT(seconds, 2.5) << c.name << " took " << seconds << " s";
    }
    EXPECT_EQ(server.Hits("/h5"), 0) << "the fourth redirect was followed";
    // After all the failures the client must hold no transfer, or refused and aborted downloads
    // would pile up in it.
    EXPECT_EQ(net::HttpClient::Of(world).ActiveCount(), 0u);
}

// The ftp scheme is refused, which gives an error that quotes the address. The escape byte 0x1b in
// it has to come out as "?", with the characters around it unchanged, so that printing the error
// cannot send a control sequence to a terminal.
TEST_F(HttpClientTest, AnAddressGoesIntoTheErrorAsPrintableText) {
    net::Response r = Fetch("ftp://host/\x1b[2Jx");
    EXPECT_EQ(r.error.find('\x1b'), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("ftp://host/?[2Jx"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, RefusesAServerWhoseCertificateCannotBeVerified) {
#if MFPS_TEST_TLS
    // A second server, since the fixture's own one speaks plain HTTP. Its certificate is
    // self-signed, so the client has to break off the handshake, before any request is sent.
    nettest::TestServer tlsServer(/*tls=*/true);
    ASSERT_TRUE(tlsServer.IsRunning()) << tlsServer.Problem();
    tlsServer.Route("/apps.json", Reply::Ok("{}"));
    net::Response r = Fetch(tlsServer.Url("/apps.json"));
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.error.find("certificate could not be verified"), std::string::npos) << r.error;
    EXPECT_EQ(tlsServer.Hits("/apps.json"), 0) << "a request went to an unverified server";
#else
    GTEST_SKIP() << "built without the OpenSSL headers: no TLS test server";
#endif
}

// ---------------------------------------------------------------- awaiting from timed sequences

class Fetcher : public engine::Component {
public:
    net::Response result;
    // -1 means "not reached yet"; the tests wait for resumeFrame to become 0 or more.
    std::int64_t startFrame = -1;
    std::int64_t resumeFrame = -1;

    // The parameters are taken by value because the coroutine outlives the call: the copies live
    // in its frame, while references to the caller's temporaries would dangle after the first
    // suspension.
    engine::Co FetchCo(std::string url, net::Limits limits) {
        startFrame = world().time.FrameCount();
        net::Download download = net::HttpGet(world(), url, limits);
        co_await download;
        resumeFrame = world().time.FrameCount();
        result = download.Result();
    }
    // The awaitable straight from the call, result taken from the co_await.
    engine::Co FetchDirectCo(std::string url) {
        net::Response r = co_await net::HttpGet(world(), url, net::Limits::DataFile());
        result = std::move(r);
        resumeFrame = world().time.FrameCount();
    }
};

TEST_F(HttpClientTest, ASequenceWaitsForItsDownloadAndResumesWithTheResult) {
    server.Route("/a", Reply::Ok("alpha"));
    auto* f = world.CreateGameObject("Fetcher")->AddComponent<Fetcher>();
    f->StartCoroutine(f->FetchCo(server.Url("/a"), net::Limits::DataFile()));
    // Checked before any frame is stepped: the coroutine has started, and a value other than -1
    // would mean that it ran past its co_await.
    EXPECT_EQ(f->resumeFrame, -1) << "the sequence did not wait";
    ASSERT_GE(StepUntil([&] { return f->resumeFrame >= 0; }), 0);
    EXPECT_GT(f->resumeFrame, f->startFrame);
    EXPECT_TRUE(f->result.Ok()) << f->result.error;
    EXPECT_EQ(f->result.Text(), "alpha");

    // Without this reset the next StepUntil would return at once, and the check after it would
    // read the "alpha" left by the first download.
    f->resumeFrame = -1;
    f->StartCoroutine(f->FetchDirectCo(server.Url("/a")));
    ASSERT_GE(StepUntil([&] { return f->resumeFrame >= 0; }), 0);
    EXPECT_EQ(f->result.Text(), "alpha");
}

// No frame is stepped here. The refused download is already finished when it is awaited, so the
// sequence runs to its end inside StartCoroutine and both frame numbers are equal.
TEST_F(HttpClientTest, ARefusedAddressDoesNotSuspendTheSequence) {
    auto* f = world.CreateGameObject("Fetcher")->AddComponent<Fetcher>();
    f->StartCoroutine(f->FetchCo("file:///etc/passwd", net::Limits::DataFile()));
    EXPECT_EQ(f->resumeFrame, f->startFrame);
    EXPECT_NE(f->result.error.find("only http and https"), std::string::npos) << f->result.error;
}

TEST_F(HttpClientTest, DroppingTheWaitingSequenceAbortsItsTransfer) {
    Reply slow = Reply::Ok("late");
    slow.delaySeconds = 5.0;
    server.Route("/slow", slow);
    engine::GameObject* go = world.CreateGameObject("Fetcher");
    auto* f = go->AddComponent<Fetcher>();
    f->StartCoroutine(f->FetchCo(server.Url("/slow"), net::Limits::DataFile()));
    // The server counts a request before it waits out the delay, so one hit shows that the
    // transfer is under way and still unanswered when the object is destroyed.
    ASSERT_GE(StepUntil([&] { return server.Hits("/slow") == 1; }), 0);
    EXPECT_EQ(net::HttpClient::Of(world).ActiveCount(), 1u);
    world.Destroy(go);
    world.Step();  // the object goes at the end of this frame
    world.Step();  // and the next poll lets the transfer go
    EXPECT_EQ(net::HttpClient::Of(world).ActiveCount(), 0u);
}

TEST_F(HttpClientTest, ADownloadStillRunningWhenTheWorldEndsFinishesAsCancelled) {
    Reply slow = Reply::Ok("late");
    slow.delaySeconds = 5.0;
    server.Route("/slow", slow);
    // Declared outside the block so that the handle outlives the world it was started in; its
    // result has to stay readable after that world is gone.
    net::Download download;
    {
        engine::World other;
        download = net::HttpGet(other, server.Url("/slow"));
        other.Step();
    }
    ASSERT_TRUE(download.IsDone());
    EXPECT_NE(download.Result().error.find("cancelled"), std::string::npos) << download.Result().error;
}

// All twelve downloads are started before the first wait, so they overlap. Every body carries its
// own number, which would show if two results were swapped.
TEST_F(HttpClientTest, SeveralDownloadsRunTogether) {
    std::vector<net::Download> downloads;
    for (int i = 0; i < 12; ++i) {
        server.Route("/p" + std::to_string(i), Reply::Ok("body " + std::to_string(i)));
        downloads.push_back(net::HttpGet(world, server.Url("/p" + std::to_string(i))));
    }
    ASSERT_GE(StepUntil([&] {
                  for (const auto& d : downloads)
                      if (!d.IsDone()) return false;
                  return true;
              }),
              0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(downloads[i].Result().Text(), "body " + std::to_string(i));
}

}  // namespace
