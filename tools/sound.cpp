// Synthesised samples: band-limited oscillators, filtered seeded noise, and
// envelopes; each sound is normalised to a fixed peak well below full scale.
#include "sound.h"
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double TWO_PI = 6.283185307179586;

using Wave = std::vector<double>;

// Sawtooth-like tone from harmonics 1..n below the Nyquist frequency, each 1/k.
double harmonics(double phase, double freq, int max_harmonic, double tilt)
{
    double v = 0;
    for (int k = 1; k <= max_harmonic && freq * k < RATE / 2.0; k++)
        v += std::sin(phase * k) / std::pow(double(k), tilt);
    return v;
}

void normalise(Wave &w, double peak)
{
    double m = 0;
    for (double v : w)
        m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double &v : w)
            v *= peak / m;
}

// Short ramps at both ends so a one-shot sound starts and stops without a click.
void soften_ends(Wave &w)
{
    const size_t in = RATE / 1000, out = RATE / 200;
    for (size_t i = 0; i < in && i < w.size(); i++)
        w[i] *= double(i) / double(in);
    for (size_t i = 0; i < out && i < w.size(); i++)
        w[w.size() - 1 - i] *= double(i) / double(out);
}

SAMPLE *to_sample(const Wave &w)
{
    SAMPLE *s = create_sample(16, FALSE, RATE, int(w.size()));
    if (!s)
        return nullptr;
    uint16_t *d = static_cast<uint16_t *>(s->data);
    for (size_t i = 0; i < w.size(); i++)
        d[i] = uint16_t(std::clamp(int(std::lround(w[i] * 32767.0)), -32767, 32767) + 32768);
    return s;
}

Wave noise(size_t n, uint32_t seed)
{
    Rng rng(seed);
    Wave w(n);
    for (double &v : w)
        v = double(rng.uniform()) * 2 - 1;
    return w;
}

// A falling pitch sweep over a tone with the given harmonics.
Wave sweep(double seconds, double f0, double f1, int harmonic_count, double tilt, double decay)
{
    const size_t n = size_t(seconds * RATE);
    Wave w(n);
    double phase = 0;
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / double(n);
        const double f = f0 * std::pow(f1 / f0, t);
        phase += TWO_PI * f / RATE;
        w[i] = harmonics(phase, f, harmonic_count, tilt) * std::exp(-decay * t);
    }
    return w;
}

}  // namespace

SAMPLE *make_boom()
{
    const size_t n = size_t(1.4 * RATE);
    Wave src = noise(n, 4242);
    Wave w(n);
    double lp = 0, lp2 = 0, phase = 0;
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / RATE;
        // The noise darkens as the blast dies away.
        const double cut = 0.02 + 0.5 * std::exp(-t * 5);
        lp += (src[i] - lp) * cut;
        lp2 += (lp - lp2) * cut;
        const double env = (1 - std::exp(-t * 400)) * std::exp(-t * 3.2);
        const double f = 30 + 60 * std::exp(-t * 6);
        phase += TWO_PI * f / RATE;
        w[i] = (lp2 * 3.2 + 0.9 * std::sin(phase) * std::exp(-t * 4)) * env;
    }
    normalise(w, 0.85);
    soften_ends(w);
    return to_sample(w);
}

SAMPLE *make_tick()
{
    const size_t n = size_t(0.045 * RATE);
    Wave w(n);
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / RATE;
        w[i] = (std::sin(TWO_PI * 1900 * t) + 0.35 * std::sin(TWO_PI * 3800 * t)) * std::exp(-t * 90);
    }
    normalise(w, 0.6);
    soften_ends(w);
    return to_sample(w);
}

// Every part of the engine repeats a whole number of times in the loop, and the
// noise is filtered around the circle, so the last sample leads into the first.
SAMPLE *make_engine()
{
    const size_t n = RATE / 2;
    Wave src = noise(n, 777);
    Wave lp(n, 0);
    double state = 0;
    for (int pass = 0; pass < 3; pass++)  // settle the filter around the loop
        for (size_t i = 0; i < n; i++) {
            state += (src[i] - state) * 0.06;
            lp[i] = state;
        }
    Wave w(n);
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / double(n);  // one loop
        const double throb = 0.75 + 0.25 * std::sin(TWO_PI * 8 * t);
        const double hum = std::sin(TWO_PI * 27 * t) + 0.5 * std::sin(TWO_PI * 54 * t + 1) + 0.3 * std::sin(TWO_PI * 81 * t + 2);
        w[i] = (hum * 0.5 + lp[i] * 4.0) * throb;
    }
    normalise(w, 0.55);
    return to_sample(w);
}

SAMPLE *make_powerup()
{
    static const double notes[] = {523.25, 659.25, 783.99, 1046.5, 1318.5};
    const size_t step = size_t(0.07 * RATE), n = step * 5 + size_t(0.25 * RATE);
    Wave w(n, 0);
    for (int k = 0; k < 5; k++) {
        double phase = 0;
        for (size_t i = size_t(k) * step; i < n; i++) {
            const double t = double(i - size_t(k) * step) / RATE;
            const double f = notes[k] * (1 + 0.006 * std::sin(TWO_PI * 6 * t));
            phase += TWO_PI * f / RATE;
            w[i] += harmonics(phase, f, 5, 1.6) * std::exp(-t * 7) * 0.5;
        }
    }
    normalise(w, 0.7);
    soften_ends(w);
    return to_sample(w);
}

SAMPLE *make_shot(ShotKind kind)
{
    Wave w;
    switch (kind) {
    case SHOT_NORMAL: w = sweep(0.16, 1300, 320, 6, 1.2, 4.5); break;
    case SHOT_RAPID: w = sweep(0.08, 1700, 700, 4, 1.3, 3.0); break;
    case SHOT_LASER1: w = sweep(0.28, 2200, 420, 12, 1.0, 3.0); break;
    case SHOT_LASER2: {
        w = sweep(0.32, 1800, 330, 12, 1.0, 2.8);
        const Wave b = sweep(0.32, 1850, 340, 12, 1.0, 2.8);
        for (size_t i = 0; i < w.size(); i++)
            w[i] += b[i];
        break;
    }
    case SHOT_LASER3: {
        w = sweep(0.38, 1500, 200, 14, 0.9, 2.5);
        const Wave b = sweep(0.38, 1540, 206, 14, 0.9, 2.5), c = sweep(0.38, 760, 100, 8, 1.0, 2.5);
        const Wave hiss = noise(w.size(), 99);
        for (size_t i = 0; i < w.size(); i++)
            w[i] += b[i] + c[i] + hiss[i] * 0.3 * std::exp(-double(i) / RATE * 12);
        break;
    }
    }
    normalise(w, 0.7);
    soften_ends(w);
    return to_sample(w);
}
