#pragma once
// Web requests: a GET on a worker thread, answered as an operation.
//
//   rl::net::Get("https://example.com/promo.json").Then(this, [this](auto& op) {
//       if (op.succeeded()) Parse(op.value().body);
//       else rl::Log::Warning("promo: {}", op.error().text);
//   });
//
// Only http and https are fetched, redirects included. The body is capped
// while it arrives, a request has a total and a connect time-out, and an
// answer with a status of 400 or more is a protocol error. Failures carry a
// NetError as their code and a text that names the address and the cause.
// Cancelling the operation aborts the transfer. Up to four requests run at
// once; later ones wait their turn, and their time-outs start when they do.
// Main thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Operation.h"

namespace rl::net {

enum class NetError {
    BadAddress = 1,  // empty, malformed, or not http/https (also where a redirect points)
    BadOptions,      // a limit of the request out of range
    Network,         // no connection, name not found, connection lost, TLS
    Timeout,         // connecting or the whole request took too long
    Protocol,        // status >= 400, too many redirects, a broken answer
    TooLarge,        // the body (or headers) passed the cap
    Data,            // the body is not what was asked for (a picture that is not one)
    Cancelled,       // a transfer stopped by a cancel; the game sees cancelled(), not this code
};
const char* ToString(NetError e);
inline NetError NetErrorOf(const OperationError& e) { return static_cast<NetError>(e.code); }

struct RequestOptions {
    size_t maxBodyBytes = 4 * 1024 * 1024;  // 1 byte .. 256 MiB
    double timeoutSeconds = 15;             // the whole request; (0, 600]
    double connectTimeoutSeconds = 10;      // (0, 600]
    int maxRedirects = 5;                   // 0 .. 5
};

struct Response {
    int status = 0;
    std::string url;  // where the answer came from, after redirects
    std::vector<std::pair<std::string, std::string>> headers;  // of the final answer, names in lower case
    std::string body;

    // The first header of that name (any case); empty when absent.
    std::string_view Header(std::string_view name) const;
};

Operation<Response> Get(std::string url, RequestOptions options = {});

// The address checks Get makes before any work: empty when the address may be
// fetched, otherwise why not.
std::string CheckAddress(std::string_view url);
// Empty when the options are in range, otherwise which one is not.
std::string CheckOptions(const RequestOptions& options);

}  // namespace rl::net
