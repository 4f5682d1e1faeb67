// Mark read-back through the updater's test seam: every span the updater copies
// to the stand-in screen is added to the area.
#include "mark_log.h"

#include <algorithm>

#include "drs.h"

Area::Area(std::initializer_list<Mark> marks) : Area()
{
    for (const Mark &m : marks)
        add(m);
}

void Area::add(const Mark &m)
{
    for (int y = std::max(m.y, 0); y < std::min(m.y + m.h, H); y++)
        for (int x = std::max(m.x, 0); x < std::min(m.x + m.w, W); x++)
            px_[y * W + x] = true;
}

bool Area::empty() const
{
    return std::find(px_.begin(), px_.end(), true) == px_.end();
}

// Rows with the same runs of pixels are printed together: "rows 3-5: 10-12 20".
std::ostream &operator<<(std::ostream &os, const Area &a)
{
    auto runs = [&a](int y) {
        std::vector<int> r;
        for (int x = 0; x < Area::W; x++) {
            if (a.contains(x, y) && !a.contains(x - 1, y))
                r.push_back(x);
            if (a.contains(x, y) && !a.contains(x + 1, y))
                r.push_back(x);
        }
        return r;
    };
    os << "{";
    bool any = false;
    for (int y = 0; y < Area::H;) {
        std::vector<int> r = runs(y);
        int last = y;
        while (last + 1 < Area::H && runs(last + 1) == r)
            last++;
        if (!r.empty()) {
            os << (any ? "; " : "") << "rows " << y << "-" << last << ":";
            for (size_t i = 0; i < r.size(); i += 2)
                os << " " << r[i] << (r[i] == r[i + 1] ? "" : "-" + std::to_string(r[i + 1]));
            any = true;
        }
        y = last + 1;
    }
    return os << "}";
}

static void record(void *user, int what, BITMAP *dest, int x, int y, int w, int h)
{
    if (what == DRS_SEAM_BLIT)
        static_cast<MarkLog *>(user)->copied(dest, x, y, w, h);
}

void MarkLog::copied(BITMAP *dest, int x, int y, int w, int h)
{
    if (collecting_ && dest == screen_)
        area_.add({x, y, w, h});
}

// A fresh updater whose first full copy is done: both lists empty, so the
// next copy holds exactly what is marked from now on.
void MarkLog::begin_frame()
{
    DRS_SEAM seam = {screen_, record, this, 1};
    DRS_set_seam(&seam);
    DRS_init(2000, nullptr, 0);
    DRS_update_screen();
    DRS_start_frame();
}

void MarkLog::start()
{
    if (!screen_)
        screen_ = create_bitmap_ex(32, Area::W, Area::H);
    begin_frame();
}

Area MarkLog::take()
{
    area_ = Area();
    collecting_ = true;
    DRS_update_screen();
    collecting_ = false;
    begin_frame();
    return area_;
}

MarkLog::~MarkLog()
{
    if (!screen_)
        return;
    DRS_exit();
    DRS_set_seam(nullptr);
    destroy_bitmap(screen_);
}
