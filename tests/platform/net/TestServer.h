#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the download tests: fixed replies by path, answered on a
// thread per connection, every connection closed after one reply. Optionally speaks TLS with a
// self-signed certificate made at start-up (which a verifying client must refuse).
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nettest {

/// What the server sends for one path.
struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// Sent with Transfer-Encoding: chunked instead of Content-Length.
    bool isChunked = false;
    /// Real seconds to wait before answering (cut short when the server stops).
    double delaySeconds = 0.0;

    static Reply Ok(std::string body, bool chunked = false) {
        Reply r;
        r.body = std::move(body);
        r.isChunked = chunked;
        return r;
    }
    static Reply Redirect(const std::string& location, int status = 302) {
        Reply r;
        r.status = status;
        r.headers.emplace_back("Location", location);
        return r;
    }
};

class TestServer {
public:
    /// Listens on a free port of 127.0.0.1; with `tls` every connection starts with a TLS handshake.
    explicit TestServer(bool tls = false);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    /// False when the server could not start (the reason is in `Problem()`).
    bool IsRunning() const { return listenFd >= 0; }
    const std::string& Problem() const { return problem; }
    int Port() const { return port; }
    /// "http://127.0.0.1:<port><path>" (https with TLS).
    std::string Url(const std::string& path) const;

    /// Sets the reply for `path`; paths without one get a 404.
    void Route(const std::string& path, Reply reply);
    /// Requests received for `path` so far.
    int Hits(const std::string& path) const;

private:
    struct Tls;
    void AcceptLoop();
    void Serve(int fd);
    bool SendAll(int fd, void* ssl, const std::string& data);

    int listenFd = -1;
    int port = 0;
    std::string problem;
    std::unique_ptr<Tls> tls;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::condition_variable stopped;
    std::map<std::string, Reply> routes;
    std::map<std::string, int> hits;
    std::vector<std::thread> workers;
    std::thread acceptor;
};

/// A port on 127.0.0.1 with nothing listening on it.
int ClosedPort();

/// A PNG whose header gives `width` x `height`, whole in its structure (every chunk with its CRC, up
/// to IEND) but with too little image data to decode; at least `size` bytes.
std::string PngHeader(unsigned width, unsigned height, std::size_t size = 64);
/// A baseline JPEG's segments (SOI, APP0, SOF0 giving `width` x `height`, a scan, EOI), whole in its
/// structure, without tables or real image data to decode.
std::string JpegHeader(unsigned width, unsigned height);

}  // namespace nettest
