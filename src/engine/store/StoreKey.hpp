// A typed handle on one saved key: the store's typed Get/Set take it, so a key declared as an
// int cannot be read or written as a float. The store knows no key names; the game declares
// its keys, with their ranges, in one catalogue (game/state/ProgressKeys.hpp).
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace bp {

template <class T>
struct StoreKey {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>,
                "saved keys hold 32-bit ints or floats");
  std::string_view name;
};

}  // namespace bp
