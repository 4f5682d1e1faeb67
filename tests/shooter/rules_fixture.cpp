#include "rules_fixture.h"

#include <cstdlib>
#include <cstring>

// Sounds add up over a whole test; SetUp empties the list, and a test that checks case by case has
// to clear it in between.
std::vector<Sound> played_sounds;
std::vector<Adjust> engine_adjusts;

namespace {

// Keeps only the fields the tests compare; calls with any action other than play and adjust are
// dropped.
void record(const SFX_CALL &call)
{
    if (call.action == SFX_PLAY)
        played_sounds.push_back({call.sample, call.freq});
    else if (call.action == SFX_ADJUST)
        engine_adjusts.push_back({call.vol, call.pan, call.freq, call.loop});
}

// Samples the rules only pass on by identity; never played.
SAMPLE *dummy_sample()
{
    return create_sample(8, 0, 11025, 16);
}

// Registers the three power-up banks once for the test program, each with
// one 10 x 10 frame; the registry keeps them until exit.
void register_banks()
{
    // SetUp runs before each test but the registry outlasts them, so without this flag the same
    // names would be added again.
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char *name : {"Health", "RapidFire", "LaserGun"}) {
        ANIM *anim = create_anim();
        BITMAP *frame = create_bitmap(10, 10);
        clear_to_color(frame, 7);
        anim->bitmaps = static_cast<BITMAP **>(std::malloc(sizeof(BITMAP *)));
        anim->bitmaps[0] = frame;
        anim->num_bitmaps = 1;
        anim->end_frame = itofix(1);
        add_anim(anim, name);
    }
}

void reset_world()
{
    // An ended game leaves freed players in the slots; the player list frees
    // every player still there with its weapon slots.
    Game.players[0] = Game.players[1] = nullptr;
    ClearGameField();
    GTIME_Remove();
    GameTime = 0;
    GamePaused = 0;
    // Comes after ClearGameField, because it overwrites the asteroid pointer and count along with
    // the rest.
    Game = GAME{};
    Game.title_timer = TIMER_OFF;
    Game.game_over_timer = TIMER_OFF;
    Game.level_complete_timer = TIMER_OFF;
    Game.level = 1;
}

}  // namespace

void RulesFixture::SetUp()
{
    // Set before any bitmap is made, so the images have 8 bits and colours such as 7 are palette
    // indexes.
    set_color_depth(8);
    register_banks();
    // Made at the first SetUp and shared by all tests. They are three separate samples so that a
    // recorded sound can be told by its pointer.
    static SAMPLE *boom = dummy_sample(), *engine = dummy_sample(), *power_up = dummy_sample();
    Boom = boom;
    Engine = engine;
    PowerUp = power_up;
    Dust = square(2, 5);
    Smoke = square(3, 6);
    // The sides repeat as 40, 20 and 10 px, so each asteroid size from 0 to 2 is half as wide as
    // the one before.
    for (int i = 0; i < 9; i++)
        Ast[i] = square(40 >> (i % 3), 3);
    WEAPON *all[] = {&guns_.normal, &guns_.rapid, &guns_.laser, &guns_.laser2, &guns_.laser3};
    for (WEAPON *w : all)
        w->ammo = 50;
    // Has to follow the loop, which gives each gun 50.
    guns_.normal.ammo = -1;
    NormalGun = &guns_.normal;
    RapidFireGun = &guns_.rapid;
    LaserGun = &guns_.laser;
    Laser2Gun = &guns_.laser2;
    Laser3Gun = &guns_.laser3;
    played_sounds.clear();
    engine_adjusts.clear();
    SFX_SetHook(record);
    reset_world();
    // The rules task as the game loop registers it, last run at 0. The clock
    // runs a task once more than its interval has passed, so it stands 1 ms
    // ahead: every 20 ms step of runs() is then exactly one run.
    GTIME_AddFunction(play_game, 20, 0, 0);
    GameTime = 1;
}

