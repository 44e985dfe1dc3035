/*
 * Checks the address and limits of a GET on the calling thread, then hands the transfer to a
 * worker and settles a promise with its outcome. A request refused by the checks returns an
 * operation that has already failed, and no job is submitted for it. Both checks answer with text,
 * where an empty string means accepted, so the reason can be logged and passed on as it is.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>

#include <cctype>
#include <cmath>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/net/Workers.h"

namespace rl::net {
namespace {

constexpr size_t kMaxAddressLength = 8192;
constexpr size_t kMaxBodyCap = 256 * 1024 * 1024;
constexpr double kMaxSeconds = 600;
constexpr int kMaxRedirects = 5;

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which a byte above 0x7f is where
    // char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string CheckSeconds(const char* name, double s) {
    // NaN and infinity are refused along with 0; exactly 600 passes.
    if (std::isfinite(s) && s > 0 && s <= kMaxSeconds) return {};
    return fmt::format("{} must be more than 0 and at most {:g} seconds (got {})", name, kMaxSeconds, s);
}

}  // namespace

const char* ToString(NetError e) {
    switch (e) {
        case NetError::BadAddress: return "bad address";
        case NetError::BadOptions: return "bad options";
        case NetError::Network: return "network";
        case NetError::Timeout: return "time-out";
        case NetError::Protocol: return "protocol";
        case NetError::TooLarge: return "too large";
        case NetError::Data: return "data";
        case NetError::Cancelled: return "cancelled";
    }
    // Reached by a value outside the enum, which NetErrorOf can produce because it casts whatever
    // code it is given.
    return "unknown";
}

// The view points into this response's headers, so it lasts only while they stay alive and
// unchanged.
std::string_view Response::Header(std::string_view name) const {
    for (auto& [n, v] : headers)
        if (SameLetters(n, name)) return v;
    return {};
}

std::string CheckAddress(std::string_view url) {
    if (url.empty()) return "no address given";
    if (url.size() > kMaxAddressLength) return fmt::format("the address is longer than {} characters", kMaxAddressLength);
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed) return "cannot read the address (out of memory)";
    std::string text(url);
    // With flags 0 curl guesses no scheme, so 'example.com/a' is refused here rather than taken as
    // http.
    if (CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK)
        return fmt::format("'{}' is not a web address: {}", text, curl_url_strerror(rc));
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
    // Copied so that curl's strings can be freed before the returns below; a part curl could not
    // give stays null and becomes an empty string.
    std::string s = scheme ? scheme : "", h = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    if (!SameLetters(s, "http") && !SameLetters(s, "https"))
        return fmt::format("'{}': only http and https addresses are fetched, not {}", text, s.empty() ? "this one" : s);
    if (h.empty()) return fmt::format("'{}' names no host", text);
    return {};
}

std::string CheckOptions(const RequestOptions& o) {
    // The type is unsigned, so a negative number assigned by a caller arrives as a huge one and
    // fails the upper bound.
    if (o.maxBodyBytes < 1 || o.maxBodyBytes > kMaxBodyCap)
        return fmt::format("maxBodyBytes must be 1 to {} (got {})", kMaxBodyCap, o.maxBodyBytes);
    if (auto why = CheckSeconds("timeoutSeconds", o.timeoutSeconds); !why.empty()) return why;
    if (auto why = CheckSeconds("connectTimeoutSeconds", o.connectTimeoutSeconds); !why.empty()) return why;
    if (o.maxRedirects < 0 || o.maxRedirects > kMaxRedirects)
        return fmt::format("maxRedirects must be 0 to {} (got {})", kMaxRedirects, o.maxRedirects);
    return {};
}

Operation<Response> Get(std::string url, RequestOptions options) {
    auto refuse = [&](NetError e, const std::string& why) {
        Log::Warning("Web: GET refused: {}", why);
        return Operation<Response>::Failure(static_cast<int>(e), why);
    };
    if (auto why = CheckAddress(url); !why.empty()) return refuse(NetError::BadAddress, why);
    if (auto why = CheckOptions(options); !why.empty()) return refuse(NetError::BadOptions, why);
    auto workers = detail::Workers::ForCurrentEngine();
    if (!workers) return refuse(NetError::Network, "web requests need a running engine");

    // Shared, because a job is copyable; the last copy answers for it.
    auto promise = std::make_shared<Promise<Response>>();
    Operation<Response> op = promise->operation();
    workers->Submit([url = std::move(url), options, promise](detail::Workers& w) {
        detail::Fetched f = w.Fetch(url, options, *promise);
        if (f.error == NetError::Cancelled && !f.ok) return;  // nobody waits for it
        if (!f.ok) {
            // Logged before the text is moved into the promise.
            Log::Warning("Web: GET {}", f.text);
            promise->Fail(static_cast<int>(f.error), std::move(f.text));
            return;
        }
        promise->Succeed(std::move(f.response));
    });
    return op;
}

}  // namespace rl::net
