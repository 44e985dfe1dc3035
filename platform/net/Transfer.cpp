/*
 * Runs one GET to its end on the calling thread, driving a curl multi handle in a loop of perform,
 * stop check and poll. The callbacks collect headers and body in a Gathered on Run's stack and set
 * flags when a cap is passed. Judge then turns those flags, curl's result and the HTTP status into
 * a Fetched. Wake shares only the mutex-guarded multi handle with Run and cuts a poll short, so
 * that a stop is noticed sooner.
 */
#include "platform/net/Transfer.h"

#include <curl/curl.h>

#include <cctype>
#include <cmath>

#include <fmt/format.h>

namespace rl::net::detail {
namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
// The longest a poll sleeps, and so roughly how late a stop is noticed when nobody calls Wake.
constexpr int kPollMilliseconds = 1000;

// What the callbacks gather while curl runs.
struct Gathered {
    // Both pointers borrow Run's arguments and are valid only during that call.
    const RequestOptions* options;
    const Transfer::StopCheck* stop;
    Response response;
    size_t headerBytes = 0;
    bool bodyTooLarge = false;
    bool headersTooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* g = static_cast<Gathered*>(user);
    size_t n = size * count;
    // Refused before it is kept: the cap holds however much is still coming.
    if (g->response.body.size() + n > g->options->maxBodyBytes) {
        // Returning less than n makes curl end the transfer with a write error; the flag tells
        // Judge the real cause. With a cap of 10 and 8 bytes held, a chunk of 2 is kept and one of
        // 3 is refused.
        g->bodyTooLarge = true;
        return 0;
    }
    g->response.body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* g = static_cast<Gathered*>(user);
    size_t n = size * count;
    // Not reset at a new status line, so the cap covers the headers of a whole redirect chain
    // together.
    g->headerBytes += n;
    if (g->headerBytes > kMaxHeaderBytes) {
        g->headersTooLarge = true;
        return 0;
    }
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // Each answer of a redirect chain starts with its status line; only the
    // last answer's headers are kept.
    if (line.starts_with("HTTP/")) {
        g->response.headers.clear();
        return n;
    }
    size_t colon = line.find(':');
    // Skips the blank line that ends the headers and lines without a name. Returning n lets the
    // transfer go on.
    if (colon == std::string_view::npos || colon == 0) return n;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // 'Content-Type: image/png' is stored as 'content-type' and 'image/png'. Repeated names are
    // kept in order of arrival.
    g->response.headers.emplace_back(std::move(name), std::string(value));
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* g = static_cast<Gathered*>(user);
    // A nonzero result makes curl end with CURLE_ABORTED_BY_CALLBACK.
    return (*g->stop)() ? 1 : 0;
}

std::string Seconds(double s) { return fmt::format("{:g} s", s); }

Fetched Failure(NetError error, std::string text) {
    Fetched f;
    f.error = error;
    f.text = std::move(text);
    return f;
}

// Turns curl's verdict into one of ours, with a text a person can act on.
Fetched Judge(CURLcode code, Gathered& g, const char* curlText, const std::string& url, long status) {
    const RequestOptions& o = *g.options;
    // curl leaves its buffer empty when it has no detail to give; the general text for the code
    // stands in.
    std::string why = curlText && *curlText ? curlText : curl_easy_strerror(code);
    // Our own callbacks refused the data: curl only knows that writing failed.
    if (g.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return Failure(NetError::TooLarge, fmt::format("{}: the answer is larger than {} bytes", url, o.maxBodyBytes));
    // Tested ahead of the switch, where the write error would fall to the default case and be
    // reported as Network.
    if (g.headersTooLarge)
        return Failure(NetError::TooLarge, fmt::format("{}: the headers are larger than {} bytes", url, kMaxHeaderBytes));
    switch (code) {
        case CURLE_OK: break;
        case CURLE_ABORTED_BY_CALLBACK: return Failure(NetError::Cancelled, url + ": cancelled");
        case CURLE_HTTP_RETURNED_ERROR:
            return Failure(NetError::Protocol, fmt::format("{}: HTTP status {}", url, status));
        case CURLE_OPERATION_TIMEDOUT:
            return Failure(NetError::Timeout, fmt::format("{}: no complete answer within {} (connect {}): {}", url,
                                                          Seconds(o.timeoutSeconds), Seconds(o.connectTimeoutSeconds), why));
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: {
            // The address itself was checked before: it is where a redirect leads.
            std::string_view to = g.response.Header("location");
            return Failure(NetError::BadAddress, fmt::format("{}: redirected to a refused address{}{} (only http and https are fetched): {}",
                                                             url, to.empty() ? "" : " ", to, why));
        }
        case CURLE_TOO_MANY_REDIRECTS:
            return Failure(NetError::Protocol, fmt::format("{}: more than {} redirects", url, o.maxRedirects));
        default:
            return Failure(NetError::Network, url + ": " + why);
    }
    // Statuses from 400 up already failed through CURLOPT_FAILONERROR. This catches the others
    // outside 2xx, such as a 304; a 204 succeeds with an empty body.
    if (status < 200 || status >= 300)
        return Failure(NetError::Protocol, fmt::format("{}: HTTP status {} is not an answer with content", url, status));
    Fetched f;
    f.ok = true;
    f.response = std::move(g.response);
    f.response.status = static_cast<int>(status);
    return f;
}

// Rounded up because curl reads 0 as 'use the default', which for the whole request means no
// limit: 0.0004 s becomes 1 ms, not 0.
long Milliseconds(double seconds) { return static_cast<long>(std::ceil(seconds * 1000)); }

}  // namespace

Fetched Transfer::Run(const std::string& url, const RequestOptions& options, const StopCheck& stop) {
    if (stop()) return Failure(NetError::Cancelled, url + ": cancelled");
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        return Failure(NetError::Network, url + ": cannot start a request (out of memory)");
    }
    Gathered g{&options, &stop, {}, 0, false, false};
    char curlText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // CheckAddress sees only the first address, so this is what keeps a redirect from leading to
    // another protocol.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeoutSeconds));
    // Lets curl refuse early when the server declares a length; OnBody covers answers that declare
    // none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, ROSALUME_PRODUCT_NAME "/" ROSALUME_VERSION);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &g);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &g);
    // curl calls the progress function only when this is 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &g);
    curl_multi_add_handle(multi, easy);
    {
        // From here Wake can reach the handle.
        std::lock_guard lock(mutex_);
        multi_ = multi;
    }

