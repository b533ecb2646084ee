// Where SSE2 is used. The choice is made here, at compile time, once for the
// whole program: SSE2 loops are built where the compiler's target guarantees
// SSE2 (__SSE2__, as every x86-64 build does), and each has a plain loop
// beside it that other targets (the 32-bit build) take instead. SSE2 is never
// asked for at run time; only AVX2, which no target here guarantees, is
// (web/simd_text.cpp).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#define TANDREL_SSE2 1
#else
#define TANDREL_SSE2 0
#endif
