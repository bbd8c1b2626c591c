/*
 * Runs HTTP downloads on libcurl's multi interface without blocking the frame. Get checks the
 * address and limits, sets up an easy handle and queues it; Poll, called from the frame hook,
 * drives the queued transfers, and Finish turns each outcome into a response. The client and the
 * caller meet in a shared DownloadState, whose reference count also tells Poll when nobody wants
 * the result any more. Each easy handle must leave the multi handle before it is cleaned up, which
 * Remove takes care of.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "platform/math/NumberText.h"
#include "platform/net/CurlCalls.h"

namespace net {

namespace {

// libcurl is loaded by the first client, not at process start; null until then or when it failed.
const CurlCalls* curl = nullptr;
// Dereferences without a test, so it may be called only once the table is known to be loaded. Get
// tests `curl` before anything else, and the other paths need a multi handle or a queued transfer,
// which exist only after a successful load.
const CurlCalls& Curl() {
    return *curl;
}

// The header stores the multi handle as void* and so needs no libcurl include; the cast back is
// kept in this one place.
CURLM* Multi(void* m) {
    return static_cast<CURLM*>(m);
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
    // detour through unsigned char.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Empty when `url` may be fetched; otherwise why not. The scheme is checked here as well as by
// libcurl's protocol list, so that a refused address fails at once with a plain reason.
std::string CheckUrl(std::string_view url) {
    if (url.empty()) return "no address was given";
    // libcurl takes a C string and would stop at the NUL, so the address checked and fetched would
    // be shorter than the one the caller gave.
    if (url.find('\0') != std::string_view::npos) return "the address holds a NUL character";
    CURLU* parsed = Curl().url();
    if (!parsed) return "out of memory while reading the address";
    std::string reason;
    const std::string text(url);
    // With no flags libcurl does not guess a scheme, so "host/data.json" is refused here as not
    // valid instead of being taken for http.
    CURLUcode rc = Curl().url_set(parsed, CURLUPART_URL, text.c_str(), 0);
    if (rc != CURLUE_OK) {
        reason = std::string("not a valid address (") + Curl().url_strerror(rc) + ")";
    } else {
        char* scheme = nullptr;
        rc = Curl().url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        const std::string name = rc == CURLUE_OK && scheme ? Lower(scheme) : std::string();
        Curl().free(scheme);
        if (name != "http" && name != "https")
            reason = "only http and https addresses are allowed, not \"" + name + ":\"";
    }
    Curl().url_cleanup(parsed);
    return reason;
}

std::string CheckLimits(const Limits& limits) {
    if (limits.maxBytes == 0 || limits.maxBytes > k_MaxBytesCeiling)
        return "the byte limit " + std::to_string(limits.maxBytes) + " is outside 1.." +
               std::to_string(k_MaxBytesCeiling);
    // The finite test is needed for NaN, which fails both comparisons and would otherwise pass as
    // good. With the ceiling of 600, a limit of 600.0 is accepted while 0.0 and 600.5 are refused.
    auto badTime = [](double s) { return !std::isfinite(s) || s <= 0.0 || s > k_MaxSecondsCeiling; };
    if (badTime(limits.connectSeconds))
        return "the connect time limit " + math::SecondsText(limits.connectSeconds) + " is outside (0, " +
               math::SecondsText(k_MaxSecondsCeiling) + "]";
    if (badTime(limits.totalSeconds))
        return "the total time limit " + math::SecondsText(limits.totalSeconds) + " is outside (0, " +
               math::SecondsText(k_MaxSecondsCeiling) + "]";
    return {};
}

// Rounds to whole milliseconds but gives at least 1, because libcurl reads 0 as "use the default"
// or "no limit". 5.0 becomes 5000, while 0.0002 would round to 0 and becomes 1.
long Milliseconds(double seconds) {
    return std::max(1L, long(std::llround(seconds * 1000.0)));
}

}  // namespace

// One queued download. libcurl keeps raw pointers to this object and to its error buffer, so it
// must stay at one address until its easy handle is cleaned up; the client therefore holds
// transfers by unique_ptr, which lets the vector grow without moving them.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<DownloadState> state;
    std::string url;
    Limits limits;
    std::vector<std::uint8_t> body;
    bool isOverLimit = false;
    // Marks the transfer for removal, so that the loops in Poll can erase afterwards instead of
    // changing the vector while walking it.
    bool isFinished = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // libcurl's write callback. The body is counted here, after decompression: a known Content-Length
    // is refused up front by CURLOPT_MAXFILESIZE_LARGE, but this libcurl lets a chunked or compressed
    // body through that limit, so this is the check that holds.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t length = size * count;
        // Comparing with the room left avoids an overflowing sum, and the subtraction cannot wrap
        // because the body never grows past maxBytes. With a limit of 65536 and 60000 bytes held,
        // a chunk of 5536 still fits and one of 5537 ends the transfer.
        if (length > self->limits.maxBytes - self->body.size()) {
            self->isOverLimit = true;
            return 0;  // anything but `length` ends the transfer with CURLE_WRITE_ERROR
        }
        self->body.insert(self->body.end(), data, data + length);
        return length;
    }
};

HttpClient& HttpClient::Of(engine::World& world) {
    if (auto* client = world.GetService<HttpClient>()) return *client;
    return world.SetService(std::make_unique<HttpClient>(world));
}

HttpClient::HttpClient(engine::World& w) : world(w) {
    const engine::Result<const CurlCalls*> loaded = LoadCurl();
    curl = loaded.ValueOr(nullptr);
    // Hooked up even when libcurl is missing: Get then queues nothing, so Poll returns before it
    // touches the library, and the destructor can remove the hook without a condition.
    hookId = world.AddFrameHook(engine::FramePhase::Input, [this] { Poll(); });
    if (!curl) {
        world.log.Error("net: could not start the HTTP client (" + loaded.Error() +
                        "); every download will fail");
        return;
    }
    static std::once_flag initialised;
    // The global set-up belongs to the process, not to one client, so clients of further worlds
    // skip it.
    std::call_once(initialised, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
    multi = Curl().multi_init();
    if (multi) {
        // Pictures are fetched all at once; a handful of connections is plenty and keeps a long list
        // from opening a socket per entry.
        Curl().multi_setopt(Multi(multi), CURLMOPT_MAX_TOTAL_CONNECTIONS, 8L);
    } else {
        world.log.Error(
            "net: could not start the HTTP client (curl_multi_init failed); every download will fail");
    }
    const curl_version_info_data* info = Curl().version_info(CURLVERSION_NOW);
    if (info && !(info->features & CURL_VERSION_ASYNCHDNS))
        world.log.Line(
            "net: this libcurl resolves host names synchronously; a slow name look-up stalls the frame");
}

// The hook goes first, so no Poll can reach a client being torn down. Pending downloads are marked
// done with an error, which releases sequences still waiting on them, and their easy handles are
// removed before the multi handle is cleaned up.
HttpClient::~HttpClient() {
    world.RemoveFrameHook(hookId);
    for (auto& t : transfers) {
        t->state->response.error = ErrorText(t->url, "cancelled: the HTTP client shut down");
        t->state->done = true;
        Remove(*t);
    }
    transfers.clear();
    if (multi) Curl().multi_cleanup(Multi(multi));
}

Download HttpClient::Get(std::string_view url, const Limits& limits) {
    auto state = std::make_shared<DownloadState>();
    state->response.url = std::string(url);
    // Failures come back as a finished download, so callers handle a refused address just like a
    // failed transfer, and awaiting it does not suspend.
    auto fail = [&](const std::string& reason) {
        state->response.error = ErrorText(url, reason);
        state->done = true;
        return Download(state);
    };
    // Must come before CheckUrl, which already calls into libcurl.
    if (!curl) return fail("the HTTP library could not be loaded");
    if (std::string why = CheckUrl(url); !why.empty()) return fail(why);
    if (std::string why = CheckLimits(limits); !why.empty()) return fail(why);
    if (!multi) return fail("the HTTP client could not be started");

    auto t = std::make_unique<Transfer>();
    t->state = state;
    t->url = std::string(url);
    t->limits = limits;
    t->easy = Curl().easy_init();
    if (!t->easy) return fail("could not start a transfer (curl_easy_init failed)");

    // Every option is checked: an older libcurl answers CURLE_UNKNOWN_OPTION for the protocol lists,
    // and a download must not run without them.
    CURL* e = t->easy;
    std::string refused;
    // Keeps only the first refusal; later options are still tried, but their errors do not replace
    // it.
    auto set = [&](const char* name, CURLcode rc) {
        if (rc != CURLE_OK && refused.empty()) refused = std::string(name) + ": " + Curl().easy_strerror(rc);
    };
    set("CURLOPT_ERRORBUFFER", Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer));
    set("CURLOPT_URL", Curl().easy_setopt(e, CURLOPT_URL, t->url.c_str()));
    set("CURLOPT_HTTPGET", Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L));
    set("CURLOPT_PROTOCOLS_STR", Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set("CURLOPT_REDIR_PROTOCOLS_STR", Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set("CURLOPT_FOLLOWLOCATION", Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
    set("CURLOPT_MAXREDIRS", Curl().easy_setopt(e, CURLOPT_MAXREDIRS, long(k_MaxRedirects)));
    set("CURLOPT_SSL_VERIFYPEER", Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set("CURLOPT_SSL_VERIFYHOST", Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set("CURLOPT_CONNECTTIMEOUT_MS",
        Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectSeconds)));
    set("CURLOPT_TIMEOUT_MS", Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(limits.totalSeconds)));
    set("CURLOPT_NOSIGNAL", Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set("CURLOPT_MAXFILESIZE_LARGE",
        Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes)));
    set("CURLOPT_ACCEPT_ENCODING", Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));
    set("CURLOPT_USERAGENT", Curl().easy_setopt(e, CURLOPT_USERAGENT, "mission-fps"));
    set("CURLOPT_WRITEFUNCTION", Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write));
    set("CURLOPT_WRITEDATA", Curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
    set("CURLOPT_PRIVATE", Curl().easy_setopt(e, CURLOPT_PRIVATE, t.get()));
    if (!refused.empty()) {
        // Transfer does not clean up its own handle, so each early return after easy_init has to
        // do it here.
        Curl().easy_cleanup(e);
        return fail("libcurl refused an option (" + refused + ")");
    }
    CURLMcode mc = Curl().multi_add_handle(Multi(multi), e);
    if (mc != CURLM_OK) {
        Curl().easy_cleanup(e);
        return fail(std::string("could not queue the transfer (") + Curl().multi_strerror(mc) + ")");
    }
    // Queued only once libcurl has accepted the handle; from here on Remove is responsible for it.
    // The state now has two holders, the transfer and the returned Download, which is what Poll's
    // count of 1 relies on. Network work starts with the next Poll.
    transfers.push_back(std::move(t));
    return Download(state);
}

// Clearing `easy` makes a second call do nothing, so a handle cannot be cleaned up twice.
void HttpClient::Remove(Transfer& t) {
    if (!t.easy) return;
    Curl().multi_remove_handle(Multi(multi), t.easy);
    Curl().easy_cleanup(t.easy);
    t.easy = nullptr;
}

// Works in three steps: drop abandoned transfers, let libcurl move the rest on, then collect those
// that completed. An error from multi_perform concerns the shared handle, so it fails every queued
// transfer at once.
void HttpClient::Poll() {
    // A download nobody holds any more (its sequence was dropped) is aborted, not finished.
    for (auto& t : transfers)
        if (t->state.use_count() == 1) {
            Remove(*t);
            t->isFinished = true;
        }
    std::erase_if(transfers, [](const std::unique_ptr<Transfer>& t) { return t->isFinished; });
    if (transfers.empty()) return;

    int running = 0;
    CURLMcode mc = Curl().multi_perform(Multi(multi), &running);
    if (mc != CURLM_OK) {
        const std::string reason = std::string("the HTTP client failed (") + Curl().multi_strerror(mc) + ")";
        for (auto& t : transfers) {
            t->state->response.error = ErrorText(t->url, reason);
            t->state->done = true;
            Remove(*t);
        }
        transfers.clear();
        return;
    }
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(Multi(multi), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The message is gone once its handle is removed: copy what is needed first.
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        char* priv = nullptr;
        Curl().easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        auto* t = reinterpret_cast<Transfer*>(priv);
        if (!t) continue;
        // Finish reads status, addresses and timings from the easy handle, so it has to run before
        // Remove destroys that handle.
        Finish(*t, result);
        Remove(*t);
        t->isFinished = true;
    }
    std::erase_if(transfers, [](const std::unique_ptr<Transfer>& t) { return t->isFinished; });
}

// Leaves either the body or an error in the response, not both; the status is recorded in both
// cases. An empty `reason` stands for success down to the end of the method.
void HttpClient::Finish(Transfer& t, int curlCode) {
    Response& r = t.state->response;
    const CURLcode code = static_cast<CURLcode>(curlCode);
    long status = 0;
    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    const std::string detail = t.errorBuffer[0] ? " (" + PrintableUrl(t.errorBuffer) + ")" : std::string();
    std::string reason;
    switch (code) {
        case CURLE_OK:
            // libcurl reports CURLE_OK for any complete answer, so the status decides: 200 and 299
            // pass, 304 and 404 become errors.
            if (status < 200 || status > 299)
                reason = "the server answered with status " + std::to_string(status);
            break;
        // Two routes lead to the size error: libcurl refusing an announced length, or Write
        // stopping the transfer. A write error without isOverLimit has another cause and is
        // reported as such.
        case CURLE_WRITE_ERROR:
        case CURLE_FILESIZE_EXCEEDED:
            reason =
                (code == CURLE_FILESIZE_EXCEEDED || t.isOverLimit)
                    ? "the answer is larger than the limit of " + std::to_string(t.limits.maxBytes) + " bytes"
                    : "could not keep the answer" + detail;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL: {
            // The first address was checked before the start, so this is a redirect elsewhere.
            // libcurl has moved its effective address to the refused target by now.
            char* target = nullptr;
            Curl().easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &target);
            // An effective address equal to the original would not name the redirect's target, so
            // the message then falls back to libcurl's own detail.
            reason = target && t.url != target
                         ? "redirected to " + PrintableUrl(target) + ", which is not an http or https address"
                         : "redirected to an address that is not http or https" + detail;
            break;
        }
        case CURLE_TOO_MANY_REDIRECTS:
            reason = "more than " + std::to_string(k_MaxRedirects) + " redirects";
            break;
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connectMicros = 0;
            Curl().easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connectMicros);
            reason = connectMicros == 0
                         ? "timed out before a connection was made (limit " +
                               math::SecondsText(t.limits.connectSeconds) + ")"
                         : "timed out before the answer was complete (limit " +
                               math::SecondsText(t.limits.totalSeconds) + " for the whole download)";
            break;
        }
        case CURLE_COULDNT_RESOLVE_HOST:
            reason = "could not resolve the host name" + detail;
            break;
        case CURLE_COULDNT_CONNECT:
            reason = "could not connect to the server" + detail;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            reason = "the server's TLS certificate could not be verified" + detail;
            break;
        case CURLE_SSL_CONNECT_ERROR:
            reason = "the TLS handshake failed" + detail;
            break;
        case CURLE_GOT_NOTHING:
            reason = "the server closed the connection without answering";
            break;
        default:
            reason = std::string(Curl().easy_strerror(code)) + detail;
            break;
    }
    if (reason.empty()) {
        r.bytes = std::move(t.body);
    } else {
        r.error = ErrorText(t.url, reason);
        r.bytes.clear();
    }
    t.body = {};
    // Set last, because a waiting sequence treats the response as complete once this is true.
    t.state->done = true;
}

void HttpClient::WaitForActivity(int milliseconds) {
    // A null `multi` also covers a library that failed to load. With nothing queued there is no
    // activity to wait for, so the call returns at once instead of sitting out the full time.
    if (!multi || transfers.empty() || milliseconds <= 0) return;
    Curl().multi_poll(Multi(multi), nullptr, 0, milliseconds, nullptr);
}

}  // namespace net
