// Players: the record and its list, hit points, invincibility, weapon slots,
// firing, the 10 ms task and the controls. Weapons are small records made
// here; firing goes through the real weapon_fire, so bullets are real particles.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc_fault.h"
#include "game.h"
#include "gtime.h"
#include "input.h"
#include "particle.h"
#include "player.h"
#include "temp_dir.h"
#include "weapon.h"

namespace {

// A gun of one cannon without images: each shot makes one frameless bullet.
struct Gun {
    CANNON cannon{};
    CANNON *cannons[1] = {&cannon};
    WEAPON weapon{};

    Gun(int ammo, int shot_delay)
    {
        cannon.velocity_y = 300;
        cannon.life = 50;
        weapon.ammo = ammo;
        weapon.shot_delay = shot_delay;
        weapon.cannons = cannons;
        weapon.num_cannons = 1;
    }
    // weapon.cannons points at this object's own array, which points at its own cannon. A copied
    // Gun would still refer to the first one's members, so copying is ruled out.
    Gun(const Gun &) = delete;
    Gun &operator=(const Gun &) = delete;
};

// Players, particles, the pause flag and the key array are globals that outlive a test. The
// fixture resets them before and after each one, so a test may leave its players listed and start
// from empty lists.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        // The reset comes before the frames are destroyed because particles keep pointers to their
        // bitmaps, and those particles must be gone first.
        reset();
        for (BITMAP *b : frames_)
            destroy_bitmap(b);
    }
    static void reset()
    {
        // Lifted first, so that a test which stopped early with a failing allocation still armed
        // cannot pass it on to the next.
        allow_allocations();
        // clear_players takes the ships out of the particle list along with their players;
        // clear_particles then removes what is left, such as bullets.
        clear_players();
        clear_particles();
        GamePaused = 0;
        // Allegro declares key as volatile, which memset does not accept, hence the cast. Clearing
        // it releases any key a test left held.
        std::memset(const_cast<char *>(key), 0, KEY_MAX);
    }
    // Runs the player task directly, without the game clock, so a test controls the exact number
    // of runs.
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            manage_players(0);
    }
    // Slot i of p, for reading its delay and ammunition.
    static SHIP_WEAPON *slot(PLAYER *p, int i) { return p->weapons[i]; }
    // The weapons in slot order, duplicates included, so one comparison checks contents, count and
    // order together.
    static std::vector<WEAPON *> held(PLAYER *p)
    {
        std::vector<WEAPON *> w;
        for (int i = 0; i < p->num_weapons; i++)
            w.push_back(p->weapons[i]->weapon);
        return w;
    }
    BITMAP *frame(int w, int h)
    {
        BITMAP *b = create_bitmap(w, h);
        EXPECT_NE(b, nullptr);
        frames_.push_back(b);
        return b;
    }

    Gun normal_gun_{-1, 20};   // unlimited
    // The arguments are ammunition and the delay after a shot in ticks: 30 shots 10 ticks apart
    // here, and 3 shots 5 ticks apart for the next gun.
    Gun laser_gun_{30, 10};
    Gun triple_gun_{3, 5};
    WEAPON *normal_ = &normal_gun_.weapon;
    WEAPON *laser_ = &laser_gun_.weapon;
    WEAPON *triple_ = &triple_gun_.weapon;

private:
    // Bitmaps belong to the test, not to the particles that show them, and are freed in TearDown.
    std::vector<BITMAP *> frames_;
};

TEST_F(PlayerTest, NewPlayerIsZeroedWithAListedShip)
{
    PLAYER *p = create_player();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->particle, nullptr);
    // find_particle answers -1 for a listed particle and 0 for any other, so this is a test for
    // presence and not an index.
    EXPECT_EQ(find_particle(p->particle), -1);
    EXPECT_EQ(p->particle->type, PTYPE_PLAYER);
    EXPECT_EQ(p->particle->property, PARTICLE_WRAP | PARTICLE_ROTATE | PARTICLE_COLLIDE);
    EXPECT_EQ(p->weapons, nullptr);
    EXPECT_EQ(p->input, nullptr);
    const int fields[] = {p->num_weapons, p->selected_weapon, p->invincibility, p->hp, p->maxhp,
                          p->score, p->shown_score, p->shown_hp, p->shown_ammo, p->shown_property,
                          p->property};
    for (int f : fields)
        EXPECT_EQ(f, 0);
    // The field itself is 0, but the getter reports at least 1, so a caller can divide by it.
    EXPECT_EQ(get_player_maxhp(p), 1);
    EXPECT_EQ(get_player_ammo_percent(p), 0);
    EXPECT_EQ(get_player_next_shot_delay(p), 0);
    EXPECT_EQ(player_fire(p), 0);
    EXPECT_EQ(get_player_count(), 1);
}

