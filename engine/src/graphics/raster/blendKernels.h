// The vector loops of the run and masked-row blends, written once with the compiler's generic
// vectors and built twice: with 16-byte vectors for every machine and, in a unit of its own
// compiled for AVX2, with 32-byte ones. Everything here has internal linkage, so the two builds
// never share a function. Each loop handles every pixel of its row (the last few through a
// padded copy) and answers how many it did.
//
// The arithmetic is that of the plain loops, lane by lane: a field d moving towards s by alpha
// a becomes (d x 256 + (s - d) x a) >> 8, whose value lies in 0..65280, so the low 16 bits of
// the one multiply are exact.
#pragma once

#include "graphics/raster/Fields16.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// The wide build's entry points (blendRowsAvx2.cpp), present when it is compiled in.
int blendRun32Avx2(uint8_t* d, int n, uint32_t color, int a, uint32_t colour);
int blendRun16Avx2(uint8_t* d, int n, uint32_t color, int a, const Fields16& f);
int blendMaskedRow32Avx2(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, uint32_t colour);
int blendMaskedRow16Avx2(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, const Fields16& f);

namespace {

template <int VectorBytes>
struct Lanes {
    typedef uint16_t U16 __attribute__((vector_size(VectorBytes)));
    typedef uint32_t U32 __attribute__((vector_size(VectorBytes)));
    typedef int16_t S16 __attribute__((vector_size(VectorBytes)));
    // One mask byte per 32-bit pixel, and one per 16-bit pixel.
    typedef uint8_t MaskOf32 __attribute__((vector_size(VectorBytes / 4)));
    typedef uint8_t MaskOf16 __attribute__((vector_size(VectorBytes / 2)));
};

template <class V>
inline V loadVector(const uint8_t* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
inline void storeVector(uint8_t* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Mask bytes spread into 16-bit lanes: alphas16 gives one lane per byte (16-bit pixels),
// pairs32 fills both lanes of each 32-bit pixel with its byte. Widening loads where the build
// has them; a generic shuffle elsewhere.
template <int VectorBytes>
struct MaskSpread {
    using U16 = typename Lanes<VectorBytes>::U16;
    using Bytes16 = typename Lanes<VectorBytes>::MaskOf16;
    using Bytes32 = typename Lanes<VectorBytes>::MaskOf32;

    template <int Stride, class Bytes, size_t... J>
    static U16 shuffle(const uint8_t* m, std::index_sequence<J...>)
    {
        const Bytes bytes = loadVector<Bytes>(m), zero{};
        return (U16)__builtin_shufflevector(bytes, zero, (J % 2 == 0 ? int(J / Stride) : int(sizeof(Bytes)))...);
    }

    static U16 alphas16(const uint8_t* m)
    {
#if defined(__AVX2__)
        if constexpr (VectorBytes == 32)
            return (U16)_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m)));
#endif
#if defined(__SSE2__)
        if constexpr (VectorBytes == 16)
            return (U16)_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)), _mm_setzero_si128());
#endif
        return shuffle<2, Bytes16>(m, std::make_index_sequence<VectorBytes>());
    }

    static U16 pairs32(const uint8_t* m)
    {
#if defined(__AVX2__)
        if constexpr (VectorBytes == 32) {
            const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
            return (U16)_mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        }
#endif
#if defined(__SSE2__)
        if constexpr (VectorBytes == 16) {
            uint32_t word;
            std::memcpy(&word, m, 4);
            const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(word)), _mm_setzero_si128());
            return (U16)_mm_unpacklo_epi16(a, a);
        }
#endif
        return shuffle<4, Bytes32>(m, std::make_index_sequence<VectorBytes>());
    }
};

// Whether the n mask bytes from m are all 0, or all 255 (n is 4, 8, 16 or 32).
template <int N>
inline bool allBytes(const uint8_t* m, uint8_t value)
{
    if constexpr (N == 4) {
        uint32_t word;
        std::memcpy(&word, m, 4);
        return word == value * 0x01010101u;
    } else {
        const uint64_t pattern = value * 0x0101010101010101ull;
        for (int k = 0; k < N; k += 8) {
            uint64_t word;
            std::memcpy(&word, m + k, 8);
            if (word != pattern)
                return false;
        }
        return true;
    }
}

template <class U16>
inline U16 mixLanes(U16 d, U16 s, U16 a)
{
    return ((d << 8) + (s - d) * a) >> 8;
}