void RulesFixture::TearDown()
{
    reset_world();
    SFX_SetHook(nullptr);
    Boom = Engine = PowerUp = nullptr;
    Dust = Smoke = nullptr;
    for (BITMAP *&b : Ast)
        b = nullptr;
    NormalGun = RapidFireGun = LaserGun = Laser2Gun = Laser3Gun = nullptr;
    // images_ owns each bitmap made by square(), including those in Dust, Smoke and Ast, so each
    // is destroyed once, here.
    for (BITMAP *b : images_)
        destroy_bitmap(b);
    images_.clear();
}

// The bitmap stays with the fixture until TearDown; callers must not destroy it.
BITMAP *RulesFixture::square(int size, int colour)
{
    BITMAP *b = create_bitmap(size, size);
    clear_to_color(b, colour);
    images_.push_back(b);
    return b;
}

// Starts alive with 5 of 10 hit points. The slot is simply overwritten, so a ship already in it is
// neither freed nor taken off the player list.
PLAYER *RulesFixture::ship(int slot, float x, float y)
{
    PLAYER *p = create_player();
    set_player_bitmap(p, square(20, 4));
    set_player_coord(p, x, y);
    set_player_hp(p, 5, 10);
    set_player_property(p, PLAYER_ALIVE);
    add_player_weapon(p, NormalGun);
    select_player_weapon(p, NormalGun);
    Game.players[slot] = p;
    return p;
}

ASTEROID *RulesFixture::asteroid(float x, float y, int size, fixed hp)
{
    ASTEROID *a = create_asteroid(0, size);
    add_particle_bitmap(a->particle, Ast[size]);
    set_particle_coord(a->particle, x, y);
    // Velocity and spin are set to zero, so whatever create_asteroid gave them cannot affect a
    // test.
    set_particle_velocity(a->particle, 0, 0);
    a->particle->rotation_speed = 0;
    a->hp = hp;
    Game.asteroids = static_cast<ASTEROID **>(
        std::realloc(Game.asteroids, sizeof(ASTEROID *) * (size_t)(Game.num_asteroids + 1)));
    Game.asteroids[Game.num_asteroids++] = a;
    return a;
}

PARTICLE *RulesFixture::bullet(float x, float y, float vx, float vy, fixed power, PARTICLE *owner)
{
    PARTICLE *b = create_particle();
    add_particle_bitmap(b, square(4, 8));
    set_particle_coord(b, x, y);
    set_particle_velocity(b, vx, vy);
    set_particle_property(b, PARTICLE_LIFE | PARTICLE_COLLIDE);
    set_particle_life(b, 100);
    set_particle_type(b, PTYPE_BULLET);
    set_particle_power(b, power);
    set_particle_owner(b, owner);
    return b;
}

PARTICLE *RulesFixture::powerup(float x, float y, int type)
{
    PARTICLE *u = create_particle();
    add_particle_bitmap(u, square(10, 9));
    set_particle_coord(u, x, y);
    set_particle_property(u, PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_COLLIDE);
    set_particle_life(u, 1000);
    set_particle_type(u, type);
    return u;
}

int RulesFixture::count(int type)
{
    int n = 0;
    for (int i = 0; i < NumParticles; i++)
        n += Particle[i]->type == type;
    return n;
}

// With the clock at 1 and the task last run at 0, the first step gives 21, just past the interval
// of 20, and so one run.
void RulesFixture::runs(int n)
{
    for (int k = 0; k < n; k++) {
        GameTime = GameTime + 20;
        GTIME_Poll();
    }
}

// Leaves the generator n numbers into the sequence, so a caller that wants the game to see the
// same numbers must seed it again.
std::vector<int> RulesFixture::draws(unsigned seed, int n)
{
    std::srand(seed);
    std::vector<int> r;
    for (int k = 0; k < n; k++)
        r.push_back(std::rand());
    return r;
}