// Every operation takes a NULL player: setters do nothing, getters give 0.
TEST_F(PlayerTest, NullPlayerIsAccepted)
{
    PLAYER *n = nullptr;
    destroy_player(n);
    set_player_property(n, PLAYER_INVINCIBLE);
    unset_player_property(n, PLAYER_ALIVE);
    set_player_invincibility(n, 5);
    set_player_hp(n, 5, 10);
    add_player_score(n, 10);
    add_player_weapon(n, normal_);
    remove_player_weapon(n, normal_);
    remove_all_player_weapons(n);
    select_player_weapon(n, normal_);
    set_player_next_shot_delay(n, 3);
    load_player_input(n, 0);
    set_player_bitmap(n, nullptr);
    set_player_coord(n, 1, 2);
    // 7 is a marker: the two getters must leave the caller's variables untouched when there is no
    // player, not write 0 to them.
    float x = 7, y = 7;
    get_player_coord(n, &x, &y);
    get_player_velocity(n, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);

    // The mask -1 has all bits set, so the first entry asks for the whole property word.
    const int results[] = {get_player_property(n, -1), get_player_hp(n), get_player_score(n),
                           player_has_weapon(n, normal_), get_player_ammo_percent(n), get_player_ammo(n),
                           get_player_next_shot_delay(n), player_fire(n), player_get_input_up(n),
                           player_get_input_down(n), player_get_input_right(n), player_get_input_left(n),
                           player_get_input_fire(n)};
    for (int r : results)
        EXPECT_EQ(r, 0);
    // The exception among the integer getters: even without a player the maximum reads as 1.
    EXPECT_EQ(get_player_maxhp(n), 1);
    EXPECT_EQ(get_player_angle(n), 0.0f);
    EXPECT_EQ(get_player_weapon(n), nullptr);
    EXPECT_EQ(get_player_particle(n), nullptr);
}

// For either argument -1 means "leave it alone". A given maximum is stored first, then given hit
// points are limited by it and by 0. With 15 of 10 that gives 10. With 5 and a maximum of -5 the
// result is 0, not -5, so the floor of 0 has the last word.
TEST_F(PlayerTest, HitPointsTakeTheMaximumFirstAndClampTheHitPoints)
{
    struct Case {
        const char *what;
        int hp, maxhp;          // before
        int arg_hp, arg_maxhp;  // set_player_hp's arguments
        int want_hp, want_maxhp, want_get_maxhp;
    };
    const Case cases[] = {
        {"a new ship", 0, 0, 5, 10, 5, 10, 10},
        {"above the maximum", 0, 0, 15, 10, 10, 10, 10},
        {"damage below 0", 2, 10, -3, -1, 0, 10, 10},
        {"damage by one", 5, 10, 4, -1, 4, 10, 10},
        {"a pick-up at the maximum", 10, 10, 11, -1, 10, 10, 10},
        {"a smaller maximum alone does not clamp", 10, 10, -1, 4, 10, 4, 4},
        {"maximum 0", 3, 10, 5, 0, 0, 0, 1},
        {"a negative maximum is taken as it is", 3, 10, 5, -5, 0, -5, 1},
        {"-1 twice changes nothing", 3, 7, -1, -1, 3, 7, 7},
    };
    PLAYER *p = create_player();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight into the record, so that each row starts from its own state whatever
        // the row before left behind.
        p->hp = c.hp;
        p->maxhp = c.maxhp;
        set_player_hp(p, c.arg_hp, c.arg_maxhp);
        EXPECT_EQ(get_player_hp(p), c.want_hp);
        EXPECT_EQ(p->maxhp, c.want_maxhp);
        EXPECT_EQ(get_player_maxhp(p), c.want_get_maxhp);
    }
}

TEST_F(PlayerTest, ScoreAddsWithoutLimitOrSignTest)
{
    PLAYER *p = create_player();
    add_player_score(p, 150);
    add_player_score(p, -200);
    EXPECT_EQ(get_player_score(p), -50);
}

