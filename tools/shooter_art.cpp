// Pictures of the asteroid game: rocks, ships, glows, power-up animations and
// bullets, all 24-bit on the magenta mask.
#include "art.h"
#include "font.h"
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes the shooter's pictures pixel by pixel from formulas, fixed seeds and colours, without
// reading image files. Each drawing function gets a bitmap from new_sprite, writes only the pixels
// its shape covers and returns it to the caller, who owns it. make_shooter_art calls them all and
// gathers the results in a ShooterArt; destroy_shooter_art must later free that struct once the
// pictures have been used.
constexpr float PI = 3.14159265f;

// The vector is about one unit long, so its product with a unit normal is the cosine of the angle
// between them. Negative y points up, since rows count downwards.
struct Light {
    float x = -0.55f, y = -0.6f, z = 0.58f;  // from the upper left, towards the viewer
};

// A rock of size w×h: an irregular outline from a few harmonics, a domed
// height field with craters and bumps, lit from the upper left.
BITMAP *asteroid(int w, int h, uint32_t seed, Rgb base, Rgb dark)
{
    // All the random choices come from this seed in a fixed order. An added or removed draw
    // changes every value after it, and so the rock.
    Rng rng(seed);
    float amp[8], phase[8];
    for (int k = 0; k < 8; k++) {
        // The first two entries stay 0 and are not used for the outline; this also avoids dividing
        // by zero at k 1. Higher harmonics get weaker: at most 0.16 for k 2, about 0.027 for k 7.
        amp[k] = k < 2 ? 0 : rng.range(0.02f, 0.16f) / float(k - 1);
        phase[k] = rng.range(0, 2 * PI);
    }
    struct Crater {
        float x, y, r;
    };
    std::vector<Crater> craters;
    const int ncrater = 4 + int(rng.next() % 4);
    for (int i = 0; i < ncrater; i++)
        craters.push_back({rng.range(-0.55f, 0.55f), rng.range(-0.55f, 0.55f), rng.range(0.1f, 0.26f)});

    const float cx = float(w - 1) / 2, cy = float(h - 1) / 2;
    const float rx = float(w) / 2 - 1.5f, ry = float(h) / 2 - 1.5f;
    // -1 stands for outside the rock. The second pass skips negative heights, so a rim pixel
    // pushed below 0 by a crater or the noise counts as outside too.
    std::vector<float> height(size_t(w * h), -1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float nx = (float(x) - cx) / rx, ny = (float(y) - cy) / ry;
            const float a = std::atan2(ny, nx);
            float edge = 0.86f;
            for (int k = 2; k < 8; k++)
                edge += amp[k] * std::sin(float(k) * a + phase[k]);
            // The noise is read along a circle rather than by the angle itself, which jumps from
            // PI to -PI and would leave a step in the outline.
            edge += (fbm(std::cos(a) * 2 + 5, std::sin(a) * 2 + 5, seed, 3) - 0.5f) * 0.18f;
            const float r = std::sqrt(nx * nx + ny * ny) / edge;
            if (r >= 1)
                continue;
            // A half sphere: 1 in the middle, 0.8 at r 0.6 and 0 at the edge. Craters and bumps
            // are then added to it.
            float hh = std::sqrt(1 - r * r);
            for (const Crater &c : craters) {
                // d is the distance in crater radii. Inside, the bowl is deepest at the centre,
                // 0.12 for a radius of 0.2; from 1 to 1.35 a low wall falls from 0.05 to nothing.
                const float d = std::hypot(nx - c.x, ny - c.y) / c.r;
                if (d < 1)
                    hh -= 0.6f * c.r * (1 - d * d);
                else if (d < 1.35f)
                    hh += 0.05f * (1.35f - d) / 0.35f;
            }
            hh += (fbm(float(x) / 5, float(y) / 5, seed + 7, 3) - 0.5f) * 0.25f;
            height[size_t(y * w + x)] = hh;
        }
    BITMAP *bmp = new_sprite(w, h);
    const Light l;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float hv = height[size_t(y * w + x)];
            if (hv < 0)
                continue;
            // Clamping lets the slopes be taken at the bitmap's border, and outside counts as
            // height 0, so the rock falls away at its edge.
            auto at = [&](int xx, int yy) {
                xx = std::clamp(xx, 0, w - 1);
                yy = std::clamp(yy, 0, h - 1);
                const float v = height[size_t(yy * w + xx)];
                return v < 0 ? 0.0f : v;
            };
            // The height difference between neighbours shrinks as a rock gets more pixels; the
            // factor of w / 6 makes up for that. At width 60 it is 10.
            const float gx = (at(x + 1, y) - at(x - 1, y)) * float(w) / 6;
            const float gy = (at(x, y + 1) - at(x, y - 1)) * float(h) / 6;
            float nxv = -gx, nyv = -gy, nzv = 1;
            const float len = std::sqrt(nxv * nxv + nyv * nyv + nzv * nzv);
            nxv /= len;
            nyv /= len;
            nzv /= len;
            const float diffuse = std::max(0.0f, nxv * l.x + nyv * l.y + nzv * l.z);
            const float tex = fbm(float(x) / 3, float(y) / 3, seed + 3, 2);
            // The squared term deepens the contrast, and 0.1 keeps shadows from going black. A
            // surface facing the viewer has diffuse 0.58 and gets about 0.56.
            const float k = 0.1f + 1.1f * diffuse * diffuse + 0.15f * diffuse;
            Rgb c = mix(dark, base, std::clamp(tex * 1.3f - 0.1f, 0.0f, 1.0f));
            c = scale(c, k);
            // A cool rim light on the shadowed side.
            const float rim = std::max(0.0f, -(nxv * l.x + nyv * l.y)) * (1 - nzv);
            c = add(c, {20 * rim, 26 * rim, 40 * rim});
            put(bmp, x, y, c);
        }
    outline(bmp, 0.55f);
    return bmp;
}

