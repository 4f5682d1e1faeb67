// Pictures of "lander.dat": the red planet's landscape, the lander, its flames
// and wreck, the pilot's two portraits and the title logo.
#include "art.h"
#include "font.h"
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints the thirteen objects of the landing game and hands them to a DatWriter, whose insertion
// order gives each its index. build_lander calls one painter per picture, adds the bitmap and
// destroys it, so the painters return bitmaps that their caller owns. Backdrop and portraits are
// opaque and go through opaque_color; ship, wreck, flames and logo sit on a mask-coloured canvas
// and go through put. Both routes keep (128, 0, 0) free for the ground, which is written directly
// with makecol24. Random values and noise come from fixed seeds, so changing a seed or the order
// of draws changes the picture.
constexpr int W = 320, H = 240;
constexpr int PAD_X0 = 126, PAD_X1 = 194, PAD_Y = 226;  // the flat landing pad, below the title menu

// Height of the ground's top edge at column x.
int ground_top(int x)
{
    // Both end columns belong to the pad, so the flat stretch is 69 pixels wide.
    if (x >= PAD_X0 && x <= PAD_X1)
        return PAD_Y;
    const float fx = float(x);
    // Two sine waves and noise of up to 8 pixels either way give roughly 190 to 238, which the
    // clamp at the end narrows to 196..236.
    float h = 214 + 11 * std::sin(fx * 0.031f + 0.7f) + 5 * std::sin(fx * 0.083f + 2.1f) +
              (fbm(fx * 0.05f, 3.0f, 77, 3) - 0.5f) * 16;
    // Slopes that lead down to the pad.
    const float d = float(x < PAD_X0 ? PAD_X0 - x : x - PAD_X1);
    // Within 30 columns of the pad the height is blended towards PAD_Y by the square of the
    // distance, so the ground meets the pad without a step. With h = 206 and d = 15, t * t is 0.25
    // and the result is 226 - 20 * 0.25 = 221.
    if (d < 30) {
        const float t = d / 30;
        h = PAD_Y + (h - PAD_Y) * t * t;
    }
    return std::clamp(int(std::lround(h)), 196, 236);
}

// The sky repeats every 100 pixels both ways, so its corner at (220, 0) tiles.
Rgb sky(int x, int y)
{
    // The scale and the period must match for the tiling: 25 pixels per cell times 4 cells is 100,
    // and so is 50 times 2 below. Changing one without the other leaves a seam.
    const float n = fbm(float(x) / 25, float(y) / 25, 5, 3, 4);
    const float m = fbm(float(x) / 50 + 3, float(y) / 50, 9, 2, 2);
    Rgb c = {6 + 22 * n * m, 4 + 8 * n, 18 + 34 * n};
    return c;
}

// Places 26 stars in a 100 by 100 tile and repeats that tile over the picture, leaving out what
// falls on row limit_y or lower. Position, brightness and size are drawn before the tile loops, so
// all copies of a star are alike and the limit doesn't shift the random sequence.
void paint_stars(BITMAP *bmp, int limit_y)
{
    Rng rng(1234);
    for (int i = 0; i < 26; i++) {
        const int sx = int(rng.next() % 100), sy = int(rng.next() % 100);
        const float b = rng.range(0.35f, 1.0f);
        const bool big = rng.uniform() < 0.18f;
        for (int ty = 0; ty < H; ty += 100)
            for (int tx = 0; tx < W; tx += 100) {
                const int x = tx + sx, y = ty + sy;
                if (y >= limit_y)
                    continue;
                const Rgb c = {200 * b + 55, 200 * b + 40, 255 * b};
                putpixel(bmp, x, y, opaque_color(c));
                if (big) {
                    const Rgb d = scale(c, 0.45f);
                    for (int k = 0; k < 4; k++) {
                        // Gives the four neighbours in turn: right, left, below, above. The column
                        // wraps round the picture, so an arm left of column 0 lands on 319, while
                        // rows outside the sky are dropped.
                        const int dx = (k == 0) - (k == 1), dy = (k == 2) - (k == 3);
                        const int px = (x + dx + W) % W, py = y + dy;
                        if (py >= 0 && py < limit_y)
                            putpixel(bmp, px, py, opaque_color(d));
                    }
                }
            }
    }
}

