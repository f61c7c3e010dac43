#pragma once

// A hot loop built twice where the processor may have AVX2 (chosen once at load time): the
// same floating-point operations in the same order, with no fused multiply-add, so the same
// results in fewer instructions.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PELKO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
// A helper of such a loop, built into each of its versions.
#define PELKO_INTO_CLONES __attribute__((always_inline)) inline
#else
#define PELKO_VECTOR_CLONES
#define PELKO_INTO_CLONES inline
#endif