    CURLcode result = CURLE_OK;
    bool finished = false, stopped = false;
    while (!finished) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            // Judge prefers this buffer to the text for the code, so the multi handle's own reason
            // reaches the caller.
            std::snprintf(curlText, sizeof curlText, "%s", curl_multi_strerror(mc));
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            finished = true;
            break;
        }
        if (stop()) {
            stopped = true;
            break;
        }
        // Returns early on network activity or a wakeup. A wakeup sent between the stop check and
        // this call is not lost: curl makes the next poll return at once.
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    {
        // Cleared before the handle is destroyed. Wake holds the same lock while using it, so it
        // cannot touch a freed handle.
        std::lock_guard lock(mutex_);
        multi_ = nullptr;
    }
    long status = 0;
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    // The string belongs to the easy handle and has to be copied before the cleanup.
    if (effective) g.response.url = effective;
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    // Asked once more, so a cancel wins even over a transfer that has just finished.
    if (stopped || stop()) return Failure(NetError::Cancelled, url + ": cancelled");
    return Judge(result, g, curlText, url, status);
}

// Only ends the current wait. The stop condition must already be true, or Run simply polls again;
// with no transfer running this does nothing.
void Transfer::Wake() {
    std::lock_guard lock(mutex_);
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

}  // namespace rl::net::detail
