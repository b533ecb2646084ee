// Bit operators for an enum class whose values combine: a type opts in by
// declaring `constexpr bool IsFlagEnum(E) { return true; }` next to it.
#pragma once

#include <concepts>
#include <type_traits>

namespace tandrel {

template <class E>
concept FlagEnum = std::is_enum_v<E> && requires(E e) {
  { IsFlagEnum(e) } -> std::same_as<bool>;
};

template <FlagEnum E>
[[nodiscard]] constexpr E operator|(E a, E b) noexcept {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}

template <FlagEnum E>
[[nodiscard]] constexpr E operator&(E a, E b) noexcept {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}

template <FlagEnum E>
[[nodiscard]] constexpr E operator~(E a) noexcept {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(~static_cast<U>(a));
}

template <FlagEnum E>
constexpr E& operator|=(E& a, E b) noexcept {
  return a = a | b;
}

template <FlagEnum E>
constexpr E& operator&=(E& a, E b) noexcept {
  return a = a & b;
}

// True when every bit of `flags` is set in `value`.
template <FlagEnum E>
[[nodiscard]] constexpr bool HasFlags(E value, E flags) noexcept {
  return (value & flags) == flags;
}

// True when any bit of `flags` is set in `value`.
template <FlagEnum E>
[[nodiscard]] constexpr bool HasAnyFlag(E value, E flags) noexcept {
  using U = std::underlying_type_t<E>;
  return static_cast<U>(value & flags) != 0;
}

// The raw bits, for the places that store or report them as a number.
template <FlagEnum E>
[[nodiscard]] constexpr auto FlagBits(E value) noexcept {
  return static_cast<std::underlying_type_t<E>>(value);
}

}  // namespace tandrel
