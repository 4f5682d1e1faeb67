// Pixel-exact collision test: each row of the overlap is compared a whole
// vector of pixels at a time, and the test stops after the first row that
// holds a hit. On x86-64 the word-sized depths get an AVX2 copy of their loop,
// picked at run time, and plain SSE2 otherwise.
#include "ppcol.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define PPCOL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PPCOL_CLONES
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

// 32 bytes of pixels, as the compiler's portable vector types.
typedef uint8_t VEC8 __attribute__((vector_size(32)));
typedef uint16_t VEC16 __attribute__((vector_size(32)));
typedef uint32_t VEC32 __attribute__((vector_size(32)));

template <typename PIXEL>
bool row_hit_scalar(const PIXEL *p, const PIXEL *q, int w, PIXEL mask)
{
    for (int i = 0; i < w; i++)
        if (p[i] != mask && q[i] != mask)
            return true;
    return false;
}

// A lane of `clear` stays all ones while either pixel there is the mask
// colour. A row that is not a whole number of vectors wide ends with a vector
// overlapping the one before it: pixels seen twice do not change the answer.
template <typename PIXEL, typename VEC>
__attribute__((always_inline)) inline bool rows_hit(BITMAP *a, BITMAP *b, const OVERLAP &o, PIXEL mask)
{
    const int lanes = sizeof(VEC) / sizeof(PIXEL);
    VEC m;
    for (int k = 0; k < lanes; k++)
        m[k] = mask;
    for (int k = 0; k < o.h; k++) {
        const int y = row_at(k, o.h);
        const PIXEL *p = reinterpret_cast<const PIXEL *>(a->line[o.sy1 + y]) + o.sx1;
        const PIXEL *q = reinterpret_cast<const PIXEL *>(b->line[o.sy2 + y]) + o.sx2;
        if (o.w < lanes) {
            if (row_hit_scalar(p, q, o.w, mask))
                return true;
            continue;
        }
        VEC clear = ~(m ^ m);
        for (int i = 0;; i += lanes) {
            if (i + lanes > o.w)
                i = o.w - lanes;
            VEC vp, vq;
            memcpy(&vp, p + i, sizeof vp);
            memcpy(&vq, q + i, sizeof vq);
            clear &= (VEC)((vp == m) | (vq == m));
            if (i + lanes == o.w)
                break;
        }
        uint64_t words[4];
        memcpy(words, &clear, sizeof words);
        if ((words[0] & words[1] & words[2] & words[3]) != ~(uint64_t)0)
            return true;
    }
    return false;
}

PPCOL_CLONES bool rows_hit8(BITMAP *a, BITMAP *b, const OVERLAP &o, uint8_t mask)
{
    return rows_hit<uint8_t, VEC8>(a, b, o, mask);
}

PPCOL_CLONES bool rows_hit16(BITMAP *a, BITMAP *b, const OVERLAP &o, uint16_t mask)
{
    return rows_hit<uint16_t, VEC16>(a, b, o, mask);
}

PPCOL_CLONES bool rows_hit32(BITMAP *a, BITMAP *b, const OVERLAP &o, uint32_t mask)
{
    return rows_hit<uint32_t, VEC32>(a, b, o, mask);
}

bool row_hit24_scalar(const unsigned char *p, const unsigned char *q, int w, const unsigned char m[3])
{
    for (int i = 0; i < 3 * w; i += 3)
        if ((p[i] != m[0] || p[i + 1] != m[1] || p[i + 2] != m[2]) &&
            (q[i] != m[0] || q[i + 1] != m[1] || q[i + 2] != m[2]))
            return true;
    return false;
}

#if defined(__SSE2__)

// Bit 3i set where all three bytes of pixel i match the mask colour's, from
// the 48 bytes of 16 pixels compared byte by byte.
inline uint64_t masked24(const unsigned char *p, const __m128i pattern[3])
{
    uint64_t e = 0;
    for (int k = 0; k < 3; k++) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        e |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern[k])) << (16 * k);
    }
    return e & (e >> 1) & (e >> 2);
}

// 24-bit pixels are three bytes: 16 of them fill three vectors exactly.
bool rows_hit24(BITMAP *a, BITMAP *b, const OVERLAP &o, uint32_t mask)
{
    const uint64_t first_bits = 0x249249249249ull; // bit 3i for i = 0..15
    const unsigned char m[3] = { (unsigned char)mask, (unsigned char)(mask >> 8), (unsigned char)(mask >> 16) };
    const char c0 = (char)m[0], c1 = (char)m[1], c2 = (char)m[2];
    const __m128i pattern[3] = {
        _mm_setr_epi8(c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0),
        _mm_setr_epi8(c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1),
        _mm_setr_epi8(c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2),
    };
    for (int k = 0; k < o.h; k++) {
        const int y = row_at(k, o.h);
        const unsigned char *p = a->line[o.sy1 + y] + 3 * o.sx1;
        const unsigned char *q = b->line[o.sy2 + y] + 3 * o.sx2;
        if (o.w < 16) {
            if (row_hit24_scalar(p, q, o.w, m))
                return true;
            continue;
        }
        uint64_t clear = first_bits;
        for (int i = 0;; i += 16) {
            if (i + 16 > o.w)
                i = o.w - 16;
            clear &= masked24(p + 3 * i, pattern) | masked24(q + 3 * i, pattern);
            if (i + 16 == o.w)
                break;
        }
        if (clear != first_bits)
            return true;
    }
    return false;
}

#else

bool rows_hit24(BITMAP *a, BITMAP *b, const OVERLAP &o, uint32_t mask)
{
    const unsigned char m[3] = { (unsigned char)mask, (unsigned char)(mask >> 8), (unsigned char)(mask >> 16) };
    for (int y = 0; y < o.h; y++)
        if (row_hit24_scalar(a->line[o.sy1 + y] + 3 * o.sx1, b->line[o.sy2 + y] + 3 * o.sx2, o.w, m))
            return true;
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
    case 8: return rows_hit8(sprite1, sprite2, o, (uint8_t)mask);
    case 15:
    case 16: return rows_hit16(sprite1, sprite2, o, (uint16_t)mask);
    case 24: return rows_hit24(sprite1, sprite2, o, mask);
    case 32: return rows_hit32(sprite1, sprite2, o, mask);
    default: return pixels_hit(sprite1, sprite2, o);
    }
}
