// The game loop: the input task's steering, braking, firing and pause key on
// scripted key states, and whole games of DoGame run headless on a dummy
// display, one frame per 10 ms of GameTime, driven by a task of the test.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

#include "data.h"
#include "drs.h"
#include "effect.h"
#include "game.h"
#include "game_fixture.h"
#include "gfx.h"
#include "gtime.h"
#include "input.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "sfx.h"
#include "star.h"
#include "startup.h"
#include "weapon.h"

namespace {

const int KEYS[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_RCONTROL, KEY_F12, KEY_ESC};

void release_keys()
{
    for (int k : KEYS)
        key[k] = 0;
}

// Players steered by the arrow keys and right Control, as player 1's defaults.
struct Steering : ::testing::Test {
    WEAPON *gun = nullptr;

    void SetUp() override
    {
        reset_game_record();
        GamePaused = 0;
        release_keys();
        gun = create_weapon();
        gun->ammo = 10;
    }
    void TearDown() override
    {
        release_keys();
        clear_players();
        clear_particles();
        destroy_weapon(gun);
        reset_game_record();
        GamePaused = 0;
    }
    PLAYER *player_in(int slot)
    {
        PLAYER *p = create_player();
        set_player_property(p, PLAYER_ALIVE);
        p->input = create_input(INPUT_TYPE_KEYBOARD);
        set_input_key(p->input, INPUT_UP, KEY_UP);
        set_input_key(p->input, INPUT_DOWN, KEY_DOWN);
        set_input_key(p->input, INPUT_LEFT, KEY_LEFT);
        set_input_key(p->input, INPUT_RIGHT, KEY_RIGHT);
        set_input_key(p->input, INPUT_FIRE, KEY_RCONTROL);
        add_player_weapon(p, gun);
        Game.players[slot] = p;
        return p;
    }
};

float speed(const PARTICLE *p)
{
    return std::sqrt(p->vx * p->vx + p->vy * p->vy);
}

// Thrust adds 40 px/s along the nose and caps the speed at 300 only in a run
// that thrusts; Down divides the velocity by 1.5; Up wins over Down.
TEST_F(Steering, ThrustAndBrake)
{
    struct Case {
        const char *what;
        std::vector<int> held;
        float angle, vx, vy;   // before
        int runs;
        float want_vx, want_vy;
    } cases[] = {
        {"thrust from rest, nose up", {KEY_UP}, 0, 0, 0, 1, 0, -40},
        {"thrust from rest, nose right", {KEY_UP}, static_cast<float>(M_PI / 2), 0, 0, 1, 40, 0},
        {"thrust at the limit along the flight", {KEY_UP}, 0, 0, -300, 3, 0, -300},
        {"thrust across a flight at 300", {KEY_UP}, static_cast<float>(M_PI / 2), 0, -300, 1,
         static_cast<float>(40 * 300 / std::sqrt(40.0 * 40 + 300 * 300)),
         static_cast<float>(-300 * 300 / std::sqrt(40.0 * 40 + 300 * 300))},
        {"no thrust keeps a speed above the limit", {}, 0, 400, 0, 2, 400, 0},
        {"one brake", {KEY_DOWN}, 0, 0, -300, 1, 0, -200},
        {"two brakes", {KEY_DOWN}, 0, 0, -300, 2, 0, -133.333f},
        {"three brakes", {KEY_DOWN}, 0, 0, -300, 3, 0, -88.889f},
        {"braking a sideways drift", {KEY_DOWN}, 1, 90, 30, 1, 60, 20},
        {"Up and Down thrust", {KEY_UP, KEY_DOWN}, 0, 0, -100, 1, 0, -140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_players();
        PARTICLE *ship = get_player_particle(player_in(0));
        set_particle_angle(ship, c.angle);
        set_particle_velocity(ship, c.vx, c.vy);
        for (int k : c.held)
            key[k] = 1;
        for (int r = 0; r < c.runs; r++)
            EXPECT_EQ(game_input(0), 0);
        release_keys();
        EXPECT_NEAR(ship->vx, c.want_vx, 1e-3);
        EXPECT_NEAR(ship->vy, c.want_vy, 1e-3);
    }
}

TEST_F(Steering, ThrustNeverLeavesTheShipFasterThanTheLimit)
{
    PARTICLE *ship = get_player_particle(player_in(0));
    key[KEY_UP] = 1;
    for (int r = 0; r < 40; r++) {
        set_particle_angle(ship, static_cast<float>(r * 0.1));
        game_input(0);
        EXPECT_LE(speed(ship), 300.0f + 1e-3f) << "run " << r;
    }
    EXPECT_NEAR(speed(ship), 300.0f, 1e-3f);
}

// Left wins over Right; with neither the ship stops turning at once.
TEST_F(Steering, Turning)
{
    struct Case {
        std::vector<int> held;
        fixed rotation;
    } cases[] = {
        {{KEY_LEFT}, -itofix(200)}, {{KEY_RIGHT}, itofix(200)}, {{KEY_LEFT, KEY_RIGHT}, -itofix(200)}, {{}, 0},
    };
    PARTICLE *ship = get_player_particle(player_in(0));
    for (const Case &c : cases) {
        set_particle_rotation_speed(ship, itofix(77));
        for (int k : c.held)
            key[k] = 1;
        game_input(0);
        release_keys();
        EXPECT_EQ(ship->rotation_speed, c.rotation) << c.held.size() << " keys held";
    }
}

// Fire asks the player to shoot (a shot of the ten is used); while the gun's
// delay runs, holding Fire shoots nothing.
TEST_F(Steering, FireShootsWhenTheGunIsReady)
{
    PLAYER *p = player_in(0);
    game_input(0);
    EXPECT_EQ(get_player_ammo(p), 10) << "Fire not held";
    key[KEY_RCONTROL] = 1;
    game_input(0);
    EXPECT_EQ(get_player_ammo(p), 9);
    set_player_next_shot_delay(p, 3);
    game_input(0);
    EXPECT_EQ(get_player_ammo(p), 9);
}

// Both slots are steered, each by its own bindings; empty slots and lost
// ships are skipped.
TEST_F(Steering, OnlyLivingShipsAreSteered)
{
    PLAYER *lost = player_in(0);
    unset_player_property(lost, PLAYER_ALIVE);
    PLAYER *alive = player_in(1);
    key[KEY_UP] = 1;
    game_input(0);
    EXPECT_EQ(get_player_particle(lost)->vy, 0.0f);
    EXPECT_EQ(get_player_particle(alive)->vy, -40.0f);

    Game.players[0] = nullptr;
    game_input(0);
    EXPECT_EQ(get_player_particle(alive)->vy, -80.0f);
}

// F12 toggles the pause in every run it is down, and a paused run touches no ship.
TEST_F(Steering, PauseKeyTogglesAtEveryRunWhileHeld)
{
    PARTICLE *ship = get_player_particle(player_in(0));
    key[KEY_F12] = 1;
    key[KEY_UP] = 1;
    key[KEY_LEFT] = 1;
    int expected[] = {1, 0, 1, 0, 1};
    for (int run = 0; run < 5; run++) {
        game_input(0);
        EXPECT_EQ(GamePaused, expected[run]) << "run " << run;
    }
    EXPECT_EQ(ship->vy, -80.0f) << "thrust only in the two unpaused runs";

    key[KEY_F12] = 0;
    game_input(0);
    game_input(0);
    EXPECT_EQ(GamePaused, 1) << "released while paused";
    EXPECT_EQ(ship->vy, -80.0f);
    EXPECT_EQ(ship->rotation_speed, -itofix(200)) << "set in the last unpaused run and left alone";
}

// Whole games of DoGame. The game's data is stood in for by small made
// objects; the display is a dummy and the screen a memory bitmap. A task of
// the test, registered before DoGame and so run before the game's tasks in
// every poll, stands for one frame: it calls `each_frame` with the frame's
// number and moves GameTime on by 10 ms for the next poll.
struct Games : ::testing::Test {
    BITMAP *ship_image = nullptr, *rock = nullptr, *stand_in = nullptr;
    SAMPLE *sound = nullptr;
    WEAPON *gun = nullptr;
    struct Saved {
        BITMAP *player[2], *ast[9], *smoke, *dust, *bullet, *back, *screen;
        SAMPLE *boom, *tick, *engine, *power_up;
        FONT *digits;
        WEAPON *normal;
        int show_fps;
    } saved{};
    static std::function<void(int)> each_frame;
    static int frames;
    static int next_time;

    static int frame_task(int)
    {
        frames++;
        each_frame(frames);
        next_time += 10;
        GameTime = next_time;
        return 0;
    }

    void SetUp() override
    {
        set_color_depth(32);
        saved = {{PlayerBitmap[0], PlayerBitmap[1]}, {}, Smoke, Dust, Bullet, BackBuffer, screen,
                 Boom, Tick, Engine, PowerUp, DigitFont, NormalGun, ShowFPS};
        for (int i = 0; i < 9; i++)
            saved.ast[i] = Ast[i];
        ship_image = create_bitmap(16, 16);
        clear_to_color(ship_image, makecol(255, 255, 255));
        rock = create_bitmap(24, 24);
        clear_to_color(rock, makecol(128, 96, 64));
        sound = create_sample(8, 0, 11025, 16);
        gun = create_weapon();
        gun->ammo = -1;
        PlayerBitmap[0] = PlayerBitmap[1] = ship_image;
        for (BITMAP *&a : Ast)
            a = rock;
        Smoke = Dust = Bullet = ship_image;
        Boom = Tick = Engine = PowerUp = sound;
        DigitFont = font;
        NormalGun = gun;
        ShowFPS = 0;

        stand_in = create_bitmap(640, 480);
        screen = stand_in;
        DRS_SEAM seam = {stand_in, on_copy, this, 0};
        DRS_set_seam(&seam);
        ASSERT_EQ(DRS_init(2000, nullptr, 0), 0);
        BackBuffer = DRS_work;

        reset_game_record();
        GamePaused = 0;
        release_keys();
        frames = 0;
        each_frame = [](int) {};
        GameTime = 0;
        next_time = 11;
        GTIME_AddFunction(frame_task, 10, 0, 0);
        GameTime = next_time;
    }
    void TearDown() override
    {
        GTIME_RemoveFunction(frame_task, 0);
        release_keys();
        GamePaused = 0;
        DRS_exit();
        DRS_set_seam(nullptr);
        clear_effects();
        clear_players();
        clear_stars();
        clear_particles();
        reset_game_record();
        PlayerBitmap[0] = saved.player[0];
        PlayerBitmap[1] = saved.player[1];
        for (int i = 0; i < 9; i++)
            Ast[i] = saved.ast[i];
        Smoke = saved.smoke;
        Dust = saved.dust;
        Bullet = saved.bullet;
        BackBuffer = saved.back;
        screen = saved.screen;
        Boom = saved.boom;
        Tick = saved.tick;
        Engine = saved.engine;
        PowerUp = saved.power_up;
        DigitFont = saved.digits;
        NormalGun = saved.normal;
        ShowFPS = saved.show_fps;
        destroy_weapon(gun);
        destroy_sample(sound);
        destroy_bitmap(rock);
        destroy_bitmap(ship_image);
        destroy_bitmap(stand_in);
    }

    // Frames (numbered from 1) whose update copied the whole screen.
    std::vector<int> full_copies;
    static void on_copy(void *user, int what, BITMAP *dest, int x, int y, int w, int h)
    {
        Games *g = static_cast<Games *>(user);
        if (what == DRS_SEAM_BLIT && dest == g->stand_in && x == 0 && y == 0 && w == 640 && h == 480)
            g->full_copies.push_back(frames);
    }
};
std::function<void(int)> Games::each_frame;
int Games::frames = 0;
int Games::next_time = 0;

int vsyncs = 0;
void count_vsync()
{
    vsyncs++;
}

// Set-up as the first frame sees it: players, ships, hit points, guns and
// bindings, the star field from three draws per star, level 1.
TEST_F(Games, SetUpBeforeTheFirstFrame)
{
    FakeDisplay display(640, 480, count_vsync);
    struct Case {
        int players;
        float x[2], y[2];
    } cases[] = {{1, {320, 0}, {240, 0}}, {2, {213.333f, 426.667f}, {240, 240}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        Game.level_complete_timer = 123;
        Game.players[1] = reinterpret_cast<PLAYER *>(&saved);  // a stale slot from an earlier game
        std::srand(99);
        struct Drawn {
            int x, y, colour;
        };
        std::vector<Drawn> stars;
        for (int i = 0; i < 60; i++) {
            int g = std::rand() % 64 + 192;
            int y = std::rand() % 480;
            int x = std::rand() % 640;
            stars.push_back({x, y, makecol(g, g, g)});
        }
        std::srand(99);
        frames = 0;
        bool seen = false;
        each_frame = [&](int frame) {
            if (frame != 1)
                return;
            seen = true;
            for (int i = 0; i < 2; i++) {
                PLAYER *p = Game.players[i];
                if (i >= c.players) {
                    EXPECT_EQ(p, nullptr);
                    continue;
                }
                ASSERT_NE(p, nullptr);
                float x, y;
                get_player_coord(p, &x, &y);
                EXPECT_NEAR(x, c.x[i], 1e-3) << "player " << i + 1;
                EXPECT_NEAR(y, c.y[i], 1e-3) << "player " << i + 1;
                EXPECT_EQ(get_player_hp(p), 5);
                EXPECT_EQ(get_player_maxhp(p), 10);
                EXPECT_NE(get_player_property(p, PLAYER_ALIVE), 0);
                EXPECT_EQ(p->num_weapons, 1);
                EXPECT_EQ(get_player_weapon(p), gun);
                EXPECT_NE(p->input, nullptr);
                EXPECT_EQ(get_player_particle(p)->bitmaps[0], ship_image);
            }
            ASSERT_EQ(NumStars, 60);
            for (int i = 0; i < 60; i++) {
                EXPECT_EQ(Star[i]->colour, stars[i].colour) << "star " << i;
                // Stars near the centre are pushed off it; the rest stand where drawn.
                if (std::abs(stars[i].x - 320) > 9 && std::abs(stars[i].y - 240) > 9) {
                    EXPECT_EQ(fixtoi(Star[i]->x), stars[i].x) << "star " << i;
                    EXPECT_EQ(fixtoi(Star[i]->y), stars[i].y) << "star " << i;
                }
            }
            EXPECT_EQ(Game.level, 1);
            EXPECT_EQ(Game.level_complete_timer, TIMER_OFF);
            EXPECT_GE(Game.num_asteroids, 1);
            key[KEY_ESC] = 1;
        };
        DoGame(c.players);
        EXPECT_TRUE(seen);
        release_keys();
    }
}

// Everything the game made is gone afterwards, and the input task with it.
TEST_F(Games, EndOfGameLeavesNothingBehind)
{
    FakeDisplay display(640, 480, count_vsync);
    each_frame = [](int frame) {
        if (frame == 1)
            add_effect(get_player_particle(Game.players[0]), 0, 0, 30, makecol(255, 0, 0), 0, 0, 10);
        if (frame == 3)
            key[KEY_ESC] = 1;
    };
    DoGame(2);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Game.asteroids, nullptr);
    EXPECT_EQ(NumParticles, 0);
    EXPECT_EQ(NumStars, 0);
    EXPECT_EQ(NumRays, 0);
    EXPECT_EQ(NumEffects, 0);
    EXPECT_EQ(get_player_count(), 0);

    // game_input is no longer registered: F12 held through polls toggles nothing.
    release_keys();
    key[KEY_F12] = 1;
    for (int i = 0; i < 5; i++) {
        GameTime = next_time += 60;
        GTIME_Poll();
    }
    EXPECT_EQ(GamePaused, 0);
}

// What the game's sounds saw of the game when they played.
struct SoundEvent {
    SFX_ACTION action;
    const SAMPLE *spl;
    int vol, freq, loop;
    int players, stars, effects, asteroids;
    bool operator==(const SoundEvent &o) const
    {
        return action == o.action && spl == o.spl && vol == o.vol && freq == o.freq && loop == o.loop &&
               players == o.players && stars == o.stars && effects == o.effects && asteroids == o.asteroids;
    }
};
std::ostream &operator<<(std::ostream &os, const SoundEvent &e)
{
    static const char *const actions[] = {"play", "adjust", "stop"};
    return os << actions[e.action] << " vol " << e.vol << " freq " << e.freq << " loop " << e.loop << " players "
              << e.players << " stars " << e.stars << " effects " << e.effects << " asteroids " << e.asteroids;
}
std::vector<SoundEvent> sounds;
void record(const SFX_CALL &call)
{
    EXPECT_EQ(call.pan, call.action == SFX_STOP ? 0 : 128);
    sounds.push_back({call.action, call.sample, call.vol, call.freq, call.loop, get_player_count(), NumStars,
                      NumEffects, Game.asteroids ? Game.num_asteroids : -1});
}

// The engine starts looping quietly once the players exist and before the
// stars, and the level's explosion follows its asteroids; at the end the
// engine stops first, and both ticks (no score entered the table) sound while
// the game's rings, asteroids and players still exist.
TEST_F(Games, SoundsMarkTheOrderOfSetUpAndEnd)
{
    FakeDisplay display(640, 480, count_vsync);
    SAMPLE *engine = create_sample(8, 0, 11025, 16);
    SAMPLE *tick = create_sample(8, 0, 11025, 16);
    Engine = engine;
    Tick = tick;
    sounds.clear();
    SFX_SetHook(record);
    int asteroids = 0;
    each_frame = [&](int frame) {
        if (frame == 1) {
            add_effect(nullptr, 100, 100, 30, makecol(255, 0, 0), 0, 0, 1);
            asteroids = Game.num_asteroids;
        }
        if (frame == 2)
            key[KEY_ESC] = 1;
    };
    DoGame(2);
    SFX_SetHook(nullptr);
    std::vector<SoundEvent> expected = {
        {SFX_PLAY, engine, 1, 1000, TRUE, 2, 0, 0, -1},
        {SFX_PLAY, Boom, 255, 2000, FALSE, 2, 60, 0, 1},
        {SFX_STOP, engine, 0, 0, 0, 2, 60, 1, asteroids},
        {SFX_PLAY, tick, 255, 1000, FALSE, 2, 60, 1, asteroids},
        {SFX_PLAY, tick, 255, 1000, FALSE, 2, 60, 1, asteroids},
    };
    EXPECT_EQ(sounds, expected);
    Engine = Tick = sound;
    destroy_sample(engine);
    destroy_sample(tick);
}

// Esc ends a paused game too, and the next game starts paused.
TEST_F(Games, PauseOutlivesTheGame)
{
    FakeDisplay display(640, 480, count_vsync);
    GamePaused = 1;
    each_frame = [](int frame) {
        if (frame == 2)
            key[KEY_ESC] = 1;
    };
    DoGame(1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(GamePaused, 1);
}

// The loop goes on while the game-over countdown is above 0 (TIMER_OFF
// included) and stops after the frame in which it reaches 0.
TEST_F(Games, GameOverCountdownEndsTheLoop)
{
    FakeDisplay display(640, 480, count_vsync);
    each_frame = [](int frame) {
        for (PLAYER *p : Game.players)
            if (p)
                unset_player_property(p, PLAYER_ALIVE);  // no ship holds the countdown up
        if (frame == 1)
            Game.game_over_timer = TIMER_OFF;
        if (frame == 5)
            Game.game_over_timer = 100;
        if (frame == 9)
            Game.game_over_timer = 0;
        if (frame > 50)
            key[KEY_ESC] = 1;  // a broken countdown must not hang the test
    };
    DoGame(1);
    EXPECT_LE(frames, 9 + 10) << "ended by the countdown, not by Esc";
    EXPECT_GE(frames, 9);
}

// The first frame is copied whole, then once whenever GameTime enters a new
// second; without ShowFPS every frame waits for the retrace.
TEST_F(Games, FullCopyOnTheFirstFrameAndOncePerSecond)
{
    FakeDisplay display(640, 480, count_vsync);
    vsyncs = 0;
    each_frame = [](int frame) {
        if (frame == 210)
            key[KEY_ESC] = 1;
    };
    DoGame(1);
    ASSERT_EQ(frames, 210);
    // Frame n updates at GameTime 10 n + 11: seconds begin in frames 99 and 199.
    EXPECT_EQ(full_copies, (std::vector<int>{1, 99, 199}));
    EXPECT_EQ(vsyncs, 210);
}

// With ShowFPS the rate line replaces the wait: 0.00 for the first 31 frames,
// then 32 frames over the 320 ms they took.
TEST_F(Games, FrameRateLine)
{
    FakeDisplay display(640, 480, count_vsync);
    vsyncs = 0;
    ShowFPS = 1;
    std::vector<int> wrong;
    BITMAP *expected = create_bitmap(128, 8);
    auto shows = [&](const char *text) {
        clear_to_color(expected, 0);
        textout_ex(expected, font, text, 0, 0, makecol(255, 255, 255), -1);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 128; x++) {
                int want = getpixel(expected, x, y) ? makecol(255, 255, 255) : -1;
                int have = getpixel(stand_in, x, 470 + y);
                if (want != -1 && have != want)
                    return false;
                if (want == -1 && have == makecol(255, 255, 255))
                    return false;
            }
        return true;
    };
    // The task of frame n sees the screen as frame n - 1 left it.
    each_frame = [&](int frame) {
        if (frame >= 2 && frame <= 32 && !shows("FPS: 0.00"))
            wrong.push_back(frame - 1);
        if (frame >= 33 && frame <= 64 && !shows("FPS: 100.00"))
            wrong.push_back(frame - 1);
        if (frame == 64)
            key[KEY_ESC] = 1;
    };
    DoGame(1);
    destroy_bitmap(expected);
    EXPECT_EQ(wrong, std::vector<int>{});
    EXPECT_EQ(vsyncs, 0);
}

}  // namespace
