// One whole game frame on a busy level, headless in true colour: the 10 ms
// tasks twice and the rules task once (20 ms of play), the input task every
// other frame and a full repaint every 50th, as the game loop runs them; then
// DrawGame and the updater's copy to a stand-in memory screen.
//
// The level is level 12 with every asteroid split once (24 medium asteroids,
// too hard to break, so the field stays full), 300 dust and debris particles
// kept topped up, and two ships that hold Fire and turn, invincible so that
// they stay in play. The counters give the share of the frame's CPU time spent
// in the rules task (the collision pair loop is nearly all of it), in drawing
// the particles and in the updater (the frame start's repaint and the copy).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "asteroid.h"
#include "data.h"
#include "drs.h"
#include "effect.h"
#include "game.h"
#include "gfx.h"
#include "gtime.h"
#include "input.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "rules.h"
#include "scene.h"
#include "star.h"
#include "weapon.h"

namespace {

double cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

BITMAP *disc(int size, int r, int g, int b)
{
    BITMAP *bmp = create_bitmap(size, size);
    clear_to_color(bmp, bitmap_mask_color(bmp));
    circlefill(bmp, size / 2, size / 2, size / 2 - 1, makecol(r, g, b));
    circlefill(bmp, size / 3, size / 3, size / 6, makecol(r / 2, g / 2, b / 2));
    return bmp;
}

// A gun with one cannon firing a small additive bolt every 6 ticks.
WEAPON *make_gun()
{
    WEAPON *w = create_weapon();
    CANNON *c = static_cast<CANNON *>(std::calloc(1, sizeof(CANNON)));
    c->coord_y = 1;
    c->velocity_y = 400;
    c->life = 80;
    c->power = itofix(1);
    c->alpha = 255;
    c->images = static_cast<BITMAP **>(std::calloc(1, sizeof(BITMAP *)));
    c->images[0] = disc(6, 120, 160, 255);
    c->num_images = 1;
    c->properties = CANNON_ALPHA;
    w->cannons = static_cast<CANNON **>(std::calloc(1, sizeof(CANNON *)));
    w->cannons[0] = c;
    w->num_cannons = 1;
    w->shot_delay = 6;
    w->ammo = -1;
    return w;
}

void add_dust(BITMAP *image)
{
    PARTICLE *p = create_particle();
    add_particle_bitmap(p, image);
    set_particle_coord(p, static_cast<float>(std::rand() % 640), static_cast<float>(std::rand() % 480));
    set_particle_velocity(p, static_cast<float>(std::rand() % 80 - 40), static_cast<float>(std::rand() % 80 - 40));
    set_particle_property(p, PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_ADDITIVE | PARTICLE_FADE);
    set_particle_life(p, 100 + std::rand() % 100);
    set_particle_alpha(p, 255);
    p->alpha_speed = -1;
    set_particle_type(p, std::rand() % 2 ? PTYPE_DUST : PTYPE_DEBRIS);
}

int count_dust()
{
    int n = 0;
    for (int i = 0; i < NumParticles; i++)
        if (Particle[i]->type == PTYPE_DUST || Particle[i]->type == PTYPE_DEBRIS)
            n++;
    return n;
}

// The busy level, set up on construction and torn down on destruction.
struct BusyLevel {
    BITMAP *stand_in, *rocks[9], *ship, *dust;
    WEAPON *gun;
    const int fire_keys[2] = {KEY_RCONTROL, KEY_SPACE};
    long frames = 0;