// Paints from back to front, each layer over the last: sky, stars, moon, mountains, ground, lamps.
// The moon covers rows 30 to 74 left of column 67 and the far ridge starts no higher than row 142,
// so the tiled corner keeps only sky and stars.
BITMAP *background()
{
    BITMAP *bmp = create_bitmap_ex(24, W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            Rgb c = sky(x, y);
            // A warm haze over the horizon, below the tiled corner.
            if (y > 100) {
                // Growing with the square keeps the haze faint at first: row 160 gets 17.5 more
                // red, row 220 gets 70.
                const float t = float(y - 100) / 120;
                c = add(c, {70 * t * t, 18 * t * t, 20 * t * t});
            }
            putpixel(bmp, x, y, opaque_color(c));
        }
    paint_stars(bmp, 150);
    // A distant moon, lit from the right.
    const float mx = 44, my = 52, mr = 22;  // left of the title logo at x 87
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const float dx = (float(x) - mx) / mr, dy = (float(y) - my) / mr;
            const float d2 = dx * dx + dy * dy;
            if (d2 > 1)
                continue;
            // Treats the disc as a half sphere: dz is the surface normal's part towards the
            // viewer, and lit is the normal's dot product with the light's direction, cut off at
            // zero on the dark side.
            const float dz = std::sqrt(1 - d2);
            const float lit = std::max(0.0f, 0.75f * dx - 0.25f * dy + 0.6f * dz);
            const float crater = fbm(float(x) / 6, float(y) / 6, 31, 3);
            // The 0.1 keeps the unlit side just visible, at about (23, 21, 31).
            const float k = 0.1f + 0.9f * lit * (0.75f + 0.5f * crater);
            putpixel(bmp, x, y, opaque_color({170 * k + 6, 150 * k + 6, 190 * k + 12}));
        }
    // Two ranges of far mountains, lit along their ridges from the upper left
    // and fading into the haze at their feet.
    for (int x = 0; x < W; x++) {
        const float fx = float(x);
        const int far_top = int(150 + 20 * fbm(fx / 40, 1, 41, 4) - 8 * std::sin(fx / 23));
        const int near_top = int(172 + 24 * fbm(fx / 30, 2, 43, 4));
        // The ridge height of the column to the left, from the same formula. Any change to far_top
        // or near_top must be repeated in its partner, or the highlights no longer follow the
        // slopes.
        const int far_prev = int(150 + 20 * fbm((fx - 1) / 40, 1, 41, 4) - 8 * std::sin((fx - 1) / 23));
        const int near_prev = int(172 + 24 * fbm((fx - 1) / 30, 2, 43, 4));
        for (int y = far_top; y < H; y++) {
            const float t = float(y - far_top) / 60;
            Rgb c = {44 + 22 * t, 30 + 4 * t, 70 - 6 * t};
            // Rows count downwards, so a top no greater than the previous one means the ridge
            // rises or stays level from left to right and faces the light. Only its first two rows
            // are brightened.
            if (y - far_top < 2 && far_top <= far_prev)
                c = add(c, {24, 22, 34});  // slopes facing the light
            putpixel(bmp, x, y, opaque_color(c));
        }
        for (int y = near_top; y < H; y++) {
            const float t = float(y - near_top) / 40;
            // The noise changes every 3 columns but only every 14 rows, which draws it out into
            // upright streaks.
            const float streak = (fbm(fx / 3, float(y) / 14, 47, 2) - 0.5f) * 22;
            Rgb c = {62 + streak - 8 * t, 32 + streak / 3 - 6 * t, 50 - 8 * t};
            if (y - near_top < 2 && near_top <= near_prev)
                c = add(c, {34, 26, 22});
            putpixel(bmp, x, y, opaque_color(c));
        }
    }
    // The ground: exactly (128, 0, 0) for the landing test, with darker rocks
    // only deep below the surface, where a ship never reaches.
    const int ground = makecol24(128, 0, 0);
    for (int x = 0; x < W; x++) {
        const int top = ground_top(x);
        for (int y = top; y < H; y++) {
            int c = ground;
            // The top 13 rows stay pure ground colour. Below them high noise gives dark rock and
            // low noise a lighter red; where the ground starts at row 236 there is no room for
            // either.
            if (y - top > 12) {
                const float n = fbm(float(x) / 7, float(y) / 5, 53, 3);
                if (n > 0.62f)
                    c = opaque_color({96 + 40 * (n - 0.62f), 10, 8});
                else if (n < 0.3f)
                    c = opaque_color({150, 30, 14});
            }
            putpixel(bmp, x, y, c);
        }
    }
    // Landing lights on posts at both ends of the pad, standing above the
    // surface so they never count as ground.
    for (int side = 0; side < 2; side++) {
        // The posts stand at columns 127 and 192, inside the pad's ends, so their feet on row 225
        // rest right on the surface at 226.
        const int x = side ? PAD_X1 - 2 : PAD_X0 + 1;
        for (int y = PAD_Y - 6; y < PAD_Y; y++)
            putpixel(bmp, x, y, opaque_color({150, 150, 160}));
        const Rgb lamp = side ? Rgb{60, 255, 80} : Rgb{255, 220, 60};
        putpixel(bmp, x, PAD_Y - 7, opaque_color(lamp));
        putpixel(bmp, x - 1, PAD_Y - 7, opaque_color(scale(lamp, 0.5f)));
        putpixel(bmp, x + 1, PAD_Y - 7, opaque_color(scale(lamp, 0.5f)));
        putpixel(bmp, x, PAD_Y - 8, opaque_color(scale(lamp, 0.5f)));
    }
    return bmp;
}

