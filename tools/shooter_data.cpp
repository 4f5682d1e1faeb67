// The asteroid game's datafiles: "data/demo.dat" by the game's own layout table,
// the three power-up banks, and the weapons' datafile of bullets and shot sounds.
#include "art.h"
#include "demodat.h"
#include "sound.h"

namespace {

// Fills datafile writers with the shooter's pictures, sounds, font and palette, and composes the
// text of its weapon files. Object order is part of the result, because the contact sheet looks
// objects up by index. The bitmaps belong to the caller's art and are only passed on, while sounds
// are synthesised on the spot and freed through add_sample. The weapon texts refer to objects by
// name, so those names have to match what build_weapons stores.
void add_text(DatWriter &dat, const std::string &name, const char type[4], const std::string &text)
{
    dat.add_raw(name, type, std::vector<uint8_t>(text.begin(), text.end()));
}

// Takes over the sample: it is destroyed once the writer's call returns, so callers pass a newly
// made one and don't use it again.
void add_sample(DatWriter &dat, const std::string &name, SAMPLE *s)
{
    dat.add_sample(name, s);
    destroy_sample(s);
}

}  // namespace

void build_demo(DatWriter &dat, const ShooterArt &art, const PALETTE pal, const std::vector<Glyph> &font)
{
    // One object per row of the game's table, in its order and under its
    // names; a new row without a case here does not compile.
    for (const DEMO_ENTRY &o : DemoLayout) {
        // The switch goes by the row's index, so the order of the cases has no effect; the order
        // of DemoLayout decides the order in the file.
        switch (o.index) {
        case DEMO_ASTEROID_A: dat.add_bitmap(o.name, art.asteroid[0]); break;
        case DEMO_ASTEROID_B: dat.add_bitmap(o.name, art.asteroid[1]); break;
        case DEMO_ASTEROID_C: dat.add_bitmap(o.name, art.asteroid[2]); break;
        case DEMO_BOOM: add_sample(dat, o.name, make_boom()); break;
        case DEMO_BULLET: dat.add_bitmap(o.name, art.bullet); break;
        case DEMO_DIGITFONT: dat.add_font(o.name, ' ', font); break;
        case DEMO_DUST: dat.add_bitmap(o.name, art.dust); break;
        case DEMO_ENGINE: add_sample(dat, o.name, make_engine()); break;
        case DEMO_GAMEPAL: dat.add_palette(o.name, pal); break;
        case DEMO_POWERUP: add_sample(dat, o.name, make_powerup()); break;
        case DEMO_SHIP_PLAYER2: dat.add_bitmap(o.name, art.ship[1]); break;
        case DEMO_SHIP_PLAYER1: dat.add_bitmap(o.name, art.ship[0]); break;
        case DEMO_SMOKE: dat.add_bitmap(o.name, art.smoke); break;
        case DEMO_TICK: add_sample(dat, o.name, make_tick()); break;
        // Reserved rows still get a small text object, so that the objects after them keep the
        // positions their constants name.
        case DEMO_RESERVED9:
        case DEMO_RESERVED10:
        case DEMO_RESERVED11:
        case DEMO_RESERVED12:
        case DEMO_RESERVED16: add_text(dat, o.name, "DATA", "reserved"); break;
        }
    }
}

// The text always takes index 0, so frame i ends up at index i + 1. An empty frame list leaves a
// bank with the text alone.
void build_bank(DatWriter &dat, const std::string &anim_text, const std::vector<BITMAP *> &frames)
{
    add_text(dat, "ANIM", "ANIM", anim_text);
    for (size_t i = 0; i < frames.size(); i++)
        dat.add_bitmap("FRAME" + std::to_string(i), frames[i]);
}