// The flag and the counter are separate fields. Setting the flag also loads the counter with 75
// and clearing it sets the counter to 0, while set_player_invincibility changes the counter alone.
TEST_F(PlayerTest, InvincibleFlagSetsAndClearsTheCounter)
{
    PLAYER *p = create_player();
    set_player_invincibility(p, 33);
    set_player_property(p, PLAYER_ALIVE);
    EXPECT_EQ(p->invincibility, 33) << "another flag leaves the counter alone";
    EXPECT_EQ(get_player_property(p, PLAYER_INVINCIBLE), 0) << "the counter alone sets no flag";

    set_player_property(p, PLAYER_ALIVE | PLAYER_INVINCIBLE);
    EXPECT_EQ(p->invincibility, 75);
    EXPECT_EQ(get_player_property(p, -1), PLAYER_ALIVE | PLAYER_INVINCIBLE);
    // Brings the counter down to 65, so that finding 75 after the flag is set again proves a
    // reload.
    ticks(10);
    set_player_property(p, PLAYER_INVINCIBLE);
    EXPECT_EQ(p->invincibility, 75) << "an invincible ship starts again";

    unset_player_property(p, PLAYER_INVINCIBLE);
    EXPECT_EQ(p->invincibility, 0);
    EXPECT_EQ(get_player_property(p, -1), PLAYER_ALIVE);
    unset_player_property(p, PLAYER_ALIVE);
    EXPECT_EQ(get_player_property(p, -1), 0);
}

// The task looks for 0 before it counts down. Run 75 takes the counter from 1 to 0 and leaves the
// flag; run 76 finds 0 and clears it. A counter of n therefore protects the ship for n runs and
// ends on the one after.
TEST_F(PlayerTest, InvincibilityEndsOnTheRunAfterTheCounterReachesZero)
{
    PLAYER *p = create_player();
    set_player_property(p, PLAYER_INVINCIBLE);
    ticks(75);
    EXPECT_EQ(p->invincibility, 0);
    EXPECT_NE(get_player_property(p, PLAYER_INVINCIBLE), 0) << "still invincible after 75 runs";
    ticks(1);
    EXPECT_EQ(get_player_property(p, PLAYER_INVINCIBLE), 0) << "cleared by the 76th run";

    // A level start: 200 ticks, cleared by the 201st run.
    set_player_property(p, PLAYER_INVINCIBLE);
    // Must follow the flag: setting the flag loads 75 and would overwrite a 200 given earlier.
    set_player_invincibility(p, 200);
    ticks(200);
    EXPECT_NE(get_player_property(p, PLAYER_INVINCIBLE), 0);
    ticks(1);
    EXPECT_EQ(get_player_property(p, PLAYER_INVINCIBLE), 0);
}

// Invincibility counts down only with its flag set, and a shot delay only in the selected slot. A
// pause stops both without losing their values.
TEST_F(PlayerTest, CountersCountOnlyWhileTheyMay)
{
    PLAYER *p = create_player();
    add_player_weapon(p, normal_);
    set_player_invincibility(p, 200);
    set_player_next_shot_delay(p, 4);
    ticks(3);
    EXPECT_EQ(p->invincibility, 200) << "no flag, no countdown";
    EXPECT_EQ(get_player_next_shot_delay(p), 1);

    // This also replaces the unused 200 by 75, which is why the paused runs below are compared
    // with 75.
    set_player_property(p, PLAYER_INVINCIBLE);
    GamePaused = 1;
    ticks(10);
    EXPECT_EQ(p->invincibility, 75) << "paused";
    EXPECT_EQ(get_player_next_shot_delay(p), 1) << "paused";
    GamePaused = 0;
    ticks(1);
    EXPECT_EQ(p->invincibility, 74);
    EXPECT_EQ(get_player_next_shot_delay(p), 0);
    ticks(1);
    EXPECT_EQ(get_player_next_shot_delay(p), 0) << "a delay stops at 0";
}

// Both counters end only at exactly 0: past it they keep falling.
TEST_F(PlayerTest, NegativeCountersKeepFalling)
{
    PLAYER *p = create_player();
    add_player_weapon(p, normal_);
    set_player_property(p, PLAYER_INVINCIBLE);
    set_player_invincibility(p, -1);
    set_player_next_shot_delay(p, -1);
    // Three runs take both counters from -1 to -4. Neither passes through 0, so the flag is not
    // cleared and the slot does not become ready.
    ticks(3);
    EXPECT_EQ(p->invincibility, -4);
    EXPECT_NE(get_player_property(p, PLAYER_INVINCIBLE), 0);
    EXPECT_EQ(get_player_next_shot_delay(p), -4);
    EXPECT_EQ(player_fire(p), 0) << "a negative delay never lets the slot fire";
}