    BusyLevel()
    {
        if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            std::abort();
        set_color_depth(32);
        stand_in = create_bitmap(640, 480);
        ship = disc(24, 200, 200, 255);
        dust = disc(4, 255, 200, 120);
        for (int i = 0; i < 9; i++) {
            rocks[i] = disc(i % 3 == 0 ? 96 : i % 3 == 1 ? 48 : 24, 140 + i * 10, 110, 80);
            Ast[i] = rocks[i];
        }
        PlayerBitmap[0] = PlayerBitmap[1] = Smoke = ship;
        Dust = dust;
        DigitFont = font;
        gun = make_gun();
        NormalGun = gun;

        DRS_SEAM seam = {stand_in, nullptr, nullptr, 0};
        DRS_set_seam(&seam);
        DRS_init(2000, nullptr, 0);
        BackBuffer = DRS_work;
        GamePaused = 0;
        GameTime = 0;
        std::srand(12);

        for (int i = 0; i < 60; i++) {
            int g = std::rand() % 64 + 192;
            int y = std::rand() % 480;
            create_star(std::rand() % 640, y, makecol(g, g, g));
        }
        for (int i = 0; i < 2; i++) {
            PLAYER *p = create_player();
            Game.players[i] = p;
            set_player_bitmap(p, ship);
            set_player_coord(p, 200.0f + 240 * i, 240);
            set_player_hp(p, 5, 10);
            set_player_property(p, PLAYER_ALIVE | PLAYER_INVINCIBLE);
            add_player_weapon(p, gun);
            p->input = create_input(INPUT_TYPE_KEYBOARD);
            set_input_key(p->input, INPUT_FIRE | INPUT_RIGHT, fire_keys[i]);
            key[fire_keys[i]] = 1;
        }
        InitLevel(12);
        // Split once: each large asteroid becomes two medium ones, too hard
        // to break within the benchmark.
        int n = Game.num_asteroids;
        ASTEROID **pieces = static_cast<ASTEROID **>(std::calloc(2 * n, sizeof(ASTEROID *)));
        int made = 0;
        for (int i = 0; i < n; i++) {
            for (int k = 0; k < 2; k++) {
                ASTEROID *a = create_asteroid(Game.asteroids[i]->type, 1);
                add_particle_bitmap(a->particle, Ast[a->type * 3 + 1]);
                a->hp = itofix(30000);
                pieces[made++] = a;
            }
            destroy_asteroid(Game.asteroids[i]);
        }
        std::free(Game.asteroids);
        Game.asteroids = pieces;
        Game.num_asteroids = made;
        Game.title_timer = TIMER_OFF;
    }
    ~BusyLevel()
    {
        for (int k : fire_keys)
            key[k] = 0;
        ClearGameField();
        DRS_exit();
        DRS_set_seam(nullptr);
        destroy_weapon(gun);
        NormalGun = nullptr;
        for (BITMAP *&a : Ast)
            a = nullptr;
        PlayerBitmap[0] = PlayerBitmap[1] = Smoke = Dust = nullptr;
        BackBuffer = nullptr;
        for (BITMAP *b : rocks)
            destroy_bitmap(b);
        destroy_bitmap(ship);
        destroy_bitmap(dust);
        destroy_bitmap(stand_in);
    }

