/*
 * Turns the state shared with the HTTP client into a response that can be read at any moment, and
 * into a wait condition for a sequence.
 */
#include "platform/net/Download.h"

#include "platform/net/HttpClient.h"

namespace net {

const Response& Download::Result() const {
    static const Response k_NotStarted = [] {
        Response r;
        r.error = "HTTP GET: no download was started";
        return r;
    }();
    static const Response k_Running = [] {
        Response r;
        r.error = "HTTP GET: the download has not finished yet";
        return r;
    }();
    if (!state) return k_NotStarted;
    return state->done ? state->response : k_Running;
}

void Download::await_suspend(engine::Co::Handle h) const {
    // The predicate keeps its own reference, so a waiting sequence counts as a holder and Poll
    // does not abort the transfer.
    std::shared_ptr<DownloadState> s = state;
    engine::CoWait& wait = h.promise().wait;
    wait = engine::CoWait{};
    wait.kind = engine::CoWait::Kind::Predicate;
    wait.predicate = [s] { return s->done; };
}

Download HttpGet(engine::World& world, std::string_view url, const Limits& limits) {
    return HttpClient::Of(world).Get(url, limits);
}

}  // namespace net
