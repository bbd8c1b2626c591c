#pragma once
#include <memory>
#include <string_view>

#include "platform/engine/Co.h"
#include "platform/net/Limits.h"
#include "platform/net/Response.h"

namespace engine {
class World;
}

namespace net {

/// What a download and the HTTP client share: the client fills `response` and then sets `done`.
struct DownloadState {
    bool done = false;
    Response response;
};

/// One download started with `HttpGet`, awaited from a timed sequence:
///
///   net::Download download = net::HttpGet(world(), fileUrl, net::Limits::DataFile());
///   co_await download;
///   const net::Response& response = download.Result();
///
/// Awaiting suspends the sequence until the download has finished (it is checked once per frame) and
/// gives back a copy of the response. Bind the download to a local first, as above: it keeps the
/// awaited expression free of temporaries, which g++ 12 mishandles in coroutines.
///
/// The download runs for as long as some `Download` refers to it; when the last one goes (the sequence
/// was dropped with its owner) the client aborts the transfer in its next poll.
class Download {
public:
    /// An empty download, already finished with the error "no download was started".
    Download() = default;
    explicit Download(std::shared_ptr<DownloadState> s) : state(std::move(s)) {}

    bool IsDone() const { return !state || state->done; }
    /// The response once done; before that a response whose error says it has not finished.
    const Response& Result() const;

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(engine::Co::Handle h) const;
    Response await_resume() const { return Result(); }

private:
    std::shared_ptr<DownloadState> state;
};

/// Starts a GET of `url` (http or https only; redirects followed up to `k_MaxRedirects`, each target
/// checked again; TLS peer and host always verified) on the world's HTTP client, installing the client
/// when the world has none. An address or limits that are refused give a download that is already
/// finished with its error. The transfer runs in the frame's input step; nothing blocks.
Download HttpGet(engine::World& world, std::string_view url, const Limits& limits = Limits{});

}  // namespace net
