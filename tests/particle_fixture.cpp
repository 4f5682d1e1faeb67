// The marked rectangles, read back from the updater.
#include "particle_fixture.h"

void ParticleFixture::start_marks()
{
    DRS_test_reset();
}

void ParticleFixture::stop_marks()
{
    DRS_test_reset();
}

// Copies the rectangles out before the reset discards them, and sorts them so that comparisons do
// not depend on the order of marking.
std::vector<Rect> ParticleFixture::take_marks()
{
    std::vector<Rect> marks;
    const DRS_RECT *r = DRS_test_rects();
    for (int i = 0; i < DRS_test_count(); i++)
        marks.push_back({r[i].x, r[i].y, r[i].w, r[i].h});
    DRS_test_reset();
    std::sort(marks.begin(), marks.end());
    return marks;
}
