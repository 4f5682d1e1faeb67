// Pixel-exact collision test: each row of the overlap is read whole before it
// is judged, and the test stops after the first row that holds a hit. The
// 8-, 16- and 32-bit row loops are plain loops the compiler turns into vector
// code; 24-bit pixels, three bytes each, are widened to 32-bit lanes by an
// AVX2 form on x86-64 where the processor has it, else read by a plain loop.
#include "ppcol.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PPCOL_X86 1
#endif

namespace {

// The overlap of the two rectangles, in each sprite's own coordinates.
struct OVERLAP {
    int sx1, sy1; // first overlapping pixel in sprite 1
    int sx2, sy2; // the same position in sprite 2
    int w, h;
};

// The k-th row to look at of an overlap h rows high: the middle one first, then
// outwards. The game's sprites are round things centred in their bitmaps, so
// a touch is likeliest in the middle rows; a miss reads every row either way.
inline int row_at(int k, int h)
{
    return k & 1 ? h / 2 - (k + 1) / 2 : h / 2 + k / 2;
}

// Whether some pixel of the overlap is solid in both sprites. The loop over a
// row has no early exit, so that it becomes vector code.
template <typename PIXEL>
bool rows_hit(BITMAP *a, BITMAP *b, const OVERLAP &o, PIXEL mask)
{
    for (int k = 0; k < o.h; k++) {
        const int y = row_at(k, o.h);
        const PIXEL *p = reinterpret_cast<const PIXEL *>(a->line[o.sy1 + y]) + o.sx1;
        const PIXEL *q = reinterpret_cast<const PIXEL *>(b->line[o.sy2 + y]) + o.sx2;
        PIXEL hit = 0;
        for (int i = 0; i < o.w; i++)
            hit |= (p[i] != mask) & (q[i] != mask);
        if (hit)
            return true;
    }
    return false;
}

bool row_hit24_scalar(const unsigned char *p, const unsigned char *q, int w, const unsigned char m[3])
{
    for (int i = 0; i < 3 * w; i += 3)
        if ((p[i] != m[0] || p[i + 1] != m[1] || p[i + 2] != m[2]) &&
            (q[i] != m[0] || q[i + 1] != m[1] || q[i + 2] != m[2]))
            return true;
    return false;
}

// 24-bit rows pixel by pixel, where AVX2 is missing.
bool rows_hit24(BITMAP *a, BITMAP *b, const OVERLAP &o, uint32_t mask)
{
    const unsigned char m[3] = { (unsigned char)mask, (unsigned char)(mask >> 8), (unsigned char)(mask >> 16) };
    for (int y = 0; y < o.h; y++)
        if (row_hit24_scalar(a->line[o.sy1 + y] + 3 * o.sx1, b->line[o.sy2 + y] + 3 * o.sx2, o.w, m))
            return true;
    return false;
}

#if defined(PPCOL_X86)

// Eight 24-bit pixels widened to 32-bit lanes (top byte zero): the first four
// from the 16 bytes at `s`, the next four from the 16 bytes at `s` + 8, so
// nothing past the eight pixels' 24 bytes is read.
__attribute__((target("avx2"))) inline __m256i widen24(const unsigned char *s, __m256i shuffle)
{
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 8));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), shuffle);
}

__attribute__((target("avx2"))) inline __m256i clear24(const unsigned char *p, const unsigned char *q,
                                                       __m256i shuffle, __m256i m)
{
    return _mm256_or_si256(_mm256_cmpeq_epi32(widen24(p, shuffle), m), _mm256_cmpeq_epi32(widen24(q, shuffle), m));
}