// A ship of 32×32 pointing up: a swept-wing fighter with a glass canopy, in
// the player's hull and trim colours.
BITMAP *ship(Rgb hull, Rgb trim)
{
    // Each pixel is tested at 4×4 points, and the part found most often decides its colour.
    constexpr int S = 32, SS = 4;
    BITMAP *bmp = new_sprite(S, S);
    // The values index count, which has seven places, and NONE must stay 0 because the vote starts
    // from it.
    enum Part { NONE, HULL, WING, TRIM, GLASS, ENGINE, FLARE };
    // The first match wins, so the order of the tests is the order of overlap: flare, fuselage,
    // wings, guns. Using the distance from x 16 makes both halves alike.
    auto part_at = [](float x, float y) -> Part {
        const float ax = std::fabs(x - 16);
        // Engine flare behind the tail.
        if (y >= 27.5f && y < 31 && ax > 2.2f && ax < 6.2f)
            return FLARE;
        // Fuselage: narrow nose widening to the tail.
        const float fw = y < 2 ? 0 : std::min(4.6f, (y - 2) * 0.36f + 0.6f);
        // The half width fw is 0.6 at the nose, 2.76 at y 8 and stops growing at 4.6 near y 13.
        if (y >= 2 && y < 28 && ax < fw) {
            if (y > 7.5f && y < 15 && ax < fw - 1.2f && ax < 2.6f)
                return GLASS;
            if (y >= 25 && ax > 2.2f)
                return ENGINE;
            return HULL;
        }
        // Wings: swept back from y 13 to the tips at y 26.
        const float lead = 12 + (ax - 3) * 0.95f, trail = 27.5f - std::max(0.0f, ax - 12) * 0.6f;
        // At 10 pixels from the spine the wing runs from about 18.7 to 27.5, its last 1.8 being
        // trim.
        if (ax < 15.5f && y > lead && y < trail) {
            if (ax > 12.5f || y > trail - 1.8f)
                return TRIM;
            return WING;
        }
        // Wing-tip guns.
        if (ax > 13.2f && ax < 15.2f && y > 18 && y < 27)
            return TRIM;
        return NONE;
    };
    for (int y = 0; y < S; y++)
        for (int x = 0; x < S; x++) {
            int count[7] = {};
            for (int sy = 0; sy < SS; sy++)
                for (int sx = 0; sx < SS; sx++)
                    count[part_at(float(x) + (float(sx) + 0.5f) / SS, float(y) + (float(sy) + 0.5f) / SS)]++;
            int best = 0;
            for (int p = 1; p < 7; p++)
                if (count[p] > count[best])
                    best = p;
            // A part needs more points than the empty space. With 7 empty, 6 wing and 3 trim the
            // pixel stays clear; with 6, 7 and 3 it is wing.
            if (count[NONE] > SS * SS / 2 || best == NONE)
                continue;
            // Light falls from the upper left: the fuselage is shaded as a
            // cylinder with a highlight left of its spine, the wings darken
            // towards their tips and trailing edges.
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // The lower bound of 0.8 keeps the division below from blowing up near the nose, where
            // the formula gives almost nothing or less.
            const float fw = std::max(0.8f, std::min(4.6f, (py - 2) * 0.36f + 0.6f));
            // Position across the fuselage. The clamp also keeps 1 - u * u from going negative
            // under the root for wing pixels.
            const float u = std::clamp((px - 16) / fw, -1.0f, 1.0f);
            // Gives about 0.98 at u -0.5, 0.88 on the spine and 0.42 at the right edge.
            const float cyl = 0.42f + 0.58f * std::max(0.0f, -0.55f * u + 0.8f * std::sqrt(1 - u * u));
            const float shine = std::pow(std::max(0.0f, 1 - std::fabs(u + 0.4f) * 2.5f), 2.0f);
            const float ax = std::fabs(px - 16);
            const float lead = 12 + (ax - 3) * 0.95f;
            const float side = px < 16 ? 1.0f : 0.7f;
            Rgb c;
            switch (best) {
            case HULL: c = mix(scale(mix(hull, {235, 235, 245}, 0.45f), cyl), {255, 255, 255}, 0.6f * shine); break;
            case WING:
                if (py - lead < 1.6f)
                    c = scale(trim, side);  // leading-edge stripe
                else
                    c = scale(hull, side * (1.0f - 0.25f * (ax - 4) / 11 - 0.15f * (py - lead) / 10));
                break;
            case TRIM: c = scale(mix(trim, {90, 90, 100}, 0.35f), side); break;
            case GLASS: c = mix({170, 245, 255}, {20, 50, 110}, std::clamp((py - 8) / 7 + 0.3f * u, 0.0f, 1.0f)); break;
            case ENGINE: c = scale({110, 114, 130}, side * cyl); break;
            // Only FLARE gets here, as empty pixels were skipped above. It goes from pale yellow
            // at y 27.5 towards orange.
            default: c = mix({255, 250, 210}, {255, 110, 20}, (py - 27.5f) / 3.5f); break;
            }
            put(bmp, x, y, c);
        }
    // Panel line down the wings and a highlight on the canopy.
    for (int y = 17; y < 26; y++) {
        // The spine lies between columns 15 and 16, hence 16 - d and 15 + d. Row 17 marks columns
        // 10 and 21, row 25 columns 6 and 25. The mask tests keep the lines on the ship.
        const int d = (y - 17) / 2 + 6;
        if (!is_mask(bmp, 16 - d, y))
            put(bmp, 16 - d, y, scale(hull, 0.55f));
        if (!is_mask(bmp, 15 + d, y))
            put(bmp, 15 + d, y, scale(hull, 0.45f));
    }
    put(bmp, 15, 9, {255, 255, 255});
    put(bmp, 15, 10, {220, 250, 255});
    outline(bmp, 0.6f);
    return bmp;
}

