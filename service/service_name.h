// The service's name, and its systemd unit's file name made from it.
#pragma once

#include <array>
#include <cstddef>

namespace service_name_detail {
// The two strings joined at compile time, with one terminating '\0'.
template <std::size_t N, std::size_t M>
constexpr std::array<char, N + M - 1> Join(const char (&first)[N], const char (&second)[M]) {
    std::array<char, N + M - 1> joined{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        joined[i] = first[i];
    for (std::size_t i = 0; i < M; ++i)
        joined[N - 1 + i] = second[i];
    return joined;
}
} // namespace service_name_detail

// The name the service runs and is installed under.
inline constexpr char kServiceName[] = "Tessary";

inline constexpr auto kServiceUnitNameChars = service_name_detail::Join(kServiceName, ".service");
// The unit's file name: the service name and ".service".
inline constexpr const char* kServiceUnitName = kServiceUnitNameChars.data();