// The same with AVX2: eight pixels a step as 32-bit lanes.
__attribute__((target("avx2"))) bool rows_hit24_avx2(BITMAP *a, BITMAP *b, const OVERLAP &o, uint32_t mask)
{
    const unsigned char m3[3] = { (unsigned char)mask, (unsigned char)(mask >> 8), (unsigned char)(mask >> 16) };
    const __m256i shuffle = _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128,
                                             4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
    const __m256i m = _mm256_set1_epi32((int)(mask & 0xFFFFFF));
    for (int k = 0; k < o.h; k++) {
        const int y = row_at(k, o.h);
        const unsigned char *p = a->line[o.sy1 + y] + 3 * o.sx1;
        const unsigned char *q = b->line[o.sy2 + y] + 3 * o.sx2;
        if (o.w < 8) {
            if (row_hit24_scalar(p, q, o.w, m3))
                return true;
            continue;
        }
        __m256i clear = _mm256_set1_epi32(-1);
        int i = 0;
        for (; i + 8 <= o.w; i += 8)
            clear = _mm256_and_si256(clear, clear24(p + 3 * i, q + 3 * i, shuffle, m));
        if (i < o.w)
            clear = _mm256_and_si256(clear, clear24(p + 3 * (o.w - 8), q + 3 * (o.w - 8), shuffle, m));
        if (_mm256_movemask_epi8(clear) != -1)
            return true;
    }
    return false;
}

#endif

// Any other pair (depths that differ, bitmaps not in memory): each pixel read
// through the library in its own bitmap's format.
bool pixels_hit(BITMAP *a, BITMAP *b, const OVERLAP &o)
{
    const int ma = bitmap_mask_color(a), mb = bitmap_mask_color(b);
    for (int y = 0; y < o.h; y++)
        for (int x = 0; x < o.w; x++)
            if (getpixel(a, o.sx1 + x, o.sy1 + y) != ma && getpixel(b, o.sx2 + x, o.sy2 + y) != mb)
                return true;
    return false;
}

} // namespace

int check_pp_collision_normal(BITMAP *sprite1, BITMAP *sprite2, int x1, int y1, int x2, int y2)
{
    if (!sprite1 || !sprite2)
        return 0;
    // Wide arithmetic: corners near the ends of the int range must not wrap.
    long long left = x1 > x2 ? x1 : x2;
    long long top = y1 > y2 ? y1 : y2;
    long long right = (long long)x1 + sprite1->w < (long long)x2 + sprite2->w ? (long long)x1 + sprite1->w
                                                                               : (long long)x2 + sprite2->w;
    long long bottom = (long long)y1 + sprite1->h < (long long)y2 + sprite2->h ? (long long)y1 + sprite1->h
                                                                                : (long long)y2 + sprite2->h;
    if (left >= right || top >= bottom)
        return 0;
    OVERLAP o;
    o.sx1 = (int)(left - x1);
    o.sy1 = (int)(top - y1);
    o.sx2 = (int)(left - x2);
    o.sy2 = (int)(top - y2);
    o.w = (int)(right - left);
    o.h = (int)(bottom - top);

    const int depth = bitmap_color_depth(sprite1);
    if (depth != bitmap_color_depth(sprite2) || !is_memory_bitmap(sprite1) || !is_memory_bitmap(sprite2))
        return pixels_hit(sprite1, sprite2, o);
    const uint32_t mask = (uint32_t)bitmap_mask_color(sprite1);
    switch (depth) {
    case 8: return rows_hit<uint8_t>(sprite1, sprite2, o, (uint8_t)mask);
    case 15:
    case 16: return rows_hit<uint16_t>(sprite1, sprite2, o, (uint16_t)mask);
#if defined(PPCOL_X86)
    case 24: {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2 ? rows_hit24_avx2(sprite1, sprite2, o, mask) : rows_hit24(sprite1, sprite2, o, mask);
    }
#else
    case 24: return rows_hit24(sprite1, sprite2, o, mask);
#endif
    case 32: return rows_hit<uint32_t>(sprite1, sprite2, o, mask);
    default: return pixels_hit(sprite1, sprite2, o);
    }
}
