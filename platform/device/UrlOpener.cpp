/*
 * Decides which address a browser may be given and starts programs without waiting for them to
 * finish. BrowserAddressFor rejects malformed text first, then returns http and https addresses
 * unchanged and passes market links to MapMarket, which builds the store's web address.
 * SpawnDetached reports whether the program could be started, not how it ended.
 */
#include "platform/device/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

// POSIX has the program declare this itself. It is passed on so that the child inherits the whole
// environment.
extern char** environ;

namespace rl {

namespace {

constexpr std::string_view kStoreDetails = "https://play.google.com/store/apps/details?";
constexpr std::string_view kStoreSearch = "https://play.google.com/store/search?";
constexpr std::string_view kStoreDeveloper = "https://play.google.com/store/apps/dev?";

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ValidPackageName(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return false;
    return id.front() != '.' && id.back() != '.';
}

// The value of `key` in a query text "a=1&b=2"; nothing when absent.
std::string_view QueryValue(std::string_view query, std::string_view key) {
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(pos, end - pos);
        // The '=' must follow the key directly, so "id" does not match "idx=1". The first match
        // wins. The result is a view into the query, and a key with an empty value looks the same
        // as an absent one.
        if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=')
            return pair.substr(key.size() + 1);
        pos = end + 1;
    }
    return {};
}

std::string MapMarket(std::string_view rest, std::string& reason) {
    // rest: what follows "market://"
    auto q = rest.find('?');
    // Without a '?' the position is npos, and substr then yields the whole rest as the path.
    std::string_view path = rest.substr(0, q);
    std::string_view query = q == std::string_view::npos ? std::string_view{} : rest.substr(q + 1);
    if (path == "details" || path == "details/") {
        if (!ValidPackageName(QueryValue(query, "id"))) {
            reason = "store link without a valid application id";
            return {};
        }
        // The whole query is carried over, not just the id: "details?id=a.b&x=1" keeps "&x=1" in
        // the web address.
        return std::string(kStoreDetails) + std::string(query);
    }
    if (path == "search" || path == "search/") {
        if (QueryValue(query, "q").empty()) {
            reason = "store search without a query";
            return {};
        }
        return std::string(kStoreSearch) + std::string(query);
    }
    if (path == "dev" || path == "dev/") {
        if (QueryValue(query, "id").empty()) {
            reason = "store developer link without an id";
            return {};
        }
        return std::string(kStoreDeveloper) + std::string(query);
    }
    reason = "unsupported store link '" + std::string(path) + "'";
    return {};
}

}  // namespace

std::string BrowserAddressFor(std::string_view url, std::string& reason) {
    if (url.empty()) {
        reason = "empty address";
        return {};
    }
    if (url.size() > 8192) {
        reason = "address longer than 8192 characters";
        return {};
    }
    // The unsigned type matters: as negative chars, bytes of UTF-8 text would compare below 0x20
    // and be refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            reason = "address contains a space or a control character";
            return {};
        }
    }
    auto colon = url.find("://");
    // A position of zero means that nothing stands before "://".
    if (colon == std::string_view::npos || colon == 0) {
        reason = "address has no scheme";
        return {};
    }
    std::string scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    if (scheme == "http" || scheme == "https") {
        std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
        if (host.empty()) {
            reason = "web address without a host";
            return {};
        }
        return std::string(url);
    }
    if (scheme == "market") return MapMarket(rest, reason);
    reason = "scheme '" + scheme + "' is not opened (only http, https and market)";
    return {};
}

bool SpawnDetached(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "no program given";
        return false;
    }
    std::vector<char*> args;
    // posix_spawnp wants non-const pointers but does not change the strings. They point into argv,
    // which outlives the call, and the list must end with a null pointer.
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of taking input from this process's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The program is looked up in PATH. Failure comes back as the return value, not through errno,
    // so rc is what strerror gets.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    // xdg-open hands the address to the browser and exits; reap it so it
    // does not linger as a zombie.
    std::thread([pid] {
        // The thread outlives this call, so it holds its own copy of the pid. The wait is repeated
        // when a signal interrupts it.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace rl
