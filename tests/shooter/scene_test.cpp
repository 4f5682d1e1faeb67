// The scene drawer: the heads-up display's bars, texts and places, the level
// messages and the pause notice (compared with the same text drawn where it
// belongs), the marks it makes only when a shown value changes, and the blink
// of invincible ships.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "data.h"
#include "draw_targets.h"
#include "effect.h"
#include "game.h"
#include "game_fixture.h"
#include "gfx.h"
#include "gtime.h"
#include "level.h"
#include "mark_log.h"
#include "particle.h"
#include "player.h"
#include "scene.h"
#include "star.h"
#include "weapon.h"

namespace {

constexpr int TH = 8;  // text_height of the library's font, which stands in for DigitFont

struct Scene : ::testing::Test {
    Playfield field{32};
    BITMAP *saved_back = BackBuffer;
    FONT *saved_digits = DigitFont;
    WEAPON *gun = nullptr;

    void SetUp() override
    {
        reset_game_record();
        GamePaused = 0;
        GameTime = 0;
        BackBuffer = field;
        DigitFont = font;
    }
    void TearDown() override
    {
        clear_players();
        clear_particles();
        destroy_weapon(gun);
        reset_game_record();
        GamePaused = 0;
        BackBuffer = saved_back;
        DigitFont = saved_digits;
    }

    // A living player in the slot, shown values already matching, no weapon.
    PLAYER *player_in(int slot, int hp = 10, int maxhp = 10)
    {
        PLAYER *p = create_player();
        set_player_hp(p, hp, maxhp);
        set_player_property(p, PLAYER_ALIVE);
        p->shown_hp = p->hp;
        p->shown_property = p->property;
        Game.players[slot] = p;
        return p;
    }
    // Gives the player a 100-shot gun with `left` shots in its slot.
    void give_ammo(PLAYER *p, int left)
    {
        if (!gun) {
            gun = create_weapon();
            gun->ammo = 100;
        }
        add_player_weapon(p, gun);
        p->weapons[0]->ammo = left;
    }

    int colour(int x, int y) const { return getpixel(field, x, y); }