// A round glow of diameter d: colour c at the centre fading out, white-hot core.
BITMAP *glow(int d, Rgb c, float core, float falloff)
{
    BITMAP *bmp = new_sprite(d, d);
    const float r = float(d) / 2;
    for (int y = 0; y < d; y++)
        for (int x = 0; x < d; x++) {
            // Distance of the pixel's centre from the middle, 1 at the rim; the corners beyond it
            // are left untouched.
            const float t = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
            if (t >= 1)
                continue;
            // A larger falloff fades faster: halfway out, 1.3 leaves 0.41 and 1.8 leaves 0.29.
            const float k = std::pow(1 - t, falloff);
            Rgb v = scale(c, k);
            // With a core of 0 the test never holds, so nothing is divided by zero.
            if (t < core)
                v = mix(v, {255, 255, 255}, 1 - t / core);
            put(bmp, x, y, v);
        }
    return bmp;
}

// A bolt of w×h pointing up, bright core in colour c.
BITMAP *bolt(int w, int h, Rgb c, bool soft)
{
    BITMAP *bmp = new_sprite(w, h);
    const float cx = float(w) / 2;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float dx = std::fabs(float(x) + 0.5f - cx) / cx;
            const float ty = (float(y) + 0.5f) / float(h);
            // Rounded head at the top, tapering tail.
            const float width = ty < 0.2f ? std::sqrt(ty / 0.2f) : 1 - (ty - 0.2f) * (soft ? 0.3f : 0.6f);
            // The half width is 0.5 at ty 0.05 and full at 0.2. At the tail it comes down to 0.52,
            // or 0.76 for a soft bolt. It stays above 0, so the division below is defined.
            if (dx >= width)
                continue;
            const float k = 1 - dx / width;
            Rgb v = mix(scale(c, 0.5f + 0.5f * (1 - ty)), {255, 255, 255}, k * k * (1 - ty * 0.6f));
            if (soft)
                v = scale(v, 0.35f + 0.65f * k);
            put(bmp, x, y, v);
        }
    return bmp;
}