// Keys are case sensitive: 'C' and 'c' are two shades of the same blue. A character of a picture
// that has no entry here stays transparent, so a new key needs a new entry.
const std::vector<std::pair<char, Rgb>> ShipColours = {
    {'W', {250, 250, 255}}, {'L', {200, 205, 215}}, {'G', {140, 145, 160}}, {'D', {80, 84, 100}},
    {'C', {120, 230, 255}}, {'c', {40, 120, 170}},  {'Y', {250, 205, 70}},  {'y', {180, 120, 30}},
    {'N', {60, 60, 70}},    {'R', {255, 60, 40}},   {'O', {255, 150, 30}},  {'K', {40, 36, 40}},
};

// Returns a new 11 by 14 sprite. It serves both as an object of its own and as the small lander in
// the logo, so a change of size also moves the one in the logo off centre.
BITMAP *ship()
{
    return pixel_art({"....LLG....",
                      "...LWWLG...",
                      "..LWCCcGD..",
                      "..LCCcccD..",
                      "..GcccccD..",
                      ".DGGGGGGGD.",
                      "NLYYYYYYYGN",
                      "NGYyYYYyyDN",
                      ".DDyyyyyDD.",
                      "..D.GLG.D..",
                      ".D..NGN..D.",
                      ".D..NNN..D.",
                      "D..NNNNN..D",
                      "DD.NKKKN.DD"},
                     ShipColours);
}

// Shares the ship's colour table, which is why fire colours are in there too; the canvas is wider
// than the ship's, 15 by 14.
BITMAP *wreck()
{
    return pixel_art({"......O........",
                      ".....ORO.......",
                      "....ORYRO..K...",
                      "...KOYWYOK.....",
                      "..K.ORYRO..G...",
                      ".....GDO.......",
                      "...DLGYDK.N....",
                      "..GLYyyDDGN....",
                      ".DGyYyDKyD.....",
                      "NDyyDKDyyGD..D.",
                      "..DNKNNDyD.GD..",
                      ".D..NK.D..D....",
                      "DD..KD....D.DD.",
                      "KDD..D.DD..DDK."},
                     ShipColours);
}