    // True when the rectangle of BackBuffer holds exactly what `draw` paints
    // into a cleared bitmap of the same size.
    template <typename Draw>
    bool region_matches(int x, int y, int w, int h, Draw draw) const
    {
        Playfield expected(32);
        draw(static_cast<BITMAP *>(expected));
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                if (getpixel(field, i, j) != getpixel(expected, i, j))
                    return false;
        return true;
    }
};

const int YELLOW = 1, GREEN = 2;

// Above half the maximum each yellow bar stands for two hit points; the row
// never has more places than half the maximum.
TEST_F(Scene, ShieldBarsShowHitPointsInYellowAndGreen)
{
    FakeDisplay display(640, 480);
    struct Case {
        int hp;
        const char *bars;  // Y yellow, G green, . nothing, for places 0 to 5
    } cases[] = {
        {10, "YYYYY."}, {7, "YYGGG."}, {5, "GGGGG."}, {3, "GGG..."}, {0, "......"}, {9, "YYYYG."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("hp " + std::to_string(c.hp));
        clear_players();
        player_in(0, c.hp, 10);
        DrawGame();
        for (int k = 0; k < 6; k++) {
            int left = 60 + 44 * k, right = 102 + 44 * k;
            int want = c.bars[k] == 'Y' ? makecol(255, 255, 0) : c.bars[k] == 'G' ? makecol(0, 255, 0) : 0;
            // Both corners of the bar belong to it; the column after it does not.
            EXPECT_EQ(colour(left, 28), want) << "place " << k;
            EXPECT_EQ(colour(right, 36), want) << "place " << k;
            EXPECT_EQ(colour(right + 1, 32), 0) << "place " << k;
            EXPECT_EQ(colour(left, 27), 0) << "place " << k;
            EXPECT_EQ(colour(left, 37), 0) << "place " << k;
        }
    }
}

// One red bar per started tenth; no label and no bar without ammunition or
// with an unlimited gun.
TEST_F(Scene, AmmunitionBarsCountStartedTenths)
{
    FakeDisplay display(640, 480);
    struct Case {
        int left;  // shots of 100 left; -1 unlimited
        int bars;
    } cases[] = {{100, 10}, {1, 1}, {0, 0}, {-1, 0}, {10, 1}, {11, 2}, {99, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE("shots left " + std::to_string(c.left));
        clear_players();
        give_ammo(player_in(0), c.left);
        DrawGame();
        for (int k = 0; k < 11; k++) {
            int want = k < c.bars ? makecol(255, 0, 0) : 0;
            EXPECT_EQ(colour(60 + 22 * k, 43), want) << "bar " << k;
            EXPECT_EQ(colour(80 + 22 * k, 51), want) << "bar " << k;
            EXPECT_EQ(colour(81 + 22 * k, 47), 0) << "bar " << k;
        }
        bool label = region_matches(0, 43, 60, 8, [](BITMAP *b) {
            textout_ex(b, font, "Ammo", 0, 43, makecol(255, 255, 255), -1);
        });
        bool blank = region_matches(0, 43, 60, 8, [](BITMAP *) {});
        EXPECT_TRUE(c.bars > 0 ? label : blank);
    }
}

// Five digits at least, right-aligned on X + 280, in both players' blocks.
TEST_F(Scene, ScoreEndsAtTheBlocksRightEdge)
{
    FakeDisplay display(640, 480);
    struct Case {
        int score;
        const char *shown;
    } cases[] = {{42, "00042"}, {123456, "123456"}, {0, "00000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        clear_players();
        player_in(0)->score = c.score;
        player_in(1)->score = c.score;
        DrawGame();
        for (int x : {0, 320}) {
            EXPECT_TRUE(region_matches(x + 150, 1, 140, TH, [&](BITMAP *b) {
                textout_right_ex(b, font, c.shown, x + 280, 1, makecol(0, 255, 0), -1);
            })) << "block at " << x;
        }
    }
}

TEST_F(Scene, LevelTitleShowsTwoDigitsAtLeast)
{
    FakeDisplay display(640, 480);
    struct Case {
        int level;
        const char *title;
    } cases[] = {{7, "Level 07"}, {123, "Level 123"}, {12, "Level 12"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Game.level = c.level;
        Game.title_timer = 1500;
        DrawGame();
        EXPECT_TRUE(region_matches(0, 220, 640, 40, [&](BITMAP *b) {
            textout_centre_ex(b, font, c.title, 320, 240 - TH / 2, makecol(255, 255, 255), -1);
        }));
    }
}

// With both timers running the title and the completion notice overlap.
TEST_F(Scene, BothLevelMessagesAreDrawnOverEachOther)
{
    FakeDisplay display(640, 480);
    Game.level = 3;
    Game.title_timer = 100;
    Game.level_complete_timer = 500;
    DrawGame();
    EXPECT_TRUE(region_matches(0, 220, 640, 40, [](BITMAP *b) {
        textout_centre_ex(b, font, "Level 03", 320, 236, makecol(255, 255, 255), -1);
        textout_centre_ex(b, font, "Level Complete !", 320, 236, makecol(255, 255, 255), -1);
    }));
}

// The second block goes beside the first on a wide screen and below it on a
// screen of 320 pixels or fewer.
TEST_F(Scene, PlayerBlocksSitBesideOrBelowEachOther)
{
    struct Case {
        int screen_w;
        int x2, y2;
    } cases[] = {{640, 320, 1}, {800, 320, 1}, {321, 320, 1}, {320, 0, 61}};
    for (const Case &c : cases) {
        SCOPED_TRACE("screen width " + std::to_string(c.screen_w));
        FakeDisplay display(c.screen_w, 480);
        clear_players();
        player_in(0, 10, 10);
        player_in(1, 4, 10);
        DrawGame();
        EXPECT_TRUE(region_matches(0, 1, 100, TH, [](BITMAP *b) {
            textout_ex(b, font, "Player 1", 0, 1, makecol(0, 255, 0), -1);
        }));
        EXPECT_TRUE(region_matches(c.x2, c.y2, 100, TH, [&](BITMAP *b) {
            textout_ex(b, font, "Player 2", c.x2, c.y2, makecol(0, 255, 0), -1);
        }));
        // Player 2's four hit points: four green bars, the fifth place empty.
        EXPECT_EQ(colour(c.x2 + 60 + 44 * 3, c.y2 + 30), makecol(0, 255, 0));
        EXPECT_EQ(colour(c.x2 + 60 + 44 * 4, c.y2 + 30), 0);
        EXPECT_TRUE(region_matches(c.x2, c.y2 + 27, 60, TH, [&](BITMAP *b) {
            textout_ex(b, font, "Shields", c.x2, c.y2 + 27, makecol(255, 255, 255), -1);
        }));
    }
}

// A lost ship's block keeps the name and score, shows "Game Over" in dark red
// below them and neither shields nor ammunition.
TEST_F(Scene, LostShipShowsGameOverInsteadOfItsBars)
{
    FakeDisplay display(640, 480);
    player_in(0);
    PLAYER *p = player_in(1, 6, 10);
    give_ammo(p, 50);
    p->score = 77;
    unset_player_property(p, PLAYER_ALIVE);
    DrawGame();
    EXPECT_TRUE(region_matches(320, 1, 320, 59, [](BITMAP *b) {
        textout_ex(b, font, "Player 2", 320, 1, makecol(0, 255, 0), -1);
        textout_right_ex(b, font, "00077", 600, 1, makecol(0, 255, 0), -1);
        textout_ex(b, font, "Game Over", 320, 1 + TH, makecol(192, 0, 0), -1);
    }));
}

TEST_F(Scene, PauseNoticeStandsOneLineBelowTheCentre)
{
    FakeDisplay display(640, 480);
    for (int paused : {1, 0}) {
        GamePaused = paused;
        DrawGame();
        EXPECT_TRUE(region_matches(0, 230, 640, 40, [&](BITMAP *b) {
            if (paused)
                textout_centre_ex(b, font, "Game Paused", 320, 240 + TH, makecol(255, 255, 255), -1);
        })) << "paused " << paused;
    }
}

// Each area of a block is marked in the frame its value changes and not in
// the next; the pause notice is marked in every paused frame.
TEST_F(Scene, MarksOnlyWhatChanged)
{
    FakeDisplay display(640, 480);
    MarkLog marks;
    marks.start();
    player_in(0);  // steady: never marked
    PLAYER *p = player_in(1, 10, 10);
    give_ammo(p, 100);
    p->shown_ammo = 100;

    struct Step {
        const char *what;
        void (*change)(PLAYER *);
        Area expected;
    } steps[] = {
        {"nothing changed", [](PLAYER *) {}, {}},
        {"hit points", [](PLAYER *pl) { pl->hp = 8; }, {{380, 28, 262, 9}}},
        {"still 8 hit points", [](PLAYER *) {}, {}},
        {"a shot fired", [](PLAYER *pl) { pl->weapons[0]->ammo = 99; }, {{320, 43, 280, 9}}},
        {"score", [](PLAYER *pl) { pl->score = 25; }, {{320, 1, 280, TH}}},
        {"score and hit points",
         [](PLAYER *pl) {
             pl->score = 50;
             pl->hp = 7;
         },
         {{320, 1, 280, TH}, {380, 28, 262, 9}}},
        {"ship lost", [](PLAYER *pl) { unset_player_property(pl, PLAYER_ALIVE); }, {{320, 1, 280, 3 * TH}}},
        {"still lost", [](PLAYER *) {}, {}},
        {"lost, score still rising", [](PLAYER *pl) { pl->score = 60; }, {}},
    };
    for (const Step &s : steps) {
        s.change(p);
        DrawGame();
        EXPECT_EQ(marks.take(), s.expected) << s.what;
    }

    Area notice{{(640 - 88) / 2, 240 + TH, 88, TH}};
    GamePaused = 1;
    for (int frame = 0; frame < 2; frame++) {
        DrawGame();
        EXPECT_EQ(marks.take(), notice) << "paused frame " << frame;
    }
    GamePaused = 0;
    DrawGame();
    EXPECT_EQ(marks.take(), Area()) << "unpaused";
}

// One area, as wide as the longer message, is marked once per change.
TEST_F(Scene, MessageAreaIsMarkedOncePerChange)
{
    FakeDisplay display(640, 480);
    MarkLog marks;
    marks.start();
    Game.level = 1;
    Game.title_timer = 1500;
    Game.message_changed = 1;
    DrawGame();
    EXPECT_EQ(marks.take(), (Area{{(640 - 128) / 2, 236, 128, TH}}));
    EXPECT_EQ(Game.message_changed, 0);
    DrawGame();
    EXPECT_EQ(marks.take(), Area());
}

// An invincible ship changes between shown and hidden once for every 50 ms
// period of GameTime it sees, at most once a frame; a living ship that is no
// longer invincible is shown again, a lost one stays hidden.
TEST_F(Scene, InvincibleShipsBlink)
{
    FakeDisplay display(640, 480);
    PLAYER *p = player_in(0);
    PARTICLE *ship = get_player_particle(p);
    set_player_property(p, PLAYER_INVINCIBLE);

    struct Step {
        int time;
        bool hidden;
    } steps[] = {{0, false}, {49, false}, {50, true}, {99, true}, {100, false}, {400, true}, {401, true}};
    for (const Step &s : steps) {
        GameTime = s.time;
        DrawGame();
        EXPECT_EQ((ship->property & PARTICLE_HIDDEN) != 0, s.hidden) << "at " << s.time << " ms";
        EXPECT_EQ(ship->blink_time, s.time / 50);
    }

    unset_player_property(p, PLAYER_INVINCIBLE);
    DrawGame();
    EXPECT_EQ(ship->property & PARTICLE_HIDDEN, 0);

    ship->property |= PARTICLE_HIDDEN;
    unset_player_property(p, PLAYER_ALIVE);
    GameTime = 1000;
    DrawGame();
    EXPECT_NE(ship->property & PARTICLE_HIDDEN, 0);
}

// Rings lie under the stars, and both under the sprites.
TEST_F(Scene, SpritesCoverStarsAndStarsCoverRings)
{
    FakeDisplay display(640, 480);
    BITMAP *block = create_bitmap(9, 9);
    clear_to_color(block, makecol(10, 200, 30));
    PARTICLE *sprite = create_particle();
    add_particle_bitmap(sprite, block);
    set_particle_coord(sprite, 100.5f, 100.5f);
    STAR *star = create_star(200, 100, makecol(255, 255, 255));
    ASSERT_NE(star, nullptr);
    int sx = fixtoi(star->x), sy = fixtoi(star->y);
    STAR *covered = create_star(100, 100, makecol(255, 255, 255));
    ASSERT_NE(covered, nullptr);
    add_effect(nullptr, static_cast<float>(sx), static_cast<float>(sy), 20, makecol(0, 0, 255), makecol(0, 0, 255), 1, 1);

    DrawGame();
    int star_colour = colour(sx, sy);
    EXPECT_NE(star_colour, 0);
    EXPECT_EQ(getr(star_colour), getb(star_colour)) << "a grey star over the blue ring";
    EXPECT_EQ(getg(star_colour), getb(star_colour)) << "a grey star over the blue ring";
    EXPECT_EQ(colour(fixtoi(covered->x), fixtoi(covered->y)), makecol(10, 200, 30)) << "sprite over star";
    EXPECT_NE(colour(sx + 3, sy), 0) << "the ring itself is drawn";

    clear_effects();
    clear_stars();
    clear_particles();
    destroy_bitmap(block);
}

}  // namespace
