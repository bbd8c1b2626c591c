/*
 * Answers HTTP requests on a loopback port with prepared replies, over TLS when asked. The
 * constructor opens the socket and starts an accept thread, which gives each connection a worker
 * thread; the worker reads one request head, counts the hit, copies the route's reply, waits out
 * its delay, sends it and closes. Routes, hits and the list of workers are guarded by one mutex
 * while the server runs, and a stop flag tells the threads to end. The helpers at the end pick a
 * port that refuses connections and build tiny PNG and JPEG files.
 */
#include "TestServer.h"

#include "support/PictureFiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#if MFPS_TEST_TLS
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#endif

namespace nettest {

namespace {

const char* StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Waits until `fd` is readable, checking `stopping` every 50 ms; false on stop or after `seconds`.
bool WaitReadable(int fd, const std::atomic<bool>& stopping, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 50 ms, so a set stop flag is noticed soon even when the caller allows
        // several seconds. A result of 0 only means that the slice has passed.
        int n = ::poll(&p, 1, 50);
        if (n > 0) return true;
        if (n < 0) return false;
    }
    return false;
}

}  // namespace

#if MFPS_TEST_TLS
// Owns the context that every TLS connection of the server is made from, and frees it with the
// server.
struct TestServer::Tls {
    SSL_CTX* ctx = nullptr;
    ~Tls() {
        if (ctx) SSL_CTX_free(ctx);
    }
    // A throw-away P-256 key and a self-signed certificate for 127.0.0.1, valid for a day.
    bool Start(std::string& problem) {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        bool ok = key && cert;
        if (ok) {
            // The version field counts from zero, so 2 means X.509 version 3.
            X509_set_version(cert, 2);
            ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
            X509_gmtime_adj(X509_getm_notBefore(cert), -60);
            X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
            X509_NAME* name = X509_get_subject_name(cert);
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
            // Naming the subject as its own issuer makes the certificate self-signed, so no
            // authority vouches for it and a verifying client has to refuse it.
            X509_set_issuer_name(cert, name);
            X509_set_pubkey(cert, key);
            // X509_sign returns the size of the signature, not 1, so success is anything above 0.
            ok = X509_sign(cert, key, EVP_sha256()) > 0;
        }
        if (ok) {
            ctx = SSL_CTX_new(TLS_server_method());
            ok = ctx && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
        }
        if (!ok) problem = "could not make the TLS certificate";
        // The context holds its own references to the certificate and the key, so both are
        // released here on success too. Both functions accept null, which covers a failed
        // creation.
        X509_free(cert);
        EVP_PKEY_free(key);
        return ok;
    }
};
#else
// Stands in when OpenSSL is not built in: Start fails, so the constructor gives up with this
// problem before it opens a socket.
struct TestServer::Tls {
    bool Start(std::string& problem) {
        problem = "built without OpenSSL";
        return false;
    }
};
#endif

// Every failure stores its reason in `problem` and returns before the accept thread exists;
// `listenFd` is set only once the socket is listening.
TestServer::TestServer(bool useTls) {
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test run
    if (useTls) {
        tls = std::make_unique<Tls>();
        if (!tls->Start(problem)) return;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = "socket() failed";
        return;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so test runs side by side do not collide;
    // getsockname then reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        problem = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        ::close(fd);
        return;
    }
    port = ntohs(addr.sin_port);
    // Has to be set before the thread starts, because AcceptLoop reads it.
    listenFd = fd;
    acceptor = std::thread([this] { AcceptLoop(); });
}

// The accept thread is joined first because it adds to `workers`; after that the list can be
// walked without the lock. Holding the mutex while joining would block workers that still need it.
// The listening socket is closed last, when nothing polls it any more.
TestServer::~TestServer() {
    stopping = true;
    stopped.notify_all();
    if (acceptor.joinable()) acceptor.join();
    for (std::thread& t : workers) t.join();
    if (listenFd >= 0) ::close(listenFd);
}

std::string TestServer::Url(const std::string& path) const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + path;
}

void TestServer::Route(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex);
    routes[path] = std::move(reply);
}

// Paths without a route have counts too, since Serve counts a request before it looks for the
// reply.
int TestServer::Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = hits.find(path);
    return it == hits.end() ? 0 : it->second;
}

void TestServer::AcceptLoop() {
    while (!stopping) {
        // The short wait brings the loop back to its stop flag when no client connects.
        if (!WaitReadable(listenFd, stopping, 0.1)) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        // Finished workers stay in the list until the destructor joins them.
        workers.emplace_back([this, fd] { Serve(fd); });
    }
}

