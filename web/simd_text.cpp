/*
 * Measures NUL-terminated text and compares byte ranges with loops of one of three widths.
 * CpuSupport runs CPUID and XGETBV once and keeps the result in a function-local static.
 * ActivePath and ActiveBytesEqual keep their choice the same way, so after the first call choosing
 * a path costs only a load. SSE2 routines are compiled only when TANDREL_SSE2 is set. AVX2
 * routines are always compiled but are taken by ActivePath only when detection reports AVX2.
 */
#include "web/simd_text.h"

#include <immintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

#include "web/sse2.h"

#if defined(__GNUC__)
// With GCC or Clang this lets single functions use AVX2 intrinsics without raising the target of
// the whole build; elsewhere the attribute expands to nothing.
#define TANDREL_TARGET(x) __attribute__((target(x)))
#else
#define TANDREL_TARGET(x)
#endif

namespace tandrel::simd {

namespace {

std::size_t TextLengthFour(const char* text) noexcept {
  const char* p = text;
  // Steps one byte at a time until p is 4-aligned, so each word read below stays inside one page.
  while (reinterpret_cast<std::uintptr_t>(p) & 3u) {
    if (*p == 0) return static_cast<std::size_t>(p - text);
    ++p;
  }
  for (;;) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    // The result is nonzero exactly when some byte of the word is zero. Example: 0x41004242 minus
    // 0x01010101 gives 0x3FFF4141; AND with ~word gives 0x3EFF0101; AND with 0x80808080 gives
    // 0x00800000.
    if ((word - 0x01010101u) & ~word & 0x80808080u) break;
    p += 4;
  }
  while (*p) ++p;
  return static_cast<std::size_t>(p - text);
}

#if TANDREL_SSE2
std::size_t TextLengthSse2(const char* text) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  // Rounds down to a 16-byte boundary. The aligned load may read bytes before text, but it never
  // crosses a page.
  const char* p = reinterpret_cast<const char*>(address & ~std::uintptr_t{15});
  const __m128i zero = _mm_setzero_si128();
  unsigned mask = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p)), zero)));
  // Drops the bits of bytes before text, so bit 0 stands for text[0]. For an address ending in
  // 0x13 the low 3 bits go.
  mask >>= (address & 15u);
  if (mask) return static_cast<std::size_t>(std::countr_zero(mask));
  for (;;) {
    p += 16;
    mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p)), zero)));
    // The distance of the block from text plus the bit index gives the length.
    if (mask) return static_cast<std::size_t>(p - text) + static_cast<std::size_t>(std::countr_zero(mask));
  }
}
#endif

TANDREL_TARGET("avx2") std::size_t TextLengthAvx2(const char* text) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const char* p = reinterpret_cast<const char*>(address & ~std::uintptr_t{31});
  const __m256i zero = _mm256_setzero_si256();
  unsigned mask = static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)), zero)));
  // Same as the SSE2 version with 32-byte blocks; the shift is at most 31, within the 32-bit mask.
  mask >>= (address & 31u);
  if (mask) return static_cast<std::size_t>(std::countr_zero(mask));
  for (;;) {
    p += 32;
    mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)), zero)));
    if (mask) return static_cast<std::size_t>(p - text) + static_cast<std::size_t>(std::countr_zero(mask));
  }
}

// Only equality is needed, so comparing whole words works whatever the byte order.
bool BytesEqualFour(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) noexcept {
  for (; n >= 4; a += 4, b += 4, n -= 4) {
    std::uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    if (x != y) return false;
  }
  for (; n > 0; ++a, ++b, --n) {
    if (*a != *b) return false;
  }
  return true;
}

#if TANDREL_SSE2
bool Equal16(const std::uint8_t* a, const std::uint8_t* b) noexcept {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF;
}

bool BytesEqualSse2(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) noexcept {
  // Below 16 bytes a single vector load would read past the end of either range.
  if (n < 16) return BytesEqualFour(a, b, n);
  for (std::size_t i = 0; i + 16 <= n; i += 16) {
    if (!Equal16(a + i, b + i)) return false;
  }
  // The last block overlaps the one before rather than reading past the end.
  return Equal16(a + n - 16, b + n - 16);
}
#endif

TANDREL_TARGET("avx2") bool Equal32(const std::uint8_t* a, const std::uint8_t* b) noexcept {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y))) == 0xFFFFFFFFu;
}

TANDREL_TARGET("avx2") bool BytesEqualAvx2(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) noexcept {
#if TANDREL_SSE2
  // Ranges under 32 bytes use the next narrower path.
  if (n < 32) return BytesEqualSse2(a, b, n);
#else
  if (n < 32) return BytesEqualFour(a, b, n);
#endif
  for (std::size_t i = 0; i + 32 <= n; i += 32) {
    if (!Equal32(a + i, b + i)) return false;
  }
  // Overlapping tail, as in the SSE2 version: for n = 40 the blocks start at 0 and at 8.
  return Equal32(a + n - 32, b + n - 32);
}