// A power-up frame of 28×28: a bevelled token spinning about its upright
// axis (phase 0..1 of a turn), with a halo and its symbol.
BITMAP *token(const std::vector<Glyph> &font, float phase, Rgb rim, Rgb face, char symbol, Rgb ink)
{
    constexpr int S = 28;
    BITMAP *bmp = new_sprite(S, S);
    // The lower bound keeps an edge-on token visible and the division by squash finite.
    const float squash = std::max(0.18f, std::fabs(std::cos(phase * 2 * PI)));
    const bool back = std::cos(phase * 2 * PI) < 0;
    const float c = (S - 1) / 2.0f, R = 11.5f;
    const float pulse = 0.5f + 0.5f * std::sin(phase * 4 * PI);
    for (int y = 0; y < S; y++)
        for (int x = 0; x < S; x++) {
            // Dividing by squash narrows the disc: at 0.18 a radius of 11.5 is only about 2 pixels
            // wide each way. The halo uses the plain distance and stays round.
            const float dx = (float(x) - c) / squash, dy = float(y) - c;
            const float d = std::hypot(dx, dy);
            const float halo = std::hypot(float(x) - c, dy);
            if (d < R) {
                const float t = d / R;
                Rgb v = t > 0.78f ? scale(rim, 1.1f - 0.5f * (t - 0.78f) / 0.22f - 0.3f * (dy / R))
                                  : scale(face, 0.8f + 0.25f * (-dy / R) - 0.1f * t);
                if (back)
                    v = scale(v, 0.7f);
                put(bmp, x, y, v);
            } else if (halo < R + 2.5f) {
                // The halo fades over 2.5 pixels outside the disc and brightens twice per turn.
                const float k = (1 - (halo - R) / 2.5f) * (0.35f + 0.4f * pulse);
                put(bmp, x, y, scale(rim, k));
            }
        }
    // The symbol, squashed with the token so it turns with it.
    const std::string text(1, symbol);
    const int gw = font_text_width(font, text, 1) - 2;
    std::vector<std::pair<int, int>> cells;
    font_draw(font, text, 0, 0, 1, [&](int x, int y) { cells.push_back({x, y}); });
    for (const auto &[gx, gy] : cells) {
        const float fx = (float(gx) - float(gw) / 2 + 0.5f) * squash * 0.95f + c;
        // The symbol is only painted on pixels already covered, so it can't stick out of the
        // picture.
        const int x = int(std::lround(fx)), y = gy - 11 + int(c) + 1;
        if (x >= 0 && x < S && y >= 0 && y < S && !is_mask(bmp, x, y))
            put(bmp, x, y, back ? scale(ink, 0.7f) : ink);
    }
    outline(bmp, 0.5f);
    return bmp;
}

}  // namespace