TEST_F(PlayerTest, OnlyTheSelectedSlotCountsDown)
{
    PLAYER *p = create_player();
    add_player_weapon(p, normal_);
    add_player_weapon(p, laser_);
    // The delays are written into the slots because set_player_next_shot_delay reaches the
    // selected slot alone.
    slot(p, 0)->next_shot_delay = 4;
    slot(p, 1)->next_shot_delay = 7;
    ticks(2);
    EXPECT_EQ(slot(p, 0)->next_shot_delay, 2);
    EXPECT_EQ(slot(p, 1)->next_shot_delay, 7);
    // Changing weapons freezes the delay of the one put away: slot 0 keeps its remaining 2, while
    // slot 1 now goes from 7 to 5.
    select_player_weapon(p, laser_);
    ticks(2);
    EXPECT_EQ(slot(p, 0)->next_shot_delay, 2);
    EXPECT_EQ(slot(p, 1)->next_shot_delay, 5);
}

TEST_F(PlayerTest, AddedSlotIsFreshAndKeepsTheSelection)
{
    // -7 instead of the usual -1 shows that the value is copied and not normalised to one
    // "unlimited" number.
    Gun unlimited{-7, 1};
    PLAYER *p = create_player();
    // A null weapon adds no slot, so the count stays at 0.
    add_player_weapon(p, nullptr);
    EXPECT_EQ(p->num_weapons, 0);
    add_player_weapon(p, laser_);
    add_player_weapon(p, &unlimited.weapon);
    EXPECT_EQ(held(p), (std::vector<WEAPON *>{laser_, &unlimited.weapon}));
    EXPECT_EQ(p->selected_weapon, 0);
    EXPECT_EQ(slot(p, 0)->ammo, 30);
    EXPECT_EQ(slot(p, 1)->ammo, -7) << "negative ammunition is copied as it is";
    EXPECT_EQ(slot(p, 1)->next_shot_delay, 0);
    EXPECT_EQ(get_player_weapon(p), laser_);
    EXPECT_EQ(get_player_ammo(p), 30);
    // The answer is -1 for held and 0 for not held. It is a truth value, so it cannot be used as a
    // slot index.
    EXPECT_EQ(player_has_weapon(p, &unlimited.weapon), -1);
    EXPECT_EQ(player_has_weapon(p, normal_), 0);
}

// Adding never merges: each call makes a slot of its own, with its own ammunition and delay.
// Selection takes the first match, whereas removal takes all of them.
TEST_F(PlayerTest, SameWeaponTwiceGivesTwoSlots)
{
    PLAYER *p = create_player();
    add_player_weapon(p, laser_);
    add_player_weapon(p, normal_);
    add_player_weapon(p, laser_);
    EXPECT_EQ(p->num_weapons, 3);
    // Set by hand, because select_player_weapon stops at the first match and could not reach the
    // second laser slot.
    p->selected_weapon = 2;
    select_player_weapon(p, laser_);
    EXPECT_EQ(p->selected_weapon, 0) << "the first slot that holds it";
    select_player_weapon(p, triple_);
    EXPECT_EQ(p->selected_weapon, 0) << "a weapon not held changes nothing";

    remove_player_weapon(p, laser_);
    EXPECT_EQ(held(p), std::vector<WEAPON *>{normal_}) << "both slots go";
    remove_player_weapon(p, normal_);
    EXPECT_EQ(p->num_weapons, 0);
    // With the last slot gone the array is released and the pointer becomes null, the same state
    // as in a new player.
    EXPECT_EQ(p->weapons, nullptr);
}

TEST_F(PlayerTest, RemovalClosesUpInOrder)
{
    PLAYER *p = create_player();
    // Lasers stand at the start, in the middle and at the end, so that closing up is tried in all
    // three places.
    for (WEAPON *w : {laser_, normal_, laser_, triple_, laser_})
        add_player_weapon(p, w);
    // The triple gun's slot starts with 3 rounds. Changing that to 1 marks the slot, so a newly
    // made one in its place would be noticed.
    slot(p, 3)->ammo = 1;
    remove_player_weapon(p, laser_);
    EXPECT_EQ(held(p), (std::vector<WEAPON *>{normal_, triple_}));
    EXPECT_EQ(slot(p, 1)->ammo, 1) << "the slot itself moves, with its state";
    // Neither a null weapon nor one that is no longer held matches a slot, so both calls change
    // nothing.
    remove_player_weapon(p, nullptr);
    remove_player_weapon(p, laser_);
    EXPECT_EQ(p->num_weapons, 2);

    remove_all_player_weapons(p);
    EXPECT_EQ(p->num_weapons, 0);
    EXPECT_EQ(p->weapons, nullptr);
}

