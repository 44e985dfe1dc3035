#pragma once
// Opening an address in the browser or the store.
//
// Only web addresses (http, https) and the store's market:// links are
// opened; a market link becomes the store's web page, since a desktop has no
// store app. Anything else is refused: an address comes from remote
// configuration too, and must never reach a program as anything but one
// plain argument.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// The address to hand to the browser, or empty with `reason` filled when the
// address is refused.
std::string BrowserAddressFor(std::string_view url, std::string& reason);

// Starts a program with an argument vector (no shell); false with `error`
// filled when it could not be started.
using Spawner = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;

// posix_spawnp with stdin from /dev/null; the child is reaped in the
// background.
bool SpawnDetached(const std::vector<std::string>& argv, std::string& error);

}  // namespace rl