    // Keeps the dust at 300 and the ships invincible; not part of a frame.
    void top_up()
    {
        while (count_dust() < 300)
            add_dust(dust);
        for (PLAYER *p : Game.players)
            set_player_invincibility(p, 1000);
    }
    // The 10 ms tasks twice; returns the CPU seconds of the rules task after them.
    double tasks()
    {
        for (int tick = 0; tick < 2; tick++) {
            move_particles(0);
            process_effects(0);
            process_stars(0);
            manage_players(0);
        }
        double t = cpu_seconds();
        play_game(0);
        t = cpu_seconds() - t;
        if (frames % 2 == 0)
            game_input(0);
        GameTime = GameTime.load() + 20;
        return t;
    }
    void update()
    {
        if (frames++ % 50 == 0)
            DRS_restart();
        DRS_update_screen();
    }
};

// CPU seconds of the parts of one frame.
struct FrameTimes {
    double rules, updater, total;
};

// One frame as the game loop runs it.
FrameTimes run_frame(BusyLevel &level)
{
    level.top_up();
    double t0 = cpu_seconds();
    DRS_start_frame();
    double t1 = cpu_seconds();
    double rules = level.tasks();
    DrawGame();
    double t2 = cpu_seconds();
    level.update();
    double t3 = cpu_seconds();
    return {rules, (t1 - t0) + (t3 - t2), t3 - t0};
}

// The frame as the game loop runs it.
void BM_GameFrame(benchmark::State &state)
{
    BusyLevel level;
    double rules = 0, updater = 0, total = 0;
    for (auto _ : state) {
        FrameTimes t = run_frame(level);
        rules += t.rules;
        updater += t.updater;
        total += t.total;
    }
    state.counters["frames_per_cpu_s"] = benchmark::Counter(static_cast<double>(level.frames) / total);
    state.counters["rules_share"] = benchmark::Counter(rules / total);
    state.counters["updater_share"] = benchmark::Counter(updater / total);
    state.counters["particles"] = benchmark::Counter(NumParticles);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// The worst weapons the reader accepts, read from a file that asks for
// `cannons` cannons: unlimited ammunition, bullets drawn additively in the
// size of the game's largest (7 x 22) and fanned out over the field. A row
// gives the bullets' power, how many of the three cannons kept have a solid
// image, the delay between shots and the bullets' life; the worst rows fire at
// every chance with the longest life. A wholly transparent image hits nothing,
// so every bullet lives its whole life: the most bullets a held trigger can
// keep in play. A solid one at the top power breaks every asteroid it touches,
// levels follow one another as fast as the ships clear them, and every hit
// throws the most dust a hit can; with one solid cannon among transparent
// ones, the most dust meets the most bullets. The last row fires as the
// game's own strongest weapon, the third laser, does, for comparison.
struct WorstWeaponRow {
    const char *label;
    const char *power;
    int solid;       // cannon k has a solid image when k % 3 < solid
    int shot_delay;  // 10 ms ticks
    int life;        // 10 ms ticks
    int warm_up_ms;  // game time of firing before the frames are timed
};
const WorstWeaponRow WorstWeaponRows[] = {
    {"bullets that hit nothing", "2.5", 0, 0, 1000, 10000},
    {"power 100, hitting", "100", 3, 0, 1000, 40000},
    {"power 100, one cannon hitting", "100", 1, 0, 1000, 40000},
    {"as the third laser", "2.5", 3, 14, 72, 40000},
};

// NULL when the files cannot be written.
WEAPON *load_worst_weapon(int cannons, const WorstWeaponRow &row)
{
    char dir[] = "/tmp/ruvo-worst-weapon-XXXXXX";
    if (!mkdtemp(dir))
        return nullptr;
    const std::string dir_name = dir;
    const std::string images[2] = {dir_name + "/blank.bmp", dir_name + "/bolt.bmp"};
    const std::string file = dir_name + "/worst.wpn";
    bool written = true;
    for (int solid = 0; solid < 2; solid++) {
        BITMAP *bolt = create_bitmap(7, 22);
        clear_to_color(bolt, solid ? makecol(255, 80, 80) : bitmap_mask_color(bolt));
        written = save_bitmap(images[solid].c_str(), bolt, nullptr) == 0 && written;
        destroy_bitmap(bolt);
    }

    std::string text = "[Weapon]\nShotDelay=" + std::to_string(row.shot_delay) + "\nAmmo=-1\n";
    for (int k = 0; k < cannons; k++)
        text += "[Cannon]\nCoord=0 1\nVelocity=" + std::to_string(k % 21 * 20 - 200) + " 660\nLife=" +
                std::to_string(row.life) + "\nPower=" + row.power + "\nAlpha=255\nNumImages=1\nImages=" +
                images[k % 3 < row.solid] + "\nProperties=ALPHA\n";
    WEAPON *w = nullptr;
    if (FILE *f = std::fopen(file.c_str(), "w")) {
        written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && written;
        if (std::fclose(f) == 0 && written)
            w = load_weapon(file.c_str());
    }
    for (const std::string &image : images)
        unlink(image.c_str());
    unlink(file.c_str());
    rmdir(dir);
    return w;
}

// Both ships firing a worst weapon on the busy level, timed once the row's
// warm-up of firing has passed: for bullets that hit nothing, ten seconds
// (the longest life), when their count is steady; for hitting ones, long
// enough for the levels to climb, since each level has one asteroid more and
// so throws more dust. The hitting rows give the busy level's asteroids their
// usual hit points. frame_budget_share is a frame's CPU time over the 16.7 ms
// of a 60 Hz frame, though the frame here holds 20 ms of game time and the
// ships fire every 40 ms, not every 50 ms as in the game;
// slowest_frame_share is the slowest timed frame's, and most_particles the
// most particles listed after any frame, the warm-up's included.
void BM_GameFrameWorstWeapon(benchmark::State &state)
{
    const WorstWeaponRow &row = WorstWeaponRows[state.range(1)];
    state.SetLabel(row.label);
    BusyLevel level;
    WEAPON *worst = load_worst_weapon(static_cast<int>(state.range(0)), row);
    if (!worst || worst->num_cannons == 0 || !worst->cannons[0]->images[0]) {
        state.SkipWithError("the worst weapon did not load");
        destroy_weapon(worst);
        return;
    }
    for (PLAYER *p : Game.players) {
        remove_all_player_weapons(p);
        add_player_weapon(p, worst);
    }
    if (row.solid > 0)
        for (int i = 0; i < Game.num_asteroids; i++)
            Game.asteroids[i]->hp = Game.asteroids[i]->start_hp;
    int most_particles = 0;
    for (int f = 0; f < row.warm_up_ms / 20; f++) {
        run_frame(level);
        most_particles = std::max(most_particles, NumParticles);
    }
    double rules = 0, total = 0, slowest = 0;
    long frames = 0;
    for (auto _ : state) {
        FrameTimes t = run_frame(level);
        rules += t.rules;
        total += t.total;
        slowest = std::max(slowest, t.total);
        most_particles = std::max(most_particles, NumParticles);
        frames++;
    }
    int bullets = 0;
    for (int i = 0; i < NumParticles; i++)
        bullets += Particle[i]->type == PTYPE_BULLET;
    state.counters["cannons"] = benchmark::Counter(worst->num_cannons);
    state.counters["frame_budget_share"] = benchmark::Counter(total / frames / (1.0 / 60));
    state.counters["slowest_frame_share"] = benchmark::Counter(slowest / (1.0 / 60));
    state.counters["rules_share"] = benchmark::Counter(rules / total);
    state.counters["particles"] = benchmark::Counter(NumParticles);
    state.counters["most_particles"] = benchmark::Counter(most_particles);
    state.counters["bullets"] = benchmark::Counter(bullets);
    state.counters["dust"] = benchmark::Counter(count_dust());
    state.counters["level"] = benchmark::Counter(Game.level);
    // The bullets borrow the weapon's images: they go first.
    ClearGameField();
    destroy_weapon(worst);
}
// A fixed count of timed frames, so that each row warms up once.
BENCHMARK(BM_GameFrameWorstWeapon)
    ->ArgNames({"cannons", "row"})
    ->ArgsProduct({{256}, {0, 1, 2, 3}})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// The same frame with the scene's layers drawn one by one instead of through
// DrawGame (the heads-up display left out), to time the particle drawing.
void BM_GameFrameParticleDrawing(benchmark::State &state)
{
    BusyLevel level;
    double drawing = 0, total = 0;
    for (auto _ : state) {
        level.top_up();
        double t0 = cpu_seconds();
        DRS_start_frame();
        level.tasks();
        clear(BackBuffer);
        draw_effects(BackBuffer);
        draw_stars(BackBuffer);
        double t1 = cpu_seconds();
        draw_particles(BackBuffer);
        double t2 = cpu_seconds();
        level.update();
        double t3 = cpu_seconds();
        drawing += t2 - t1;
        total += t3 - t0;
    }
    state.counters["particle_drawing_share"] = benchmark::Counter(drawing / total);
}
BENCHMARK(BM_GameFrameParticleDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