// [NormalGun, LaserGun] with LaserGun selected: taking the laser away leaves
// the selection beyond the last slot until another weapon is selected.
TEST_F(PlayerTest, RemovingTheSelectedLastSlotLeavesAnInvalidSelection)
{
    PLAYER *p = create_player();
    add_player_weapon(p, normal_);
    add_player_weapon(p, laser_);
    select_player_weapon(p, laser_);
    remove_player_weapon(p, laser_);
    ASSERT_EQ(p->num_weapons, 1);
    EXPECT_EQ(p->selected_weapon, 1);
    EXPECT_EQ(get_player_weapon(p), nullptr);
    EXPECT_EQ(get_player_ammo_percent(p), 0);
    EXPECT_EQ(get_player_ammo(p), 0);
    // The count includes the ship, so it is compared with its earlier value and not with 0.
    const int bullets = NumParticles;
    EXPECT_EQ(player_fire(p), 0);
    EXPECT_EQ(NumParticles, bullets);

    slot(p, 0)->next_shot_delay = 3;
    // There is no selected slot to write to, so the 9 is dropped and slot 0 keeps its 3.
    set_player_next_shot_delay(p, 9);
    ticks(2);
    EXPECT_EQ(slot(p, 0)->next_shot_delay, 3) << "nothing counts while the selection is invalid";
    // Selecting a held weapon is enough to make the index valid again; the slot then goes on from
    // the delay it had, 3 to 2.
    select_player_weapon(p, normal_);
    EXPECT_EQ(get_player_weapon(p), normal_);
    ticks(1);
    EXPECT_EQ(slot(p, 0)->next_shot_delay, 2);
}

// A 3-shot weapon selected at index 1 of two: three volleys, 100/66/33 percent,
// and the emptied slot goes with the selection moved back to 0.
TEST_F(PlayerTest, ThreeShotWeaponEmptiesAndLeaves)
{
    PLAYER *p = create_player();
    add_player_weapon(p, normal_);
    add_player_weapon(p, triple_);
    select_player_weapon(p, triple_);
    // Whole-number division of 100 times the rounds left by 3: 300 / 3 = 100, 200 / 3 = 66, 100 /
    // 3 = 33.
    const int percents[] = {100, 66, 33};
    for (int shot = 0; shot < 3; shot++) {
        SCOPED_TRACE(shot);
        EXPECT_EQ(get_player_ammo_percent(p), percents[shot]);
        const int before = NumParticles;
        EXPECT_EQ(player_fire(p), -1);
        EXPECT_EQ(NumParticles, before + 1) << "one volley of one cannon";
        // The third shot removes the slot and moves the selection, so after it these getters would
        // speak for the normal gun.
        if (shot < 2) {
            EXPECT_EQ(get_player_next_shot_delay(p), 5);
            EXPECT_EQ(player_fire(p), 0) << "the delay is running";
            EXPECT_EQ(NumParticles, before + 1);
            EXPECT_EQ(get_player_ammo(p), 2 - shot);
            // The gun's delay is 5, so five runs bring it to exactly 0 and allow the next shot.
            ticks(5);
        }
    }
    EXPECT_EQ(held(p), std::vector<WEAPON *>{normal_});
    EXPECT_EQ(p->selected_weapon, 0);
    EXPECT_EQ(get_player_weapon(p), normal_);
}

TEST_F(PlayerTest, EmptiedLastSlotLeavesSelectionZero)
{
    // Negative ammunition is unlimited, but 0 is used up. The slot starts empty, stays in the list
    // until the first attempt to fire, and is then removed.
    Gun empty{0, 5};
    PLAYER *p = create_player();
    add_player_weapon(p, &empty.weapon);
    const int before = NumParticles;
    EXPECT_EQ(player_fire(p), -1) << "a shot was attempted";
    EXPECT_EQ(NumParticles, before) << "but a used-up slot makes no bullet";
    EXPECT_EQ(p->num_weapons, 0);
    EXPECT_EQ(p->weapons, nullptr);
    EXPECT_EQ(p->selected_weapon, 0);
    EXPECT_EQ(player_fire(p), 0);
}

// Emptying a slot takes every slot of its weapon, a full duplicate included.
TEST_F(PlayerTest, EmptiedSlotTakesItsDuplicatesAlong)
{
    PLAYER *p = create_player();
    add_player_weapon(p, triple_);
    add_player_weapon(p, normal_);
    add_player_weapon(p, triple_);
    // The other triple slot still has 3 rounds. It goes as well because the emptied slot is
    // removed by its weapon and not by its index.
    slot(p, 0)->ammo = 1;
    EXPECT_EQ(player_fire(p), -1);
    EXPECT_EQ(held(p), std::vector<WEAPON *>{normal_});
}