template <int VectorBytes>
struct BlendKernels {
    using L = Lanes<VectorBytes>;
    using U16 = typename L::U16;
    using U32 = typename L::U32;
    static constexpr int kPixels32 = VectorBytes / 4;
    static constexpr int kPixels16 = VectorBytes / 2;

    // 32-bit pixels whose colour fields are whole bytes, two bytes of a pixel per multiply;
    // pairs holds each pixel's alpha in both 16-bit halves of its lane.
    static U32 mix32(U32 d, U32 s, U16 pairs, uint32_t colour)
    {
        const U16 d16 = (U16)d, s16 = (U16)s;
        const U16 even = mixLanes<U16>(d16 & 0xFF, s16 & 0xFF, pairs);
        const U16 dOdd = d16 >> 8, sOdd = s16 >> 8;
        const U16 odd = ((dOdd << 8) + (sOdd - dOdd) * pairs) & 0xFF00;
        return (U32)(even | odd) & colour;
    }

    // The fields of a 16-bit format as vectors, made once per row.
    struct FieldLanes {
        U16 field[3];
        int shift[3];
        explicit FieldLanes(const Fields16& f)
        {
            for (int c = 0; c < 3; ++c) {
                field[c] = U16{} + f.field[c];
                shift[c] = f.shift[c];
            }
        }
    };

    // One field of at most 7 bits: (s - d) x a fits a signed lane, and its arithmetic shift is
    // the floor.
    static U16 mixField(U16 d, U16 s, U16 a, U16 field, int shift)
    {
        using S16 = typename L::S16;
        const U16 dc = (d >> shift) & field;
        const U16 sc = (s >> shift) & field;
        return (dc + (U16)((S16)((sc - dc) * a) >> 8)) << shift;
    }

    static U16 mix16(U16 d, U16 s, U16 a, const FieldLanes& f)
    {
        return mixField(d, s, a, f.field[0], f.shift[0]) | mixField(d, s, a, f.field[1], f.shift[1]) |
               mixField(d, s, a, f.field[2], f.shift[2]);
    }

    static U32 select32(U32 where, U32 yes, U32 no) { return (where & yes) | (~where & no); }
    static U16 select16(U16 where, U16 yes, U16 no) { return (where & yes) | (~where & no); }

    // Runs vector(d, s, m) over whole vectors of pixels, then once more over the last few
    // pixels copied into padded buffers (mask padding 0), so that no pixel takes a slower path.
    template <int PixelBytes, class Vector>
    static int inVectors(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, Vector vector)
    {
        constexpr int kPixels = VectorBytes / PixelBytes;
        int i = 0;
        for (; i + kPixels <= n; i += kPixels)
            vector(d + PixelBytes * i, s ? s + PixelBytes * i : nullptr, m ? m + i : nullptr);
        const int rest = n - i;
        if (rest > 0) {
            uint8_t dTail[VectorBytes] = {}, sTail[VectorBytes] = {}, mTail[kPixels] = {};
            std::memcpy(dTail, d + PixelBytes * i, size_t(rest) * PixelBytes);
            if (s)
                std::memcpy(sTail, s + PixelBytes * i, size_t(rest) * PixelBytes);
            if (m)
                std::memcpy(mTail, m + i, size_t(rest));
            vector(dTail, s ? sTail : nullptr, m ? mTail : nullptr);
            std::memcpy(d + PixelBytes * i, dTail, size_t(rest) * PixelBytes);
        }
        return n;
    }