ShooterArt make_shooter_art()
{
    const std::vector<Glyph> font = make_font_glyphs();
    ShooterArt art{};
    art.asteroid[0] = asteroid(60, 56, 11, {170, 150, 128}, {80, 64, 52});
    art.asteroid[1] = asteroid(52, 54, 23, {178, 110, 80}, {86, 44, 34});
    art.asteroid[2] = asteroid(64, 60, 37, {140, 150, 168}, {60, 64, 80});
    art.bullet = glow(14, {255, 170, 40}, 0.35f, 1.3f);
    art.dust = glow(8, {230, 190, 140}, 0.2f, 1.6f);
    art.smoke = glow(16, {90, 140, 255}, 0.25f, 1.8f);
    art.ship[0] = ship({70, 130, 240}, {250, 210, 60});
    art.ship[1] = ship({220, 70, 50}, {240, 240, 250});
    // Eight steps from 0 to 0.875 of a turn. A full turn is left out because it would repeat frame
    // 0 when the animation loops; frames 2 and 6 are edge-on.
    for (int i = 0; i < 8; i++) {
        const float p = float(i) / 8;
        art.health.push_back(token(font, p, {230, 40, 40}, {245, 245, 250}, '+', {235, 30, 30}));
        art.rapid.push_back(token(font, p, {250, 170, 20}, {200, 100, 10}, 'R', {255, 250, 230}));
        art.laser.push_back(token(font, p, {40, 220, 255}, {20, 90, 170}, 'L', {230, 255, 255}));
    }
    // build_weapons writes them in this order, so it fixes their object indices, and the weapon
    // texts refer to them by these names.
    art.shots = {
        {"NORMAL_BULLET", bolt(4, 9, {255, 220, 80}, false)},
        {"RAPID_BULLET", bolt(3, 7, {255, 140, 40}, false)},
        {"LASER1_BULLET", bolt(5, 18, {255, 60, 60}, true)},
        {"LASER2_BULLET", bolt(5, 20, {60, 255, 90}, true)},
        {"LASER3_BULLET", bolt(7, 22, {80, 160, 255}, true)},
    };
    return art;
}

// Each picture is freed once, by hand, so one added to ShooterArt must be added here as well. The
// final assignment leaves no stale pointers in the caller's struct.
void destroy_shooter_art(ShooterArt &art)
{
    for (BITMAP *b : art.asteroid)
        destroy_bitmap(b);
    for (BITMAP *b : {art.bullet, art.dust, art.smoke, art.ship[0], art.ship[1]})
        destroy_bitmap(b);
    for (auto *list : {&art.health, &art.rapid, &art.laser})
        for (BITMAP *b : *list)
            destroy_bitmap(b);
    for (auto &s : art.shots)
        destroy_bitmap(s.second);
    art = ShooterArt{};
}