TEST_F(PlayerTest, UnlimitedAmmunitionNeverRunsOut)
{
    PLAYER *p = create_player();
    add_player_weapon(p, normal_);
    for (int shot = 0; shot < 10; shot++) {
        ASSERT_EQ(player_fire(p), -1);
        // As many runs as the gun's shot delay, so each shot of the loop finds the slot ready.
        ticks(20);
    }
    EXPECT_EQ(held(p), std::vector<WEAPON *>{normal_});
    EXPECT_EQ(slot(p, 0)->ammo, -1);
    // Unlimited ammunition reads as 0 from both getters, the same as having no weapon. Code that
    // must tell the two apart has to look at the slot's negative count.
    EXPECT_EQ(get_player_ammo_percent(p), 0);
    EXPECT_EQ(get_player_ammo(p), 0);
}

// The result is 100 times the slot's ammunition divided by the weapon's, which counts as at least
// 1. So 29 of 30 gives 2900 / 30 = 96, and 4 of -5 gives 400 / 1 = 400. A negative slot gives 0.
// The result may exceed 100, and 100 times 2000000000 does not fit in 32 bits.
TEST_F(PlayerTest, AmmoPercentRoundsDownAndCountsWeaponAmmoBelowOneAsOne)
{
    struct Case {
        int weapon_ammo, slot_ammo, percent;
    };
    const Case cases[] = {
        {30, 30, 100}, {30, 29, 96}, {30, 3, 10}, {30, 2, 6}, {3, -1, 0},
        {0, 2, 200},  // a slot with more than the weapon gives
        {-5, 4, 400},
        {2000000000, 2000000000, 100},  // no overflow in the product
    };
    PLAYER *p = create_player();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.weapon_ammo << " " << c.slot_ammo);
        Gun g{c.weapon_ammo, 1};
        add_player_weapon(p, &g.weapon);
        slot(p, 0)->ammo = c.slot_ammo;
        EXPECT_EQ(get_player_ammo_percent(p), c.percent);
        // The slot points at a weapon inside g, which ends with this pass, so it must be removed
        // before then.
        remove_all_player_weapons(p);
    }
}

// The room is checked before the new entry goes in. With 15 of 16 used, one entry is free, so
// adding the 16th player grows the list to 32 first. In the same way the 32nd finds 31 of 32 used
// and grows it to 48.
TEST_F(PlayerTest, ListGrowsBySixteenWhenAtMostOneEntryIsFree)
{
    struct Case {
        int players, capacity;
    };
    const Case cases[] = {{1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.players);
        std::vector<PLAYER *> made;
        for (int i = 0; i < c.players; i++)
            made.push_back(create_player());
        EXPECT_EQ(get_player_count(), c.players);
        EXPECT_EQ(get_player_capacity(), c.capacity);
        for (PLAYER *p : made)
            destroy_player(p);
        EXPECT_EQ(get_player_count(), 0);
        EXPECT_EQ(get_player_capacity(), c.capacity) << "the list never shrinks";
        // Destroying players one by one keeps the list's memory, while clear_players gives it
        // back. Each case therefore starts again from capacity 0.
        clear_players();
        EXPECT_EQ(get_player_capacity(), 0);
    }
}

// Destroying a player moves the last entry into its place: every other player
// is still counted down, and the destroyed one's ship is gone.
TEST_F(PlayerTest, DestroyingAPlayerKeepsTheOthersListed)
{
    PLAYER *p[3];
    for (PLAYER *&q : p) {
        q = create_player();
        set_player_property(q, PLAYER_INVINCIBLE);
    }
    // Taken now, because the record cannot be read once its player is destroyed.
    PARTICLE *ship = p[0]->particle;
    destroy_player(p[0]);
    EXPECT_EQ(find_particle(ship), 0);
    EXPECT_EQ(get_player_count(), 2);
    ticks(1);
    // Exactly 74 for both shows that one run met each of them once: the entry moved into the gap
    // was neither skipped nor counted twice.
    EXPECT_EQ(p[1]->invincibility, 74);
    EXPECT_EQ(p[2]->invincibility, 74);
}

TEST_F(PlayerTest, ClearPlayersDestroysShipsSlotsAndBindings)
{
    // The fixture has already emptied the list, so this checks that clearing an empty one does no
    // harm.
    clear_players();
    EXPECT_EQ(get_player_count(), 0);
    EXPECT_EQ(get_player_capacity(), 0);

    for (int i = 0; i < 2; i++) {
        PLAYER *p = create_player();
        add_player_weapon(p, normal_);
        add_player_weapon(p, laser_);
        // The player owns its bindings, so clear_players must free them together with the slots
        // and the ship.
        p->input = create_input(INPUT_TYPE_KEYBOARD);
    }
    clear_players();
    EXPECT_EQ(get_player_count(), 0);
    EXPECT_EQ(get_player_capacity(), 0);
    EXPECT_EQ(NumParticles, 0);
}