const std::vector<std::pair<char, Rgb>> FlameColours = {
    {'W', {255, 255, 230}}, {'Y', {255, 230, 90}}, {'O', {255, 150, 30}}, {'R', {220, 60, 10}}, {'r', {150, 30, 20}},
};

}  // namespace

// Portrait of the pilot, calm (panic false) or in panic, 73×100: a face in
// an open space helmet, lit from the upper left, against the cockpit wall.
static BITMAP *portrait(bool panic)
{
    // Paints the whole area first, pixel by pixel, then sets the features on top with dot. Later
    // features overwrite earlier ones, so their order matters.
    constexpr int PW = 73, PH = 100;
    BITMAP *bmp = create_bitmap_ex(24, PW, PH);
    Rng rng(panic ? 99 : 98);
    // Drops points outside the picture, so features may be placed near the edge without checks of
    // their own.
    auto dot = [&](int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < PW && y < PH)
            putpixel(bmp, x, y, opaque_color(c));
    };
    // Squared distance from the centre measured in radii: below 1 is inside, 1 is the rim. For the
    // helmet, a point 15.5 pixels right of the centre gives (15.5 / 31)² = 0.25.
    auto ellipse = [](float x, float y, float cx, float cy, float rx, float ry) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy;
    };
    const Rgb skin = panic ? Rgb{236, 178, 150} : Rgb{222, 166, 124};
    for (int y = 0; y < PH; y++)
        for (int x = 0; x < PW; x++) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // The cockpit wall: riveted panels, calm blue or flashing alarm red.
            Rgb c;
            if (panic) {
                // The alarm light is strongest at (8, 6) and gone 70 pixels away; halfway, red is
                // 60 + 85 = 145.
                const float glow = std::max(0.0f, 1 - std::hypot(fx - 8, fy - 6) / 70);
                c = {60 + 170 * glow, 12 + 20 * glow, 18 + 10 * glow};
            } else {
                c = {22 + fy / 8, 34 + fy / 5, 58 + fy / 4};
            }
            // A dark line with a light one beside it makes a seam look sunken. The first test wins
            // where the two kinds cross.
            if (x % 24 == 0 || y % 20 == 0)
                c = scale(c, 0.7f);
            else if (x % 24 == 1 || y % 20 == 1)
                c = scale(c, 1.25f);
            // Suit: shoulders, a collar ring and the red stripe.
            const float sh = ellipse(fx, fy, 36.5f, 114, 42, 36);
            // The ellipse's centre lies below the picture, at row 114, so only its upper cap from
            // about row 78 down shows as shoulders.
            if (sh < 1) {
                // Brightness peaks at column 20 and falls to 0.55 at 30 pixels to either side.
                const float l = 0.55f + 0.45f * std::max(0.0f, 1 - (fx - 20) * (fx - 20) / 900);
                c = {205 * l, 210 * l, 220 * l};
                if (std::fabs(fx - 36.5f) < 5)
                    c = {205 * l, 55 * l, 40 * l};
                if (sh > 0.55f && sh < 0.62f)
                    c = scale(c, 0.7f);
            }
            // Helmet shell with a specular arc.
            const float hd = ellipse(fx, fy, 36.5f, 50, 31, 38);
            if (hd < 1) {
                const float nx = (fx - 36.5f) / 31, ny = (fy - 50) / 38;
                const float l = 0.5f + 0.5f * std::max(0.0f, -0.6f * nx - 0.5f * ny + 0.55f);
                c = {228 * l, 230 * l, 240 * l};
                // Two ellipses with the same centre but different radii leave a thin ring; the row
                // limit keeps only its upper part.
                if (ellipse(fx, fy, 30, 30, 20, 22) < 1 && ellipse(fx, fy, 30, 30, 18, 19) > 1 && fy < 26)
                    c = {255, 255, 255};
            }
            // The opening: a dark gasket, then the face.
            const float od = ellipse(fx, fy, 36.5f, 53, 23, 30);
            // Fills the whole opening. The smaller face ellipse then covers the middle, which
            // leaves a dark ring 3 pixels wide at the sides.
            if (od < 1)
                c = {70, 72, 84};
            const float fd = ellipse(fx, fy, 36.5f, 54, 20, 27);
            if (fd < 1) {
                const float nx = (fx - 36.5f) / 20, ny = (fy - 54) / 27;
                // The light term brightens the upper left, and fd * fd darkens mostly near the
                // rim, by up to 0.3, so the face looks round and set back in the helmet.
                float l = 0.82f + 0.28f * (-0.6f * nx - 0.35f * ny) - 0.3f * fd * fd;
                c = scale(skin, l);
                // Hair: a fringe with a wave under the helmet's rim.
                if (fy < 36 + 2.2f * std::sin(fx / 3.1f) - (panic ? 1 : 0))
                    c = scale({96, 60, 34}, 0.8f + 0.3f * std::sin(fx * 1.7f));
                // The smaller of the two values belongs to the nearer cheek, so one blend serves
                // both.
                const float cheek = std::min(ellipse(fx, fy, 25, 59, 5, 4), ellipse(fx, fy, 48, 59, 5, 4));
                if (panic && cheek < 1)
                    c = mix(c, {240, 110, 110}, 0.4f * (1 - cheek));  // flushed cheeks
            }
            putpixel(bmp, x, y, opaque_color(c));
        }
    const Rgb ink = {44, 26, 22}, white = {250, 250, 250};
    for (int side = 0; side < 2; side++) {
        // The eyes lie 8 pixels either side of the middle at 36.5. The half matches pixel centres,
        // so int(ex) is the exact middle column.
        const float ex = side ? 44.5f : 28.5f, ey = 47;
        const float rx = panic ? 4.6f : 4.2f, ry = panic ? 4.0f : 2.3f;
        for (int y = 40; y <= 53; y++)
            for (int x = int(ex) - 6; x <= int(ex) + 6; x++) {
                const float d = ellipse(float(x) + 0.5f, float(y) + 0.5f, ex, ey, rx, ry);
                if (d < 1)
                    dot(x, y, white);
            }
        if (panic) {
            dot(int(ex), int(ey), ink);  // pinpoint pupils
        } else {
            // Iris, pupil, glint and lid go on in this order over the white; the pupil and the
            // glint each replace one pixel of the 3 by 3 iris.
            for (int y = 46; y <= 48; y++)
                for (int x = int(ex) - 1; x <= int(ex) + 1; x++)
                    dot(x, y, {60, 100, 150});
            dot(int(ex), 47, ink);
            dot(int(ex) - 1, 46, white);
            for (int x = int(ex) - 4; x <= int(ex) + 4; x++)
                dot(x, 45, ink);  // upper lid
        }
        // Brows: level and firm, or thrown up in fright.
        for (int x = int(ex) - 5; x <= int(ex) + 4; x++) {
            const int out = side ? x - int(ex) + 5 : int(ex) + 4 - x;  // 0 by the nose
            // In panic the brow starts at row 35 by the nose and drops to 39 at the outer end (out
            // = 9). When calm it stays at 42 and lifts to 41 for the last three columns.
            const int y = panic ? 35 + out / 2 : 42 - (out > 6 ? 1 : 0);
            dot(x, y, {80, 50, 30});
            dot(x, y + 1, {80, 50, 30});
        }
    }
    // Nose: a shadow down its right side, nostrils, a highlight.
    for (int y = 49; y <= 56; y++)
        dot(38 + (y > 54), y, scale(skin, 0.72f));
    dot(34, 57, scale(skin, 0.55f));
    dot(39, 57, scale(skin, 0.55f));
    dot(35, 53, scale(skin, 1.12f));
    if (panic) {  // mouth wide open: teeth above, tongue below
        for (int y = 60; y <= 72; y++)
            for (int x = 28; x <= 45; x++) {
                const float d = ellipse(float(x) + 0.5f, float(y) + 0.5f, 36.5f, 66, 7, 6);
                // The ellipse spans rows 60 to 71: two rows of teeth, a dark throat, then tongue
                // on rows 70 and 71.
                if (d < 1)
                    dot(x, y, y < 62 ? white : y > 69 ? Rgb{200, 80, 90} : Rgb{80, 16, 22});
            }
        for (int k = 0; k < 4; k++) {  // sweat
            // Each drop has its own strip of 5 columns, 13 apart, so the four never overlap: 16 to
            // 20, 29 to 33, and so on.
            const int x = 16 + int(rng.next() % 5) + k * 13, y = 30 + int(rng.next() % 16);
            dot(x, y, {200, 235, 255});
            dot(x - 1, y + 1, {130, 200, 255});
            dot(x, y + 1, {170, 220, 255});
            dot(x + 1, y + 1, {110, 180, 240});
            dot(x, y + 2, {90, 160, 230});
        }
    } else {  // a steady, confident half smile
        for (int x = 31; x <= 43; x++) {
            // The left corner lifts by 1 row and the right by up to 3 (column 43 gives 61), which
            // makes the smile lopsided.
            const int y = 64 - (x > 40 ? (x - 40) : 0) - (x < 33 ? 1 : 0);
            dot(x, y, {130, 56, 46});
            dot(x, y + 1, scale(skin, 0.82f));
        }
    }
    // Radio microphone from the helmet to the mouth.
    for (int x = 46; x < 60; x++)
        dot(x, 66 - (x - 46) / 5, {70, 70, 80});
    // Drawn after the boom, so the block covers the boom's end at column 46.
    for (int y = 64; y < 69; y++)
        for (int x = 43; x < 47; x++)
            dot(x, y, {34, 34, 40});
    // Mission patch on the chest.
    for (int y = 86; y < 96; y++)
        for (int x = 12; x < 22; x++)
            if (ellipse(float(x) + 0.5f, float(y) + 0.5f, 17, 91, 5, 5) < 1)
                dot(x, y, ellipse(float(x) + 0.5f, float(y) + 0.5f, 17, 91, 3.5f, 3.5f) < 1 ? Rgb{40, 70, 170} : Rgb{250, 200, 60});
    dot(17, 90, {255, 255, 255});
    dot(16, 92, {255, 255, 255});
    return bmp;
}

