// Text length and byte equality at three widths: four bytes at a time, SSE2
// and AVX2, each callable for checks, and the widest supported chosen once
// for everyday use. SSE2 is there when the build's target has it (web/sse2.h);
// AVX2 when the processor and the OS support it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel::simd {

enum class Path { kFourBytes, kSse2, kAvx2 };

// The widest supported path, fixed at the first call.
[[nodiscard]] Path ActivePath() noexcept;
[[nodiscard]] bool PathSupported(Path path) noexcept;

// The routines on a given path, so every path can be checked on one machine.
// Aligned loads never cross a page, so a text that ends just before an
// unreadable page is safe.
[[nodiscard]] std::size_t TextLengthWith(Path path, const char* text) noexcept;
[[nodiscard]] bool BytesEqualWith(Path path, const void* a, const void* b, std::size_t n) noexcept;

// On the active path.
[[nodiscard]] std::size_t TextLength(const char* text) noexcept;
[[nodiscard]] bool BytesEqual(const void* a, const void* b, std::size_t n) noexcept;

// The byte comparison of the active path, looked up once: for hot loops,
// which call it without the lookup.
using BytesEqualFn = bool (*)(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) noexcept;
[[nodiscard]] BytesEqualFn ActiveBytesEqual() noexcept;

}  // namespace tandrel::simd
