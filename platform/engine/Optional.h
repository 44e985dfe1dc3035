#pragma once
// Printing optional values: an empty optional prints as empty text.
#include <optional>
#include <string>

#include <fmt/format.h>

namespace rl {

template <class T>
std::string OptionalText(const std::optional<T>& v) {
    if (!v) return {};
    if constexpr (requires { ToString(*v); }) return std::string(ToString(*v));
    else return fmt::format("{}", *v);
}

}  // namespace rl
