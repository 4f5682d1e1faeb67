// Reads back what drawing code marks with the dirty-rectangle updater, as the
// area of a 640x480 stand-in screen that the updater copies at the end of the
// frame: marks off the screen are dropped, overlapping marks merge, and the
// order in which they were made is not seen.
#ifndef RUVO_TEST_MARK_LOG_H
#define RUVO_TEST_MARK_LOG_H

#include <allegro.h>

#include <initializer_list>
#include <ostream>
#include <vector>

struct Mark {
    int x, y, w, h;
};

// A set of pixels of the 640x480 screen.
class Area {
public:
    static constexpr int W = 640, H = 480;
    Area() : px_(W * H, false) {}
    // The union of the rectangles, clipped to the screen.
    Area(std::initializer_list<Mark> marks);
    void add(const Mark &m);
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H && px_[y * W + x]; }
    bool empty() const;
    bool operator==(const Area &o) const { return px_ == o.px_; }
    friend std::ostream &operator<<(std::ostream &os, const Area &a);

private:
    std::vector<bool> px_;
};

// Starts the updater on a stand-in screen for the duration of one test;
// stops it and removes the seam when it goes out of scope.
class MarkLog {
public:
    MarkLog() = default;
    ~MarkLog();
    MarkLog(const MarkLog &) = delete;
    MarkLog &operator=(const MarkLog &) = delete;
    void start();  // forget everything marked so far
    Area take();   // the area marked since start() or the last take()

    void copied(BITMAP *dest, int x, int y, int w, int h);  // called back by the updater

private:
    void begin_frame();
    BITMAP *screen_ = nullptr;
    bool collecting_ = false;
    Area area_;
};

#endif
