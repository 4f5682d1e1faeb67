// The lander ship: prologue timeline, flight physics, ground test, control
// rules and drawing, all on the memory back buffer.
#include "lander_fixture.h"

#include "lander.h"
#include "ship.h"

#include <cmath>
#include <ostream>

namespace {

// Drives the global ship one step at a time and compares its position, speed, fuel and state with
// values worked out by hand. A flight step advances fpscounter, which paces the flame pictures,
// then applies the keys while the ship is alive, then moves it and tests for ground. Ground is
// found by colour in the back buffer, so tests paint it there first and clear the buffer before
// they count drawn pixels. Many tests call only the control rules or only the movement, to see one
// effect without the other.
class ShipTest : public LanderTest {
protected:
    // One flight step as the flight screen runs it.
    void flight_step()
    {
        fpscounter++;
        if (ship.alive)
            apply_controls(ship);
        ship.processing(SHIP_MODE_FLIGHT);
    }
};

TEST_F(ShipTest, PrologueRisesBrakesAndHovers)
{
    // At 2 pixels a step the ship climbs from 240 to 240 - 60 * 2 = 120 by step 60, where braking
    // begins.
    ship.set(148, 240, 0, -2, 500);
    int first_hover_step = 0;
    for (int step = 1; step <= 120; step++) {
        fpscounter = step;
        ship.processing(SHIP_MODE_PROLOGUE);
        EXPECT_EQ(ship.thrust, THRUST_MAIN);
        if (step < 60) {
            EXPECT_GT(ship.y, 120.0f) << "step " << step;
        }
        if (step == 60) {
            EXPECT_FLOAT_EQ(ship.y, 120.0f);
        }
        if (step == 79) {
            EXPECT_NEAR(ship.y, 101.0f, 0.5f) << "braking rises about 19 pixels more";
        }
        if (step == 80) {
            EXPECT_EQ(ship.hovering, 255);
            EXPECT_EQ(ship.vy, 1.0f);
            EXPECT_EQ(prologue_flag, 0) << "the flag waits for the first floating step";
        }
        // Catches the first step on which both are set; the flag follows hovering by one step,
        // hence 81 rather than 80.
        if (ship.hovering && prologue_flag && !first_hover_step)
            first_hover_step = step;
        if (step >= 81) {
            // The hover centre is 102, with a sway of 5 either way.
            EXPECT_GE(ship.y, 97.0f);
            EXPECT_LE(ship.y, 107.0f);
        }
    }
    EXPECT_EQ(first_hover_step, 81);
    EXPECT_EQ(prologue_flag, -1);
}

TEST_F(ShipTest, HoverSwaysAlongASine)
{
    ship.set(148, 240, 0, -2, 500);
    std::vector<float> ys;
    for (int step = 1; step <= 200; step++) {
        fpscounter = step;
        ship.processing(SHIP_MODE_PROLOGUE);
        // Keeps the 120 heights of steps 81 to 200. At 0.1 radian a step that is 12 radians,
        // nearly two full sways, so both crests are included.
        if (step > 80)
            ys.push_back(ship.y);
    }
    // Successive heights differ by at most 5 * 0.1 (the sine's steepest slope)
    // and the sway covers its 97..107 range within 120 steps: steps of 0.1
    // come within 0.05 of each crest, which is within 0.01 of 97 and 107.
    float lo = ys[0], hi = ys[0];
    for (size_t i = 1; i < ys.size(); i++) {
        // The extra 0.01 over the steepest slope leaves room for float rounding.
        EXPECT_LE(std::fabs(ys[i] - ys[i - 1]), 0.51f);
        lo = std::min(lo, ys[i]);
        hi = std::max(hi, ys[i]);
    }
    EXPECT_NEAR(lo, 97.0f, 0.01f);
    EXPECT_NEAR(hi, 107.0f, 0.01f);
}

// Touchdown on a ground starting at row 200: the 14-row body reaches it when
// y reaches 187.
struct TouchdownCase {
    float vy;
    float vx;
    bool survives;
};

// How a case is named in the test list (the bytes of the record would show its
// padding, which differs from build to build).
std::ostream &operator<<(std::ostream &os, const TouchdownCase &c)
{
    return os << "vy " << c.vy << " vx " << c.vx << (c.survives ? " lands" : " crashes");
}

class TouchdownTest : public ShipTest, public ::testing::WithParamInterface<TouchdownCase> {};

TEST_P(TouchdownTest, FallingSpeedAloneDecides)
{
    const TouchdownCase &c = GetParam();
    draw_ground(200);
    // Starting one step short puts the ship at 186 after the first call, its body on rows 186 to
    // 199. The second call moves it by vy again, to 187 or lower, and into row 200. No controls
    // run, so it touches down at exactly the speed of the case.
    ship.set(100, 186 - c.vy, c.vx, c.vy, 500);
    ship.processing(SHIP_MODE_FLIGHT);
    ASSERT_FALSE(ship.landed) << "one row above the ground is no contact";
    // Queued between the two steps, so it is the touchdown step that must empty the keyboard
    // buffer.
    simulate_keypress(KEY_A << 8 | 'a');
    ship.processing(SHIP_MODE_FLIGHT);
    EXPECT_EQ(ship.landed, 255);
    EXPECT_EQ(ship.alive, c.survives ? 255 : 0);
    EXPECT_EQ(ship.vx, 0.0f);
    EXPECT_EQ(ship.vy, 0.0f);
    EXPECT_FALSE(keypressed()) << "keys pressed before touchdown are dropped";

    // Final state: nothing moves any more.
    float x = ship.x, y = ship.y;
    // Touchdown has zeroed the speed, so a new one is needed to show that it is the landed state
    // that holds the ship.
    ship.vy = 2;
    ship.processing(SHIP_MODE_FLIGHT);
    EXPECT_EQ(ship.x, x);
    EXPECT_EQ(ship.y, y);
}

// 1.25 is the fastest fall that survives and 1.26 already crashes; sideways speeds of 2 either way
// do not change the result.
INSTANTIATE_TEST_SUITE_P(Touchdown, TouchdownTest,
                         ::testing::Values(TouchdownCase{1.25f, 0, true}, TouchdownCase{1.26f, 0, false},
                                           TouchdownCase{1.0f, 2.0f, true}, TouchdownCase{1.25f, -2.0f, true},
                                           TouchdownCase{1.26f, 0.01f, false}, TouchdownCase{3.1f, 0, false}));

TEST_F(ShipTest, AnyPixelOfTheGroundColourCounts)
{
    // A single ground-coloured pixel under the body's last column and row.
    ship.set(50, 50, 0, 0, 500);
    // At (50, 50) the 11 x 14 body covers columns 50 to 60 and rows 50 to 63, so this is its
    // bottom right corner.
    putpixel(buffer, 60, 63, makecol(128, 0, 0));
    putpixel(buffer, 61, 63, makecol(128, 0, 0) + 1);
    ship.processing(SHIP_MODE_FLIGHT);
    EXPECT_EQ(ship.landed, 255);

    // One column to the right of the body is outside it; a near colour is not ground.
    clear_to_color(buffer, 0);
    putpixel(buffer, 61, 63, makecol(128, 0, 0));
    putpixel(buffer, 55, 55, makecol(128, 1, 0));
    ship.set(50, 50, 0, 0, 500);
    ship.processing(SHIP_MODE_FLIGHT);
    EXPECT_EQ(ship.landed, 0);

    // Partly outside the bitmap: the pixels out there never match.
    ship.set(315, 230, 0, 0, 500);
    // The body would span columns 315 to 325 and rows 230 to 243, past both edges of the 320 x 240
    // buffer.
    ship.processing(SHIP_MODE_FLIGHT);
    EXPECT_EQ(ship.landed, 0);
}

TEST_F(ShipTest, WrapsAtTheSideEdges)
{
    // At -11 the 11-pixel ship is just out of sight on the left, and at 320 on the right. Both
    // limits themselves are kept; only a position beyond one jumps to the other.
    struct {
        float x, expected;
    } cases[] = {{-11.0f, -11.0f}, {-11.1f, 320.0f}, {320.0f, 320.0f}, {320.1f, -11.0f}, {150.0f, 150.0f}};
    for (const auto &c : cases) {
        ship.set(c.x, 50, 0, 0, 500);
        ship.processing(SHIP_MODE_FLIGHT);
        EXPECT_EQ(ship.x, c.expected) << "from x " << c.x;
    }
}

TEST_F(ShipTest, PushedBackFromTheTopEdge)
{
    ship.set(100, -5, 0, -1, 500);
    float vy = -1;
    for (int step = 1; step <= 12; step++) {
        // Predicted before the step runs, because the push depends on the height after gravity and
        // movement. In step 1 that is -5 - 1 + 0.2 = -5.8, so the speed becomes -1 + 0.2 + 0.5 =
        // -0.3.
        bool above = ship.y + ship.vy + 0.2f < 0;
        flight_step();
        vy += (vy < 3 ? 0.2f : 0) + (above ? 0.5f : 0);
        EXPECT_NEAR(ship.vy, vy, 1e-4) << "step " << step;
    }
    EXPECT_GT(ship.vy, 0.0f) << "comes back down";

    // Without the control rules the push alone is 0.5 a step.
    ship.set(100, -5, 0, -1, 500);
    ship.processing(SHIP_MODE_FLIGHT);
    EXPECT_FLOAT_EQ(ship.vy, -0.5f);
}

TEST_F(ShipTest, OtherModesOnlyMoveAndAnimate)
{
    // Ground everywhere, an x beyond the wrap limit and a y above the top: each would change the
    // ship in flight mode, so the unchanged values show that those rules are skipped.
    draw_ground(0);
    ship.set(-20, -10, 0, -1, 500);
    // A multiple of five, on which the flame picture is chosen.
    fpscounter = 5;
    ship.processing(2);
    EXPECT_EQ(ship.x, -20.0f);
    EXPECT_EQ(ship.y, -11.0f);
    EXPECT_EQ(ship.vy, -1.0f);
    EXPECT_EQ(ship.landed, 0);
    EXPECT_EQ(ship.flame, ldat_bitmap(LDAT_FLAME1));
}

// A negative tank reads as empty from the first flight step; the other modes
// leave the fuel alone.
TEST_F(ShipTest, FlightEmptiesANegativeTank)
{
    ship.set(100, 50, 0, 0, -5);
    ship.processing(2);
    EXPECT_EQ(ship.fuel, -5);
    ship.processing(SHIP_MODE_FLIGHT);
    EXPECT_EQ(ship.fuel, 0);
}

// The control rules on one step: keys held, fuel before, and what follows.
struct ControlCase {
    const char *name;
    bool up, right, left;
    int fuel;
    int fuel_after;
    int thrust;
    // Changes of speed over the one step, not final speeds.
    float dvx, dvy;
};

TEST_F(ShipTest, ControlRulesInTheirOrder)
{
    // Keys act in the order up, right, left, each needing fuel left by the one before. With one
    // unit, up takes it (-0.2), right gets nothing, and the empty tank brings gravity (+0.2), so
    // the speed ends unchanged. With two units right acts as well, and gravity still cancels the
    // lift.
    const ControlCase cases[] = {
        {"nothing held: gravity", false, false, false, 500, 500, THRUST_NONE, 0, 0.2f},
        {"up", true, false, false, 500, 499, THRUST_MAIN, 0, -0.2f},
        {"right: no gravity", false, true, false, 500, 499, THRUST_RIGHT, 0.2f, 0},
        {"left", false, false, true, 500, 499, THRUST_LEFT, -0.2f, 0},
        {"up and right cost two", true, true, false, 500, 498, THRUST_RIGHT, 0.2f, -0.2f},
        {"all three: left shows", true, true, true, 500, 497, THRUST_LEFT, 0, -0.2f},
        {"last unit: up takes it, gravity too", true, true, false, 1, 0, THRUST_NONE, 0, 0},
        {"two units: up and right, then gravity", true, true, false, 2, 0, THRUST_NONE, 0.2f, 0},
        {"no fuel: gravity only", true, false, true, 0, 0, THRUST_NONE, 0, 0.2f},
    };
    for (const ControlCase &c : cases) {
        // A speed of 1.5 is well inside the bounds, so no limit hides the effect of a rule.
        ship.set(100, 100, 0, 1.5f, c.fuel);
        key[KEY_UP] = c.up;
        key[KEY_RIGHT] = c.right;
        key[KEY_LEFT] = c.left;
        apply_controls(ship);
        EXPECT_EQ(ship.fuel, c.fuel_after) << c.name;
        EXPECT_EQ(ship.thrust, c.thrust) << c.name;
        EXPECT_NEAR(ship.vx, c.dvx, 1e-5) << c.name;
        EXPECT_NEAR(ship.vy, 1.5f + c.dvy, 1e-5) << c.name;
    }
}

TEST_F(ShipTest, SpeedsStopJustPastTheirBounds)
{
    // Gravity acts while the speed is below 3: 1.5 + 7 * 0.2 = 2.9 still passes, so step 8 gives
    // 3.1 and later steps add nothing.
    ship.set(160, -16, 0, 1.5f, 500);
    for (int step = 1; step <= 20; step++) {
        apply_controls(ship);
        if (step == 7) {
            EXPECT_NEAR(ship.vy, 2.9f, 1e-4);
        }
        if (step >= 8) {
            EXPECT_NEAR(ship.vy, 3.1f, 1e-4) << "step " << step;
        }
    }

    ship.set(160, 100, 0, 0, 500);
    key[KEY_UP] = 1;
    for (int step = 1; step <= 15; step++)
        apply_controls(ship);
    EXPECT_LT(ship.vy, -2.0f);
    EXPECT_GT(ship.vy, -2.2f);
    // All 15 steps are paid for, although the speed reaches its bound after about ten.
    EXPECT_EQ(ship.fuel, 485);

    key[KEY_UP] = 0;
    ship.set(160, 100, 0, 0, 500);
    key[KEY_RIGHT] = 1;
    for (int step = 1; step <= 15; step++)
        apply_controls(ship);
    EXPECT_GT(ship.vx, 2.0f);
    EXPECT_LT(ship.vx, 2.2f);
}

// Drawing: which marker colour shows where for each flame.
struct FlameCase {
    int key_code;
    int sprite;
    // Offset from the ship's top left corner and size of the flame. The main flame is centred
    // below the body, (11 - 5) / 2 = 3; a side flame sits opposite to the direction of the push.
    int dx, dy, w, h;
};

TEST_F(ShipTest, FlamesWaitForTheFirstFlameFrame)
{
    const FlameCase cases[] = {
        {KEY_UP, LDAT_FLAME1, 3, 14, 5, 6},
        {KEY_RIGHT, LDAT_FLAME_RIGHT, -4, 5, 4, 4},
        {KEY_LEFT, LDAT_FLAME_LEFT, 11, 5, 4, 4},
    };
    for (const FlameCase &c : cases) {
        ship.set(100, 60, 0, 0, 500);
        // Restarting the count puts the first flame picture at step 5 for each key; set() has
        // removed the one from the previous case.
        fpscounter = 0;
        key[c.key_code] = 1;
        for (int step = 1; step <= 5; step++) {
            flight_step();
            // Wipes the previous step's drawing, so that the counts see this draw alone.
            clear_to_color(buffer, 0);
            ship.draw();
            int px = static_cast<int>(ship.x), py = static_cast<int>(ship.y);
            int shown = count_colour(sprite_colour(c.sprite), px + c.dx, py + c.dy, c.w, c.h);
            EXPECT_EQ(count_colour(sprite_colour(LDAT_SHIP), px, py, 11, 14), 11 * 14);
            if (step < 5) {
                EXPECT_EQ(shown, 0) << "key " << c.key_code << " step " << step;
            } else {
                EXPECT_EQ(shown, c.w * c.h) << "key " << c.key_code;
            }
        }
        // Released so that the next case has one key held.
        key[c.key_code] = 0;
    }
}

TEST_F(ShipTest, MainFlameFramesAlternateEveryFiveSteps)
{
    // The thrust is the main one after set(), so no key is needed. The pictures change at steps 5,
    // 10, 15 and 20, counted from the zero of the fixture's set-up.
    ship.set(100, 60, 0, 0, 500);
    const int frames[] = {LDAT_FLAME1, LDAT_FLAME2, LDAT_FLAME1, LDAT_FLAME2};
    for (int i = 0; i < 4; i++) {
        for (int s = 0; s < 5; s++) {
            fpscounter++;
            ship.processing(SHIP_MODE_PROLOGUE);
        }
        EXPECT_EQ(ship.flame, ldat_bitmap(frames[i])) << "after step " << fpscounter;
    }
}

TEST_F(ShipTest, LandedShipKeepsStillAndShowsNoFlame)
{
    draw_ground(200);
    // With Up held the speed drops to 0.8 and then 0.6, taking y to 186.8 and then 187.4: contact
    // comes on the second step, slow enough to survive.
    ship.set(100, 186, 0, 1.0f, 500);
    // Makes the first step number 5, so a flame picture is already chosen before touchdown and its
    // absence later comes from the landing.
    fpscounter = 4;
    key[KEY_UP] = 1;
    flight_step();
    flight_step();
    ASSERT_EQ(ship.landed, 255);
    ASSERT_EQ(ship.alive, 255);
    ASSERT_NE(ship.flame, nullptr);
    float y = ship.y;
    int fuel = ship.fuel;
    for (int i = 0; i < 10; i++)
        flight_step();
    EXPECT_EQ(ship.fuel, fuel - 10) << "held keys still cost fuel";
    EXPECT_EQ(ship.y, y);
    EXPECT_LT(ship.vy, 0.0f) << "the speed changes, the ship does not move";

    clear_to_color(buffer, 0);
    ship.draw();
    int px = static_cast<int>(ship.x), py = static_cast<int>(ship.y);
    // Both pictures are counted, since either may be the current one after the extra steps.
    EXPECT_EQ(count_colour(sprite_colour(LDAT_FLAME1), px + 3, py + 14, 5, 6) +
                  count_colour(sprite_colour(LDAT_FLAME2), px + 3, py + 14, 5, 6),
              0);
}

TEST_F(ShipTest, CrashedShipIsDrawnAsTheWreck)
{
    ship.set(100.7f, 50.9f, 0, 0, 500);
    // Gives the ship a flame picture before it is destroyed, so that the last check can show the
    // wreck is drawn without it.
    fpscounter = 5;
    ship.processing(SHIP_MODE_FLIGHT);
    ship.kill();
    clear_to_color(buffer, 0);
    ship.draw();
    EXPECT_EQ(count_colour(sprite_colour(LDAT_WRECK), 100, 50, 11, 14), 11 * 14) << "truncated position";
    EXPECT_EQ(count_colour(sprite_colour(LDAT_SHIP), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), 0);
    EXPECT_EQ(count_colour(sprite_colour(LDAT_FLAME1), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), 0);
}

TEST_F(ShipTest, SetRestartsEveryField)
{
    // Every field checked below first gets a value other than the expected one, so a field that
    // set() left alone would show.
    ship.set(1, 2, 3, 4, 70000);
    ship.flame = ldat_bitmap(LDAT_FLAME1);
    ship.thrust = THRUST_LEFT;
    ship.hovering = 255;
    ship.landed = 255;
    ship.kill();
    ship.set(160, -16, 0, 1.5f, 500);
    EXPECT_EQ(ship.flame, nullptr);
    EXPECT_EQ(ship.thrust, THRUST_MAIN);
    EXPECT_EQ(ship.hovering, 0);
    EXPECT_EQ(ship.alive, 255);
    EXPECT_EQ(ship.landed, 0);
    EXPECT_EQ(ship.fuel, 500);
    EXPECT_EQ(ship.x, 160.0f);
    EXPECT_EQ(ship.vy, 1.5f);
}

} // namespace
