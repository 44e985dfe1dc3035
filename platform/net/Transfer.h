#pragma once
// One request performed with libcurl on the calling (worker) thread. Inside
// platform/net only.
#include <functional>
#include <mutex>
#include <string>

#include "platform/net/Http.h"

namespace rl::net::detail {

struct Fetched {
    bool ok = false;
    NetError error = NetError::Network;
    std::string text;  // names the address and the cause
    Response response;
};

class Transfer {
public:
    using StopCheck = std::function<bool()>;

    // Runs the request to its end, or until `stop` says so (checked while
    // waiting for the network, at least once a second and whenever Wake is
    // called, and while data arrives).
    Fetched Run(const std::string& url, const RequestOptions& options, const StopCheck& stop);
    // Any thread, at any time: makes a running Run look at its stop check now.
    void Wake();

private:
    std::mutex mutex_;
    void* multi_ = nullptr;  // the CURLM of a running Run
};

}  // namespace rl::net::detail