// regs receives EAX, EBX, ECX, EDX in that order; with GCC a leaf the CPU lacks yields all zeros.
void Cpuid(int leaf, int sub, unsigned regs[4]) noexcept {
#if defined(_MSC_VER)
  int r[4];
  __cpuidex(r, leaf, sub);
  for (int i = 0; i < 4; ++i) regs[i] = static_cast<unsigned>(r[i]);
#else
  if (!__get_cpuid_count(static_cast<unsigned>(leaf), static_cast<unsigned>(sub), &regs[0], &regs[1], &regs[2], &regs[3])) {
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
  }
#endif
}

std::uint64_t EnabledStateMask() noexcept {
#if defined(_MSC_VER)
  return _xgetbv(0);
#else
  unsigned lo, hi;
  // With ECX = 0, XGETBV returns XCR0, the mask of register states the OS saves.
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<std::uint64_t>(hi) << 32) | lo;
#endif
}

struct Support {
  bool avx2 = false;
};

Support DetectSupport() noexcept {
  Support s;
  unsigned r[4];
  Cpuid(0, 0, r);
  const unsigned maxLeaf = r[0];
  if (maxLeaf < 1) return s;
  Cpuid(1, 0, r);
  // CPUID leaf 1, ECX bit 27 is OSXSAVE and bit 28 is AVX.
  const bool osxsave = (r[2] & (1u << 27)) != 0;
  const bool avx = (r[2] & (1u << 28)) != 0;
  // AVX registers are usable only when the OS saves the XMM and YMM state.
  if (!osxsave || !avx || maxLeaf < 7) return s;
  if ((EnabledStateMask() & 6u) != 6u) return s;
  Cpuid(7, 0, r);
  // CPUID leaf 7, EBX bit 5 is AVX2.
  s.avx2 = (r[1] & (1u << 5)) != 0;
  return s;
}

const Support& CpuSupport() noexcept {
  // A function-local static is initialised once, even when threads race on the first call.
  static const Support support = DetectSupport();
  return support;
}

}  // namespace

bool PathSupported(Path path) noexcept {
  switch (path) {
    case Path::kAvx2: return CpuSupport().avx2;
    case Path::kSse2: return TANDREL_SSE2 != 0;  // never asked at run time (web/sse2.h)
    case Path::kFourBytes: return true;
  }
  return false;
}

Path ActivePath() noexcept {
  // Prefers the widest path: AVX2, then SSE2, then four bytes.
  static const Path path = PathSupported(Path::kAvx2)   ? Path::kAvx2
                           : PathSupported(Path::kSse2) ? Path::kSse2
                                                        : Path::kFourBytes;
  return path;
}

std::size_t TextLengthWith(Path path, const char* text) noexcept {
  switch (path) {
    case Path::kAvx2: return TextLengthAvx2(text);
#if TANDREL_SSE2
    case Path::kSse2: return TextLengthSse2(text);
#else
    // Without SSE2 in the build, kSse2 falls through to the four-byte loop.
    case Path::kSse2:  // not built (web/sse2.h)
#endif
    case Path::kFourBytes: break;
  }
  return TextLengthFour(text);
}

bool BytesEqualWith(Path path, const void* a, const void* b, std::size_t n) noexcept {
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  switch (path) {
    case Path::kAvx2: return BytesEqualAvx2(x, y, n);
#if TANDREL_SSE2
    case Path::kSse2: return BytesEqualSse2(x, y, n);
#else
    case Path::kSse2:  // not built (web/sse2.h)
#endif
    case Path::kFourBytes: break;
  }
  return BytesEqualFour(x, y, n);
}

std::size_t TextLength(const char* text) noexcept { return TextLengthWith(ActivePath(), text); }

BytesEqualFn ActiveBytesEqual() noexcept {
  // The pointer is chosen once; hot loops can hold it and call it directly.
  static const BytesEqualFn fn = [] {
    switch (ActivePath()) {
      case Path::kAvx2: return &BytesEqualAvx2;
#if TANDREL_SSE2
      case Path::kSse2: return &BytesEqualSse2;
#else
      case Path::kSse2:  // not built (web/sse2.h)
#endif
      case Path::kFourBytes: break;
    }
    return &BytesEqualFour;
  }();
  return fn;
}

bool BytesEqual(const void* a, const void* b, std::size_t n) noexcept {
  return ActiveBytesEqual()(static_cast<const std::uint8_t*>(a), static_cast<const std::uint8_t*>(b), n);
}

}  // namespace tandrel::simd
