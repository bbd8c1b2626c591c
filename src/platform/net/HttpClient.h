#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/World.h"
#include "platform/net/Download.h"
#include "platform/net/Limits.h"

namespace net {

/// The world's HTTP client: libcurl's multi interface, polled once per frame on the main thread (an
/// Input frame hook), so downloads complete in the frame's input step and the sequences waiting for
/// them resume in the same frame's resume step. Results are delivered on the main thread only.
///
/// Every download: http and https only, also for each redirect target; at most `k_MaxRedirects`
/// redirects; TLS peer and host name verified against the system's certificates; a connect and a total
/// time limit; the body counted as it arrives and the transfer aborted once it passes the byte limit;
/// a status outside 200-299 is an error. Errors are returned in the response, not logged.
class HttpClient : public engine::Service {
public:
    /// The world's client, installed (with its frame hook) when there is none yet.
    static HttpClient& Of(engine::World& world);

    explicit HttpClient(engine::World& world);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a download; see `net::HttpGet`.
    Download Get(std::string_view url, const Limits& limits);

    /// Moves every transfer on without blocking and finishes the completed ones. Called by the frame
    /// hook; calling it more often does no harm.
    void Poll();
    /// Number of transfers still running.
    std::size_t ActiveCount() const { return transfers.size(); }
    /// Blocks for up to `milliseconds` until a running transfer has network activity. For tests and
    /// tools that step frames while a real server answers; never call it inside a frame.
    void WaitForActivity(int milliseconds);

private:
    struct Transfer;

    void Finish(Transfer& transfer, int curlCode);
    void Remove(Transfer& transfer);

    engine::World& world;
    void* multi = nullptr;  // CURLM*
    int hookId = 0;
    std::vector<std::unique_ptr<Transfer>> transfers;
};

}  // namespace net