static BITMAP *logo(const std::vector<Glyph> &font)
{
    constexpr int LW = 146, LH = 87;
    // Starts fully masked, so whatever stays unpainted is transparent in the game.
    BITMAP *bmp = new_sprite(LW, LH);
    // The red planet's limb under the name.
    for (int y = 0; y < LH; y++)
        for (int x = 0; x < LW; x++) {
            // The planet's centre is far below the canvas, at row 250, so only a shallow arc
            // shows: the disc from row 64 and a 4 pixel glow above it from row 60.
            const float dx = float(x - LW / 2), dy = float(y - 250);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 186) {
                // Goes from the bright rim to the surface colour over 14 pixels; at d = 179 it is
                // half of each.
                const float t = std::clamp((186 - d) / 14, 0.0f, 1.0f);
                const float n = fbm(float(x) / 8, float(y) / 4, 61, 3);
                put(bmp, x, y, mix({255, 140, 60}, {150 + 60 * n, 40 + 20 * n, 20}, t));
            } else if (d < 190) {
                put(bmp, x, y, mix({255, 220, 160}, {255, 120, 60}, (d - 186) / 4));
            }
        }
    // "LANDER" doubled, in a chrome ramp with a dark extrusion below right.
    const std::string name = "LANDER";
    constexpr int TRACK = -2;
    // Six letters have five gaps, so the tracking takes 10 pixels off the width. It must be the
    // value given to font_draw below, or the name is no longer centred.
    const int tw = font_text_width(font, name, 2) + TRACK * int(name.size() - 1) - 4;
    const int x0 = (LW - tw) / 2, y0 = 6;
    // The farthest copy goes first so that nearer ones cover it.
    for (int depth = 4; depth >= 1; depth--)
        font_draw(font, name, x0 + depth, y0 + depth, 2, [&](int x, int y) {
            if (x < LW && y < LH)
                put(bmp, x, y, {30 + 10 * float(depth), 20, 60 + 12 * float(depth)});
        }, TRACK);
    font_draw(font, name, x0, y0, 2, [&](int x, int y) {
        // The ramp runs from row 10 to row 38 and jumps from light to dark blue in the middle, at
        // row 24, like a horizon mirrored in metal. Rows beyond the ends push mix past its end
        // colours, and put clamps the result.
        const float t = float(y - y0 - 4) / 28;
        Rgb c = t < 0.5f ? mix({255, 255, 255}, {120, 170, 255}, t * 2) : mix({40, 60, 160}, {200, 230, 255}, (t - 0.5f) * 2);
        if (x < LW && y < LH)
            put(bmp, x, y, c);
    }, TRACK);
    outline(bmp, 1.0f);
    // A tiny lander coming down onto the limb.
    BITMAP *s = ship();
    // draw_sprite skips mask pixels, so the logo shows around the ship. At 11 pixels wide it
    // covers columns 68 to 78, centred on 73, and its feet on row 63 touch the glow.
    draw_sprite(bmp, s, LW / 2 - 5, 50);
    destroy_bitmap(s);
    return bmp;
}