    // Towards one colour, d x (256 - a) + s x a takes one multiply per lane with s x a known.
    // Bytes outside the colour get weight and term 0, so they come out 0 without a mask.
    static int run32(uint8_t* d, int n, uint32_t color, int a, uint32_t colour)
    {
        U32 source{}, keepEven{}, keepOdd{};
        source += color;
        keepEven += (colour & 0x00FF00FFu) | (colour & 0x00FF00FFu) << 8; // whole lanes of colour bytes
        keepOdd += (colour & 0xFF00FF00u) | (colour & 0xFF00FF00u) >> 8;
        const U16 s16 = (U16)source;
        U16 inverse{};
        inverse += uint16_t(256 - a);
        const U16 evenWeight = inverse & (U16)keepEven, oddWeight = inverse & (U16)keepOdd;
        const U16 evenTerm = ((s16 & 0xFF) * uint16_t(a)) & (U16)keepEven;
        const U16 oddTerm = ((s16 >> 8) * uint16_t(a)) & (U16)keepOdd;
        auto mix = [&](U16 d16) {
            const U16 even = ((d16 & 0xFF) * evenWeight + evenTerm) >> 8;
            const U16 odd = ((d16 >> 8) * oddWeight + oddTerm) & 0xFF00;
            return (U32)(even | odd);
        };
#if defined(__AVX2__)
        // The last few pixels through masked loads and stores: spans are short, and a copy
        // through a padded buffer would cost as much as the span.
        if constexpr (VectorBytes == 32) {
            int i = 0;
            for (; i + 2 * kPixels32 <= n; i += 2 * kPixels32) {
                const U16 first = loadVector<U16>(d + 4 * i), second = loadVector<U16>(d + 4 * i + VectorBytes);
                storeVector(d + 4 * i, mix(first));
                storeVector(d + 4 * i + VectorBytes, mix(second));
            }
            for (; i + kPixels32 <= n; i += kPixels32)
                storeVector(d + 4 * i, mix(loadVector<U16>(d + 4 * i)));
            if (i < n) {
                const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
                const __m256i wanted = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
                int* p = reinterpret_cast<int*>(d + 4 * i);
                _mm256_maskstore_epi32(p, wanted, (__m256i)mix((U16)_mm256_maskload_epi32(p, wanted)));
            }
            return n;
        }
#endif
        return inVectors<4>(d, nullptr, nullptr, n, [&](uint8_t* p, const uint8_t*, const uint8_t*) {
            storeVector(p, mix(loadVector<U16>(p)));
        });
    }

    static int run16(uint8_t* d, int n, uint32_t color, int a, const Fields16& fields)
    {
        U16 inverse{}, terms[3];
        inverse += uint16_t(256 - a);
        for (int c = 0; c < 3; ++c) {
            terms[c] = U16{};
            terms[c] += uint16_t(((color & 0xFFFFu) >> fields.shift[c] & fields.field[c]) * a);
        }
        const FieldLanes f(fields);
        return inVectors<2>(d, nullptr, nullptr, n, [&](uint8_t* p, const uint8_t*, const uint8_t*) {
            const U16 dv = loadVector<U16>(p);
            U16 out{};
            for (int c = 0; c < 3; ++c)
                out |= ((((dv >> f.shift[c]) & f.field[c]) * inverse + terms[c]) >> 8) << f.shift[c];
            storeVector(p, out);
        });
    }

    static int maskedRow32(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, uint32_t colour)
    {
        const bool whole = opacity >= 255;
        return inVectors<4>(d, s, m, n, [&](uint8_t* p, const uint8_t* q, const uint8_t* mask) {
            if (allBytes<kPixels32>(mask, 0))
                return;
            const U32 sv = loadVector<U32>(q);
            if (whole && allBytes<kPixels32>(mask, 255)) {
                storeVector(p, sv);
                return;
            }
            const U32 dv = loadVector<U32>(p);
            U16 pairs = MaskSpread<VectorBytes>::pairs32(mask);
            if (!whole)
                pairs = (pairs * uint16_t(opacity)) >> 8;
            U32 out = mix32(dv, sv, pairs, colour);
            if (whole)
                out = select32((U32)((U32)pairs == 0x00FF00FFu), sv, out);
            out = select32((U32)((U32)pairs == 0u), dv, out);
            storeVector(p, out);
        });
    }

    static int maskedRow16(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity,
                           const Fields16& fields)
    {
        const FieldLanes f(fields);
        const bool whole = opacity >= 255, filled = fields.filled;
        return inVectors<2>(d, s, m, n, [&](uint8_t* p, const uint8_t* q, const uint8_t* mask) {
            if (allBytes<kPixels16>(mask, 0))
                return;
            const U16 sv = loadVector<U16>(q);
            if (whole && allBytes<kPixels16>(mask, 255)) {
                storeVector(p, sv);
                return;
            }
            const U16 dv = loadVector<U16>(p);
            U16 a = MaskSpread<VectorBytes>::alphas16(mask);
            if (!whole)
                a = (a * uint16_t(opacity)) >> 8;
            U16 out = mix16(dv, sv, a, f);
            if (whole)
                out = select16((U16)(a == 255), sv, out);
            if (!filled)
                out = select16((U16)(a == 0), dv, out);
            storeVector(p, out);
        });
    }
};

} // namespace
