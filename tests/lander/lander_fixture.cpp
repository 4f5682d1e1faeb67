// Shared set-up of the lander unit tests.
#include "lander_fixture.h"

#include "lander.h"
#include "ship.h"
#include "timing.h"
#include "typechar.h"

#include <cstring>

// Builds the surroundings that the lander tests run in and removes them again. One sprite table
// feeds both the in-memory datafile and the colour lookup, so what is drawn and what a test
// expects cannot drift apart. Set-up points the globals at fresh bitmaps and resets counters and
// keys. The simulated clock stands in for the timer: its two hooks add ticks to fps and record how
// far fpscounter runs ahead or lags.
const std::vector<LanderSprite> &lander_sprites()
{
    static const std::vector<LanderSprite> sprites = {
        {LDAT_WRECK, 11, 14, 90, 90, 90},
        {2, 1, 1, 1, 1, 1},
        {3, 1, 1, 1, 1, 1},
        {4, 1, 1, 1, 1, 1},
        {LDAT_FLAME1, 5, 6, 255, 200, 0},
        {LDAT_FLAME2, 5, 6, 255, 120, 0},
        {LDAT_FLAME_RIGHT, 4, 4, 0, 200, 255},
        {LDAT_FLAME_LEFT, 4, 4, 0, 120, 255},
        {LDAT_SHIP, 11, 14, 200, 200, 220},
        {LDAT_PORTRAIT_CALM, 73, 100, 0, 150, 0},
        {LDAT_PORTRAIT_PANIC, 73, 100, 150, 0, 150},
        {LDAT_LOGO, 146, 60, 20, 40, 160},
    };
    return sprites;
}

// The background has no entry in the table, so it yields -1 like an unknown index.
int sprite_colour(int index)
{
    for (const LanderSprite &s : lander_sprites())
        if (s.index == index)
            return makecol(s.r, s.g, s.b);
    return -1;
}

LanderData::LanderData() : objects_(LDAT_COUNT + 1)
{
    std::memset(objects_.data(), 0, sizeof(DATAFILE) * objects_.size());
    // The background: a dark sky over the ground band, and a lighter tile
    // area at (220, 0) for the story backdrop.
    BITMAP *bg = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    clear_to_color(bg, makecol(10, 10, 40));
    rectfill(bg, 220, 0, 319, 99, makecol(40, 30, 60));
    rectfill(bg, 0, 220, 319, 239, makecol(128, 0, 0));
    objects_[LDAT_BACKGROUND].dat = bg;
    for (const LanderSprite &s : lander_sprites()) {
        BITMAP *bmp = create_bitmap(s.w, s.h);
        clear_to_color(bmp, makecol(s.r, s.g, s.b));
        objects_[s.index].dat = bmp;
    }
    for (int i = 0; i < LDAT_COUNT; i++) {
        objects_[i].type = DAT_BITMAP;
        objects_[i].size = 1;
    }
    objects_[LDAT_COUNT].type = DAT_END;
}

LanderData::~LanderData()
{
    // Goes by the type field, so a test that swaps an entry must put the old record back or its
    // bitmap is never destroyed.
    for (int i = 0; i < LDAT_COUNT; i++)
        if (objects_[i].type == DAT_BITMAP && objects_[i].dat)
            destroy_bitmap(static_cast<BITMAP *>(objects_[i].dat));
}

void LanderTest::SetUp()
{
    // Comes first because create_bitmap and makecol both use the current depth.
    set_color_depth(32);
    dat_ = new LanderData;
    data = dat_->get();
    buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    clear_to_color(buffer, 0);
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
    clear_keybuf();
    fps.store(0);
    fpscounter = 0;
    prologue_flag = 0;
    lives = 3;
    t_string_pos = 0;
    typechar_pos = 0;
    typechar_done = -1;
    std::memset(t_string, 0, sizeof t_string);
    ship.set(0, 0, 0, 0, 500);
}

void LanderTest::TearDown()
{
    // Hooks go before anything else, so none can reach a clock or buffer that is about to
    // disappear.
    SimClock::uninstall();
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
    clear_keybuf();
    destroy_bitmap(buffer);
    buffer = NULL;
    data = NULL;
    delete dat_;
    dat_ = nullptr;
}

void LanderTest::draw_ground(int y0)
{
    rectfill(buffer, 0, y0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, makecol(128, 0, 0));
}

// The area may overhang the bitmap: getpixel gives -1 out there, which matches no real colour.
int LanderTest::count_colour(int colour, int x, int y, int w, int h)
{
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (getpixel(buffer, i, j) == colour)
                n++;
    return n;
}

static SimClock *active_clock = nullptr;

static void sim_wait()
{
    SimClock &c = *active_clock;
    int ahead = fpscounter - fps.load();
    if (ahead > c.max_ahead)
        c.max_ahead = ahead;
    // With fpscounter 10 and fps 9, this tick makes fps 10, so the keys for step 11 are set; with
    // fps 8 one more wait is needed first.
    fps.fetch_add(1);
    // The last wait before the next step: the keys for that step are set now.
    if (fpscounter <= fps.load() && c.before_step)
        c.before_step(fpscounter + 1);
}

static void sim_present()
{
    SimClock &c = *active_clock;
    c.frames++;
    if (fpscounter < fps.load())
        c.frames_behind++;
    // Added after the check above, so a frame is not counted as behind because of its own cost.
    fps.fetch_add(c.draw_ticks);
}

void SimClock::install()
{
    active_clock = this;
    STEP_set_hooks(sim_wait, sim_present);
}

void SimClock::uninstall()
{
    active_clock = nullptr;
    STEP_set_hooks(NULL, NULL);
}