void build_lander(DatWriter &dat, const std::vector<Glyph> &font)
{
    // Entries left null, here 2 to 4, become placeholders in the loop below.
    BITMAP *bmps[13] = {};
    bmps[0] = background();
    bmps[1] = wreck();
    bmps[5] = pixel_art({"WYYYW", "YWWWY", ".YWY.", ".OYO.", ".OYO.", ".ROR.", "..R..", "..r..", "..r.."}, FlameColours);
    // The blank rows keep this frame at the 5 by 9 size of the first, so both can be drawn at the
    // same place.
    bmps[6] = pixel_art({"YWWWY", "OYWYO", ".OYO.", ".ROR.", "..R..", "..r..", ".....", ".....", "....."}, FlameColours);
    // The two side flames are mirror images; change them together.
    bmps[7] = pixel_art({"....", "rROY", ".ROW", "...."}, FlameColours);
    bmps[8] = pixel_art({"....", "YORr", "WOR.", "...."}, FlameColours);
    bmps[9] = ship();
    bmps[10] = portrait(false);
    bmps[11] = portrait(true);
    bmps[12] = logo(font);
    static const char *const names[13] = {"BACKGROUND", "WRECK",   "UNUSED2",  "UNUSED3", "UNUSED4",
                                          "FLAME1",     "FLAME2",  "RIGHTFLAME", "LEFTFLAME", "SHIP",
                                          "PILOT",      "PANIC",   "LOGO"};
    for (int i = 0; i < 13; i++) {
        if (bmps[i]) {
            dat.add_bitmap(names[i], bmps[i]);
            // DatWriter holds its objects as byte vectors, without bitmap pointers, so the picture
            // can go at once.
            destroy_bitmap(bmps[i]);
        } else {
            const std::string note = "reserved";
            // The eight bytes only hold the index. Without these entries FLAME1 would move from 5
            // to 2, and the game reads objects by number.
            dat.add_raw(names[i], "DATA", std::vector<uint8_t>(note.begin(), note.end()));
        }
    }
}