// install_player registers the task once: one poll past 10 ms runs it once.
TEST_F(PlayerTest, InstalledTaskRunsOnceEveryTenMilliseconds)
{
    EXPECT_EQ(install_player(), 0);
    EXPECT_EQ(install_player(), 0);
    PLAYER *p = create_player();
    set_player_property(p, PLAYER_INVINCIBLE);
    // GameTime is shared by the whole program. Its value is kept here and put back at the end, so
    // later tests see the clock unmoved.
    const int t0 = GameTime;
    // Makes the present time the starting point for the tasks, so the 11 ms that follow contain
    // one full period of 10 ms. A task registered twice would take the counter to 73.
    GTIME_Reset();
    GameTime = t0 + 11;
    GTIME_Poll();
    EXPECT_EQ(p->invincibility, 74);
    // 51 ms after the start five runs are due and one is done. A single poll catches up on the
    // other four, from 74 to 70.
    GameTime = t0 + 51;
    GTIME_Poll();
    EXPECT_EQ(p->invincibility, 70);
    GameTime = t0;
    GTIME_Reset();
}

// fail_allocation(n) lets n allocations succeed and fails the next one, so each number below
// depends on the order in which the code allocates.
TEST_F(PlayerTest, FailedAllocationsLeaveEverythingAsItWas)
{
    // The record itself.
    fail_allocation(0);
    // Compared after the failed call to show that no ship was left behind without a player.
    const int particles = NumParticles;
    EXPECT_EQ(create_player(), nullptr);
    EXPECT_EQ(NumParticles, particles);

    // The list: the player works but is not listed. A new player allocates its
    // record, then grows the empty particle list for its ship, then the
    // player list.
    ASSERT_EQ(get_particle_capacity(), 0);
    // Two calls succeed, for the record and the particle list, and the third fails. If the
    // particle list had room already, the ship would need no allocation and the number 2 would no
    // longer mean the player list.
    fail_allocation(2);
    PLAYER *unlisted = create_player();
    ASSERT_NE(unlisted, nullptr);
    EXPECT_EQ(get_player_count(), 0);
    // Setters work on the record directly, so the flag loads 75 as usual. The countdown walks the
    // list, which this player is not in.
    set_player_property(unlisted, PLAYER_INVINCIBLE);
    ticks(1);
    EXPECT_EQ(unlisted->invincibility, 75) << "never counted down";
    clear_players();
    EXPECT_EQ(find_particle(unlisted->particle), -1) << "left to its owner";
    allow_allocations();
    // clear_players reached listed players only, so this one and its ship must be destroyed by
    // hand.
    destroy_player(unlisted);

    // A new slot: the slot record (call 0) or the grown array (call 1).
    PLAYER *p = create_player();
    add_player_weapon(p, normal_);
    // Whichever of the two allocations fails, the laser is not added and the slot held before
    // stays usable.
    for (int call : {0, 1}) {
        SCOPED_TRACE(call);
        fail_allocation(call);
        add_player_weapon(p, laser_);
        EXPECT_EQ(held(p), std::vector<WEAPON *>{normal_});
    }

    // Shrinking after a removal: the larger array stays in use.
    allow_allocations();
    add_player_weapon(p, laser_);
    add_player_weapon(p, triple_);
    // The first allocation after this is the one that shrinks the slot array. Its failure must not
    // undo the removal, since the old block is still valid and merely larger than needed.
    fail_allocation(0);
    remove_player_weapon(p, laser_);
    EXPECT_EQ(held(p), (std::vector<WEAPON *>{normal_, triple_}));
    allow_allocations();
    // Adding once more shows that the array can still grow after the failed shrink, with the new
    // slot at the end.
    add_player_weapon(p, laser_);
    EXPECT_EQ(held(p), (std::vector<WEAPON *>{normal_, triple_, laser_}));
}

