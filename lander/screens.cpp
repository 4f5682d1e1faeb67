// Title, prologue, flight and game-over screens.
#include "screens.h"

#include "lander.h"
#include "ship.h"
#include "timing.h"
#include "typechar.h"

#include <cstdint>

// Runs the game's screens as pairs of closures handed to run_screen: a step that reads keys and
// advances state, and a draw that rebuilds the whole of `buffer` from the background up. The
// closures capture their screen's locals by reference, which works because run_screen returns
// before those locals go away. run_game chains the screens and decides from `lives` and
// `ship.alive` whether another life follows. The story screens also share the typewriter counters,
// and the prologue waits on `prologue_flag`, which the ship raises when it hovers.
#define MENU_START_Y 196
// 16 pixels below Start, the same distance as between the two menu texts (y 200 and 216), so the
// ship used as cursor sits 4 pixels above the top of either text.
#define MENU_QUIT_Y 212

// The black overlay of a fade: full black at fade 0, none at 255.
static void draw_fade(int fade)
{
    // The blender's alpha is the inverse of `fade`: 255 gives alpha 0 and leaves the picture as it
    // is, 0 gives alpha 255 and solid black. solid_mode() must follow, or later primitives would
    // be blended too.
    drawing_mode(DRAW_MODE_TRANS, NULL, 0, 0);
    set_trans_blender(0, 0, 0, 255 - fade);
    rectfill(buffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    solid_mode();
}

// The answer comes from `target`, the chosen entry, not from `cursor_y`, which only trails behind
// it. Escape selects Quit but does not leave; Enter confirms.
int title_screen()
{
    uint8_t fade = 0;
    int16_t logo_y = -87;
    int16_t target = MENU_START_Y;
    int16_t cursor_y = MENU_START_Y;
    int result = TITLE_START;

    auto step = [&]() {
        bool last = false;
        if (key[KEY_ESC])
            target = MENU_QUIT_Y;
        // Enter counts only once the fade is complete, since the menu is not drawn before that.
        // `fade` reaches 255 in step 255, so step 256 is the first that can accept it.
        if (key[KEY_ENTER] && fade == 255) {
            result = target == MENU_START_Y ? TITLE_START : TITLE_QUIT;
            last = true;
        }
        if (key[KEY_UP] || key[KEY_DOWN])
            target = target == MENU_START_Y ? MENU_QUIT_Y : MENU_START_Y;
        clear_keybuf();
        // The guard stops the 8-bit counter at 255; one more increment would wrap it to 0 and
        // start the fade again.
        if (fade < 255)
            fade++;
        // The logo moves from step 129 on, one pixel per step from -87 to 20. That takes 107 steps
        // and ends at step 235, before the menu appears.
        if (fade > 128 && logo_y <= 19)
            logo_y++;
        // The cursor glides one pixel per step, so changing the entry takes 16 steps (196 to 212).
        if (cursor_y < target)
            cursor_y++;
        else if (cursor_y > target)
            cursor_y--;
        return last;
    };
    auto draw = [&]() {
        blit(ldat_bitmap(LDAT_BACKGROUND), buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        draw_sprite(buffer, ldat_bitmap(LDAT_LOGO), 87, logo_y);
        if (fade == 255) {
            draw_sprite(buffer, ldat_bitmap(LDAT_SHIP), 126, cursor_y);
            bool start = target == MENU_START_Y;
            int shadow_on = makecol(125, 0, 0);
            int text_on = makecol(255, 0, 0);
            int text_off = makecol(50, 50, 50);
            // The shadows lie one pixel right and down and must be drawn before the texts, which
            // would otherwise be covered by them.
            textout_centre_ex(buffer, font, "Start", 161, 201, start ? shadow_on : 0, -1);
            textout_centre_ex(buffer, font, "Quit", 161, 217, start ? 0 : shadow_on, -1);
            textout_centre_ex(buffer, font, "Start", 160, 200, start ? text_on : text_off, -1);
            textout_centre_ex(buffer, font, "Quit", 160, 216, start ? text_off : text_on, -1);
        } else {
            draw_fade(fade);
        }
    };
    run_screen(step, draw);
    return result;
}

// The tiled backdrop of the story screens, from the 100x100 area at (220, 0)
// of the background; the caller destroys it.
static BITMAP *create_backdrop()
{
    // The caller gets a bitmap in any case, because fatal_error does not return.
    BITMAP *backdrop = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!backdrop)
        fatal_error(0);
    // Four columns by three rows of tiles; blit clips the last column to 20 pixels and the last
    // row to 40.
    for (int y = 0; y < SCREEN_HEIGHT; y += 100)
        for (int x = 0; x < SCREEN_WIDTH; x += 100)
            blit(ldat_bitmap(LDAT_BACKGROUND), backdrop, 220, 0, x, y, 100, 100);
    return backdrop;
}

// A portrait growing about (50, 75) to its full 73x100 over 100 steps.
struct PORTRAIT {
    // The width is fractional because it grows 0.73 per step; an integer would lose the fraction
    // and break the 73:100 proportion.
    float w;
    int16_t h;
};

static bool portrait_growing(const PORTRAIT &p)
{
    // True for heights 0 to 99, so exactly 100 grow_portrait calls bring the portrait to its full
    // height, after which the story text may start.
    return p.h <= 99;
}

static void grow_portrait(PORTRAIT &p)
{
    p.h++;
    p.w += 0.73;
}

static void draw_portrait(const PORTRAIT &p, int index)
{
    // Half the current size is taken off the centre on each axis, so the picture spreads evenly;
    // at full height its top edge is 75 - 50 = 25.
    stretch_blit(ldat_bitmap(index), buffer, 0, 0, 73, 100, static_cast<int>(50 - p.w / 2), 75 - p.h / 2,
                 static_cast<int>(p.w), p.h);
}

static void draw_story_text()
{
    // The counter reaches TCHAR_LINES after the last line, so it is capped to stay inside
    // t_string. Lines after the current one are left out, as they have not been loaded yet.
    int last = t_string_pos < TCHAR_LINES - 1 ? t_string_pos : TCHAR_LINES - 1;
    for (int line = 0; line <= last; line++)
        draw_typechar(line);
}

void prologue()
{
    static const char *const lines[TCHAR_LINES] = {
        "This is Commodore, I am running low",
        "on fuel.  I'm going to try to land",
        "on a nearby planet...",
        "..I'm going in.....",
    };
    BITMAP *backdrop = create_backdrop();
    // Starts just below the 240-pixel picture and rises 2 pixels per step; SHIP::processing brakes
    // it from y 120 upward.
    ship.set(148, 240, 0, -2, 500);
    clear_keybuf();
    init_tchar_string(lines[0], 5, 150);

    PORTRAIT portrait = {0, 0};
    bool leaving = false;
    uint8_t fade = 255;

    auto step = [&]() {
        bool last = keypressed();
        // While leaving, the ship is moved by hand: the hover in processing() sets y anew in each
        // step and would undo the sinking.
        if (!leaving) {
            ship.processing(SHIP_MODE_PROLOGUE);
        } else {
            ship.y += 2;
            // Goes 255, 253, ... down to 1, which takes 127 steps. The screen must end there, as
            // another subtraction would wrap the 8-bit value to 255.
            fade -= 2;
            if (fade <= 1)
                last = true;
        }
        // The steps run one after another: hover, portrait, four lines, leaving.
        if (prologue_flag) {
            if (portrait_growing(portrait)) {
                grow_portrait(portrait);
            } else if (!leaving) {
                if (typechar_done) {
                    t_string_pos++;
                    if (t_string_pos < TCHAR_LINES)
                        init_tchar_string(lines[t_string_pos], 5, 150 + 10 * t_string_pos);
                    else
                        leaving = true;
                }
                // Once `leaving` is set, t_string_pos is 4, one past the last line, and typing
                // would run outside t_string.
                if (!leaving)
                    typechar_processing();
            }
        }
        return last;
    };
    auto draw = [&]() {
        blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        if (prologue_flag)
            draw_portrait(portrait, LDAT_PORTRAIT_CALM);
        ship.draw();
        if (!portrait_growing(portrait))
            draw_story_text();
        if (fade <= 254)
            draw_fade(fade);
    };
    run_screen(step, draw);
    destroy_bitmap(backdrop);
}

void play_game()
{
    ship.set(160, -16, 0, 1.5, 500);
    clear_keybuf();

    auto step = [&]() {
        bool last = false;
        // An intact ship, landed or flying, leaves only on Escape. After a crash any buffered key
        // will do; processing() empties the buffer at touchdown, so keys typed in flight do not
        // dismiss the wreck.
        if (ship.alive) {
            if (key[KEY_ESC])
                last = true;
            apply_controls(ship);
        } else if (keypressed()) {
            last = true;
        }
        ship.processing(SHIP_MODE_FLIGHT);
        return last;
    };
    auto draw = [&]() {
        // Needed for more than the picture: the ship's ground test reads the ground colour from
        // `buffer`, so the landscape has to be there.
        blit(ldat_bitmap(LDAT_BACKGROUND), buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        ship.draw();
        textprintf_ex(buffer, font, 0, 12, makecol(255, 0, 0), -1, "Lives: %d", lives);
        // Shifts from green to red as fuel runs out: 500 gives (5, 250, 0), 0 gives (255, 0, 0).
        // The fuel must stay within 0 to 510 to keep both components in range.
        textprintf_ex(buffer, font, 0, 0, makecol(255 - ship.fuel / 2, ship.fuel / 2, 0), -1, "Fuel:  %d", ship.fuel);
    };
    run_screen(step, draw);
}

void game_over()
{
    static const char *const lines[TCHAR_LINES] = {
        "NAHALHALHALAHALHHL!!!!!!!!!!!",
        "........Help me, man!",
        "whoahaohoaa..halahlah!",
        "........nahlahlahal!",
    };
    BITMAP *backdrop = create_backdrop();
    clear_keybuf();
    // Must come before init_tchar_string, which writes to line t_string_pos: a prologue watched to
    // its end leaves the counter at 4, outside the array.
    t_string_pos = 0;
    typechar_pos = 0;
    typechar_done = -1;
    init_tchar_string(lines[0], 5, 150);

    PORTRAIT portrait = {0, 0};

    auto step = [&]() {
        bool last = keypressed();
        if (portrait_growing(portrait)) {
            grow_portrait(portrait);
        } else {
            if (typechar_done) {
                // Past the last line the counter keeps growing and nothing is
                // typed or drawn any more; it stops where it can no longer overflow.
                if (t_string_pos < TCHAR_LINES)
                    t_string_pos++;
                if (t_string_pos < TCHAR_LINES)
                    init_tchar_string(lines[t_string_pos], 5, 150 + 10 * t_string_pos);
            }
            // At TCHAR_LINES there is no current line left for the typing to index.
            if (t_string_pos < TCHAR_LINES)
                typechar_processing();
        }
        return last;
    };
    auto draw = [&]() {
        blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        draw_portrait(portrait, LDAT_PORTRAIT_PANIC);
        if (t_string_pos < TCHAR_LINES && !portrait_growing(portrait))
            draw_story_text();
    };
    run_screen(step, draw);
    destroy_bitmap(backdrop);
}

// Each flight costs a life, however it ended. Three crashes take `lives` from 3 to 0 and lead to
// game_over; leaving a flight with the ship intact ends the game without that screen.
void run_game()
{
    if (title_screen() != TITLE_START)
        return;
    prologue();
    for (;;) {
        play_game();
        lives--;
        if (lives <= 0 && !ship.alive) {
            game_over();
            return;
        }
        if (ship.alive)
            return;
    }
}
