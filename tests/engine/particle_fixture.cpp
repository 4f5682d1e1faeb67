// The marked area, read back from the updater through its test seam: the
// updater runs on a stand-in 640 x 480 screen without painting, and every copy
// it makes to that screen is recorded.
#include "particle_fixture.h"

#include <algorithm>

namespace {

const int SCREEN_COLS = 640;
const int SCREEN_ROWS = 480;

struct Coverage {
    std::vector<char> cell = std::vector<char>(SCREEN_COLS * SCREEN_ROWS, 0);

    void add(int x, int y, int w, int h)
    {
        const int x0 = std::max(x, 0), x1 = std::min(x + w, SCREEN_COLS);
        const int y0 = std::max(y, 0), y1 = std::min(y + h, SCREEN_ROWS);
        for (int row = y0; row < y1; row++)
            for (int col = x0; col < x1; col++)
                cell[row * SCREEN_COLS + col] = 1;
    }

    // Runs of covered columns in one row, as (first, end) pairs.
    std::vector<std::pair<int, int>> runs(int row) const
    {
        std::vector<std::pair<int, int>> r;
        for (int col = 0; col < SCREEN_COLS; col++) {
            if (!cell[row * SCREEN_COLS + col])
                continue;
            const int first = col;
            while (col < SCREEN_COLS && cell[row * SCREEN_COLS + col])
                col++;
            r.push_back({first, col});
        }
        return r;
    }

    std::vector<Rect> bands() const
    {
        std::vector<Rect> out;
        for (int row = 0; row < SCREEN_ROWS;) {
            const auto r = runs(row);
            int end = row + 1;
            while (end < SCREEN_ROWS && runs(end) == r)
                end++;
            for (const auto &run : r)
                out.push_back({run.first, row, run.second - run.first, end - row});
            row = end;
        }
        return out;
    }
};

BITMAP *stand_in_screen = nullptr;
Coverage *copied = nullptr;  // set while the marks are being read back

void record_paint(void *, int what, BITMAP *dest, int x, int y, int w, int h)
{
    if (copied && what == DRS_SEAM_BLIT && dest == stand_in_screen)
        copied->add(x, y, w, h);
}

}  // namespace

std::vector<Rect> area_of(const std::vector<Rect> &rects)
{
    Coverage c;
    for (const Rect &r : rects)
        if (r.w > 0 && r.h > 0)
            c.add(r.x, r.y, r.w, r.h);
    return c.bands();
}

void ParticleFixture::start_marks()
{
    stand_in_screen = create_bitmap(SCREEN_COLS, SCREEN_ROWS);
    ASSERT_NE(stand_in_screen, nullptr);
    DRS_SEAM seam = {stand_in_screen, record_paint, nullptr, 1};
    DRS_set_seam(&seam);
    ASSERT_EQ(DRS_init(2000, nullptr, 0), 0);
    DRS_update_screen();  // the first copy after DRS_init is a full one
}

void ParticleFixture::stop_marks()
{
    DRS_exit();
    DRS_set_seam(nullptr);
    if (stand_in_screen)
        destroy_bitmap(stand_in_screen);
    stand_in_screen = nullptr;
}

std::vector<Rect> ParticleFixture::take_marks()
{
    Coverage c;
    copied = &c;
    DRS_update_screen();
    copied = nullptr;
    // Repainting moves this frame's marks into the update list; copying them
    // again leaves both lists empty for the next reading.
    DRS_start_frame();
    DRS_update_screen();
    return c.bands();
}