// A call may take only part of the data, so it goes on from `sent` until everything is out. False
// means that the connection failed, and callers then send nothing more. A null `ssl` selects the
// plain socket.
bool TestServer::SendAll(int fd, void* ssl, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        long n;
#if MFPS_TEST_TLS
        if (ssl)
            n = SSL_write(static_cast<SSL*>(ssl), data.data() + sent, int(data.size() - sent));
        else
#endif
            n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

// Owns `fd` and closes it on every way out. One connection carries one request, which the
// "Connection: close" header tells the client.
void TestServer::Serve(int fd) {
    void* ssl = nullptr;
#if MFPS_TEST_TLS
    if (tls) {
        SSL* s = SSL_new(tls->ctx);
        SSL_set_fd(s, fd);
        if (SSL_accept(s) != 1) {  // the expected end: the client refuses our certificate
            SSL_free(s);
            ::close(fd);
            return;
        }
        ssl = s;
    }
#endif
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the request head, but stops at 16 KiB, after 5 s of
    // silence or when the client hangs up. An incomplete request still goes on below; without a
    // readable path it is counted under the empty one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        if (!WaitReadable(fd, stopping, 5.0)) break;
        long n;
#if MFPS_TEST_TLS
        if (ssl)
            n = SSL_read(static_cast<SSL*>(ssl), buffer, sizeof buffer);
        else
#endif
            n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, std::size_t(n));
    }
    // "GET /path HTTP/1.1"
    std::string path;
    // The path lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6, so two
    // characters from position 4 give "/a".
    if (auto sp = request.find(' '); sp != std::string::npos) {
        auto sp2 = request.find(' ', sp + 1);
        if (sp2 != std::string::npos) path = request.substr(sp + 1, sp2 - sp - 1);
    }
    Reply reply;
    bool found = false;
    {
        // The lock covers only the count and the copy of the reply, so sending does not hold up
        // other connections, and a later Route cannot change a reply already being sent.
        std::lock_guard<std::mutex> lock(mutex);
        ++hits[path];
        auto it = routes.find(path);
        if (it != routes.end()) {
            reply = it->second;
            found = true;
        }
    }
    if (!found) {
        reply.status = 404;
        reply.body = "no such file";
    }
    if (reply.delaySeconds > 0) {
        // wait_for releases the mutex while it waits, so other requests are served during a delay.
        std::unique_lock<std::mutex> lock(mutex);
        stopped.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds),
                         [this] { return stopping.load(); });
    }
    if (!stopping) {
        std::string head =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) + "\r\n";
        for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
        head += reply.isChunked ? "Transfer-Encoding: chunked\r\n"
                                : "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        bool ok = SendAll(fd, ssl, head);
        if (!reply.isChunked) {
            if (ok) SendAll(fd, ssl, reply.body);
        } else {
            // Each piece goes out as its size in hexadecimal, a line break, the data and another
            // line break: a body of 65536 bytes becomes four pieces headed "4000". The piece of
            // size 0 after the loop marks the end.
            constexpr std::size_t k_Chunk = 16 * 1024;
            for (std::size_t at = 0; ok && at < reply.body.size(); at += k_Chunk) {
                const std::string piece = reply.body.substr(at, k_Chunk);
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                ok = SendAll(fd, ssl, size + piece + "\r\n");
            }
            if (ok) SendAll(fd, ssl, "0\r\n\r\n");
        }
    }
#if MFPS_TEST_TLS
    if (ssl) {
        SSL_shutdown(static_cast<SSL*>(ssl));
        SSL_free(static_cast<SSL*>(ssl));
    }
#endif
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // bound but never listening, and now closed: connecting is refused
    return ntohs(addr.sin_port);
}

// Builds a PNG with correct chunks and checksums but a single byte of image data whatever the
// sides, so it suits checks of the header, not decoding.
std::string PngHeader(unsigned width, unsigned height, std::size_t size) {
    testsupport::Bytes header;
    testsupport::PutBe32(header, width);
    testsupport::PutBe32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    testsupport::Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto add = [&file](const testsupport::Bytes& chunk) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    };
    add(testsupport::PngChunk("IHDR", header));
    const testsupport::Bytes data = testsupport::PngChunk("IDAT", testsupport::ZlibStored({0}));
    const testsupport::Bytes end = testsupport::PngChunk("IEND", {});
    // The last 12 are the length, type and CRC of the filling text chunk. With them counted, the
    // file comes out at exactly `size` bytes; when `size` is not above this sum, no filling is
    // added.
    const std::size_t used = file.size() + data.size() + end.size() + 12;
    if (size > used) add(testsupport::PngChunk("tEXt", testsupport::Bytes(size - used, 'x')));
    add(data);
    add(end);
    return std::string(file.begin(), file.end());
}

// The literals with NUL bytes are given their length, or they would end at the first NUL.
std::string JpegHeader(unsigned width, unsigned height) {
    std::string d = "\xff\xd8";
    d += std::string("\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);  // APP0, 16 bytes
    d += std::string("\xff\xc0\0\x11\x08", 5);                               // SOF0, 8-bit
    // The frame header holds the height before the width, each with the high byte first: 640 is
    // 0x0280 and goes in as 0x02, 0x80.
    d += char(height >> 8);
    d += char(height & 0xff);
    d += char(width >> 8);
    d += char(width & 0xff);
    d += std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
    d += std::string("\xff\xda\0\x0c\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 14);  // SOS
    // The 0xff here is followed by 0, which marks it as scan data and not as the start of a
    // marker.
    d += std::string("\x12\x34\xff\0\x56", 5);                                 // scan bytes
    d += "\xff\xd9";
    return d;
}

}  // namespace nettest