void build_weapons(DatWriter &dat, const ShooterArt &art)
{
    // Pictures go in before the sounds, and the contact sheet counts on finding bitmaps at indices
    // 0 to 4.
    for (const auto &[name, bmp] : art.shots)
        dat.add_bitmap(name, bmp);
    add_sample(dat, "NORMAL_SHOT", make_shot(SHOT_NORMAL));
    add_sample(dat, "RAPID_SHOT", make_shot(SHOT_RAPID));
    add_sample(dat, "LASER1_SHOT", make_shot(SHOT_LASER1));
    add_sample(dat, "LASER2_SHOT", make_shot(SHOT_LASER2));
    add_sample(dat, "LASER3_SHOT", make_shot(SHOT_LASER3));
}

std::vector<std::pair<std::string, std::string>> weapon_files()
{
    // Offsets count in half ship heights from the centre (0 1 is the nose);
    // speeds in pixels per second, lives and delays in 10 ms ticks.
    const std::string dat = "data/weapons.dat#";
    // Coordinates, speeds and power come in as text and are written unchanged, where
    // std::to_string would turn 1.5 into 1.500000. A life of 110 ticks is 1.1 s, so at 420 pixels
    // per second the normal bullet covers 462 pixels.
    auto cannon = [&](const char *coord, const char *velocity, int life, const char *power, const char *image,
                      bool additive) {
        std::string s = "[Cannon]\nCoord=" + std::string(coord) + "\nVelocity=" + velocity +
                        "\nLife=" + std::to_string(life) + "\nPower=" + power + "\n";
        // Only additive shots get the ALPHA property and a falling alpha; the others keep a speed
        // of 0.
        s += additive ? "Alpha=255\nAlphaSpeed=-3\nProperties=ALPHA\n" : "Alpha=255\nAlphaSpeed=0\n";
        s += "NumImages=1\nImages=" + dat + image + "\n";
        return s;
    };
    // The title becomes a # line at the top. A delay of 22 ticks is 220 ms, about 4.5 shots a
    // second; rapid fire's 7 ticks spend its 120 shots in about 8.4 s.
    auto weapon = [&](const char *title, int delay, int ammo, const char *sound) {
        return "# " + std::string(title) + "\n[Weapon]\nCoord=0 0\nShotDelay=" + std::to_string(delay) +
               "\nAmmo=" + std::to_string(ammo) + "\nSound=" + dat + sound + "\n";
    };
    // Each text is one weapon block followed by its cannons. Side cannons come in mirrored pairs,
    // so a change to one needs the opposite sign in the other. In the third laser's fan, 40 pixels
    // per second sideways over 72 ticks drifts about 29 pixels while the beam flies 461 forward.
    return {
        {"normalgun.wpn", weapon("Normal gun: one cannon, never runs dry", 22, -1, "NORMAL_SHOT") +
                              cannon("0 1", "0 420", 110, "1.0", "NORMAL_BULLET", false)},
        {"rapidfire.wpn", weapon("Rapid fire: a short delay, 120 shots per pick-up", 7, 120, "RAPID_SHOT") +
                              cannon("0 1", "0 520", 80, "1.0", "RAPID_BULLET", false)},
        {"laser.wpn", weapon("Laser, first level: one glowing beam", 18, -1, "LASER1_SHOT") +
                          cannon("0 1", "0 600", 70, "1.5", "LASER1_BULLET", true)},
        {"laser2.wpn", weapon("Laser, second level: twin beams from the wings", 16, -1, "LASER2_SHOT") +
                           cannon("0.45 0.6", "0 620", 70, "2.0", "LASER2_BULLET", true) +
                           cannon("-0.45 0.6", "0 620", 70, "2.0", "LASER2_BULLET", true)},
        {"laser3.wpn", weapon("Laser, third level: three beams in a fan", 14, -1, "LASER3_SHOT") +
                           cannon("0 1", "0 660", 72, "2.5", "LASER3_BULLET", true) +
                           cannon("0.85 0.4", "40 640", 72, "2.5", "LASER3_BULLET", true) +
                           cannon("-0.85 0.4", "-40 640", 72, "2.5", "LASER3_BULLET", true)},
    };
}