// Each control function asks for its own control: every control is bound to
// its own key and held alone.
TEST_F(PlayerTest, ControlFunctionsReadTheirOwnBinding)
{
    typedef int (*CONTROL_FN)(PLAYER *);
    struct Case {
        const char *what;
        CONTROL_FN fn;
        int scancode;
    };
    const Case cases[] = {
        {"up", player_get_input_up, KEY_W},         {"down", player_get_input_down, KEY_S},
        {"right", player_get_input_right, KEY_D},   {"left", player_get_input_left, KEY_A},
        {"fire", player_get_input_fire, KEY_LCONTROL},
    };
    PLAYER *p = create_player();
    for (const Case &c : cases)
        EXPECT_EQ(c.fn(p), 0) << c.what << " without bindings";

    // From here on the player owns the bindings; the fixture's reset frees them with it.
    p->input = create_input(INPUT_TYPE_KEYBOARD);
    set_input_key(p->input, INPUT_UP, KEY_W);
    set_input_key(p->input, INPUT_DOWN, KEY_S);
    set_input_key(p->input, INPUT_RIGHT, KEY_D);
    set_input_key(p->input, INPUT_LEFT, KEY_A);
    set_input_key(p->input, INPUT_FIRE, KEY_LCONTROL);
    for (const Case &held_key : cases) {
        SCOPED_TRACE(held_key.what);
        // Writing to Allegro's key array stands for a held key, so no keyboard has to be read.
        key[held_key.scancode] = 1;
        for (const Case &c : cases)
            EXPECT_EQ(c.fn(p) != 0, &c == &held_key) << c.what;
        // Released before the next row, so that one control at a time is held and an answer from
        // the wrong binding shows.
        key[held_key.scancode] = 0;
    }
}

// Index 0 and 1 take configuration players 1 and 2: without "ruvo.cfg" those
// are their default keys. Every other index leaves the ship unsteerable.
TEST_F(PlayerTest, LoadingBindingsTakesTheConfiguredPlayerAndReplacesThem)
{
    ScopedTempDir dir;
    struct Case {
        int index;
        int up, fire;  // scancodes, 0 for no bindings
    };
    // One player goes through all the rows. Index 1 replaces the bindings of index 0, index 2
    // drops them, -1 finds none to drop, and the last row shows that loading works again
    // afterwards. Allegro's scancodes start above 0, which leaves 0 free for "no bindings".
    const Case cases[] = {{0, KEY_UP, KEY_RCONTROL}, {1, KEY_W, KEY_LCONTROL}, {2, 0, 0}, {-1, 0, 0}, {0, KEY_UP, KEY_RCONTROL}};
    PLAYER *p = create_player();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        load_player_input(p, c.index);
        if (c.up == 0) {
            EXPECT_EQ(p->input, nullptr);
            // All the default up and fire keys of both players are held, so a binding left from an
            // earlier row would give an answer other than 0.
            key[KEY_UP] = key[KEY_W] = key[KEY_RCONTROL] = key[KEY_LCONTROL] = 1;
            EXPECT_EQ(player_get_input_up(p), 0);
            EXPECT_EQ(player_get_input_fire(p), 0);
            // The keys are released again, so the next row starts with none held.
            std::memset(const_cast<char *>(key), 0, KEY_MAX);
            continue;
        }
        ASSERT_NE(p->input, nullptr);
        EXPECT_EQ(get_input_type(p->input), INPUT_TYPE_KEYBOARD);
        EXPECT_EQ(get_input_key(p->input, INPUT_UP), c.up);
        EXPECT_EQ(get_input_key(p->input, INPUT_FIRE), c.fire);
    }
}

TEST_F(PlayerTest, ShipAccessorsReachTheParticle)
{
    PLAYER *p = create_player();
    BITMAP *a = frame(8, 8), *b = frame(12, 20);
    add_particle_bitmap(p->particle, a);
    // The same image twice gives the ship two frames, so a count of 1 afterwards shows that
    // set_player_bitmap replaces the whole list and does not append or swap a single entry.
    add_particle_bitmap(p->particle, a);
    set_player_bitmap(p, b);
    ASSERT_EQ(p->particle->num_bitmaps, 1);
    EXPECT_EQ(p->particle->bitmaps[0], b);

    set_player_coord(p, 100.5f, 40);
    set_particle_velocity(p->particle, -3, 7);
    set_particle_angle(p->particle, 1.5f);
    // All start at 0, a value none of the checks expects, so each one must really be written.
    float x = 0, y = 0, vx = 0, vy = 0;
    get_player_coord(p, &x, &y);
    get_player_velocity(p, &vx, &vy);
    EXPECT_FLOAT_EQ(x, 100.5f);
    EXPECT_FLOAT_EQ(y, 40);
    EXPECT_FLOAT_EQ(vx, -3);
    EXPECT_FLOAT_EQ(vy, 7);
    EXPECT_NEAR(get_player_angle(p), 1.5f, 1e-3);
    EXPECT_EQ(get_player_particle(p), p->particle);
}

}  // namespace
