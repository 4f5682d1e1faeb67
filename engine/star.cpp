// The star field and the warp rays.
#include "star.h"

#include <cstdlib>

#include "drs.h"
#include "gamelink.h"
#include "gtime.h"
#include "playfield.h"
#include "ptrlist.h"

STAR **Star = nullptr;
int NumStars = 0;
RAY **Ray = nullptr;
int NumRays = 0;

static int star_slots = 0;
static int ray_slots = 0;
static int installed = 0;

static const int LIST_STEP = 16;
static const int CENTRE_X = PLAYFIELD_W / 2;
static const int CENTRE_Y = PLAYFIELD_H / 2;

// Whole pixels as fixed point; unlike itofix, defined for negative values too.
static fixed pixels(int v)
{
    return v * (1 << 16);
}

int star_capacity() { return star_slots; }
int ray_capacity() { return ray_slots; }

// Moves a coordinate lying within 9 pixels of the centre line 5 pixels further
// off it: first only the coordinates beyond the centre, then, with every axis
// done, those on it or before it. A value pushed outward is not pushed back.
static void keep_off_centre(int &x, int &y)
{
    if (std::abs(x - CENTRE_X) <= 9 && x > CENTRE_X)
        x += 5;
    if (std::abs(y - CENTRE_Y) <= 9 && y > CENTRE_Y)
        y += 5;
    if (std::abs(x - CENTRE_X) <= 9 && x <= CENTRE_X)
        x -= 5;
    if (std::abs(y - CENTRE_Y) <= 9 && y <= CENTRE_Y)
        y -= 5;
}

STAR *create_star(int x, int y, int colour)
{
    STAR *star = static_cast<STAR *>(std::calloc(1, sizeof(STAR)));
    if (!star)
        return nullptr;
    keep_off_centre(x, y);
    star->x = pixels(x);
    star->y = pixels(y);
    star->vx = pixels(x - CENTRE_X);
    star->vy = pixels(y - CENTRE_Y);
    star->colour = colour;
    star->r = getr(colour);
    star->g = getg(colour);
    star->b = getb(colour);
    if (!ptrlist_append(Star, NumStars, star_slots, star, LIST_STEP)) {
        std::free(star);
        return nullptr;
    }
    return star;
}

void destroy_star(STAR *star)
{
    if (star && ptrlist_remove(Star, NumStars, star))
        std::free(star);
}

void add_ray()
{
    RAY *ray = static_cast<RAY *>(std::calloc(1, sizeof(RAY)));
    if (!ray)
        return;
    ray->near_x = ray->far_x = static_cast<float>(std::rand() % PLAYFIELD_W - CENTRE_X);
    ray->near_y = ray->far_y = static_cast<float>(std::rand() % PLAYFIELD_H - CENTRE_Y);
    ray->near_z = 20;
    ray->far_z = 25;
    int r, g, b;
    hsv_to_rgb(static_cast<float>(std::rand() % 360), 1, 1, &r, &g, &b);
    ray->colour = makecol(r, g, b);
    if (!ptrlist_append(Ray, NumRays, ray_slots, ray, LIST_STEP))
        std::free(ray);
}

void line_drs_callback(BITMAP *, int x, int y, int)
{
    DRS_add_rectangle(x, y, 1, 1);
}

// Marks the ray's last line and frees it.
static void destroy_ray(RAY *ray)
{
    if (!ray)
        return;
    do_line(DRS_work, ray->last_x1, ray->last_y1, ray->last_x2, ray->last_y2, 0, line_drs_callback);
    ptrlist_remove(Ray, NumRays, ray);
    std::free(ray);
}

void line_intersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float *ox, float *oy)
{
    const float steep = 1e10f;
    float m1 = x2 == x1 ? steep : (y2 - y1) / (x2 - x1);
    float m2 = x4 == x3 ? steep : (y4 - y3) / (x4 - x3);
    float c1 = y1 - m1 * x1;
    float c2 = y3 - m2 * x3;
    float d = 1 / (m2 - m1);
    *ox = (c1 - c2) * d;
    *oy = (m2 * c1 - m1 * c2) * d;
}

// One step of a ray towards the viewer. Returns false once both ends have
// passed it. Once the near end is that close it stops there, and is held on
// the playfield border along the ray's line.
static bool advance_ray(RAY *ray)
{
    const double step = 0.3;
    const double nearest = 0.01;
    ray->near_z = static_cast<float>(ray->near_z - step);
    ray->far_z = static_cast<float>(ray->far_z - step);
    if (ray->near_z <= nearest && ray->far_z <= nearest)
        return false;
    if (ray->near_z > nearest)
        return true;

    ray->near_z = static_cast<float>(ray->near_z + step);
    float nx = ray->near_x / ray->near_z, ny = ray->near_y / ray->near_z;
    float fx = ray->far_x / ray->far_z, fy = ray->far_y / ray->far_z;
    const float w = CENTRE_X, h = CENTRE_Y;
    if (nx > w)
        line_intersect(nx, ny, fx, fy, w, -h, w, h, &nx, &ny);
    if (nx < -w)
        line_intersect(nx, ny, fx, fy, -w, -h, -w, h, &nx, &ny);
    if (ny < -h)
        line_intersect(nx, ny, fx, fy, -w, -h, w, -h, &nx, &ny);
    if (ny > h)
        line_intersect(nx, ny, fx, fy, -w, h, w, h, &nx, &ny);
    ray->near_x = nx * ray->near_z;
    ray->near_y = ny * ray->near_z;
    ray->far_x = fx * ray->far_z;
    ray->far_y = fy * ray->far_z;
    return true;
}

int process_stars(int)
{
    if (GamePaused)
        return 0;
    const fixed right = pixels(PLAYFIELD_W), bottom = pixels(PLAYFIELD_H);
    for (int i = 0; i < NumStars; i++) {
        STAR *star = Star[i];
        star->x += star->vx / 100;
        star->y += star->vy / 100;
        if (star->x < 0 || star->x > right || star->y < 0 || star->y > bottom) {
            star->x = pixels(CENTRE_X);
            star->y = pixels(CENTRE_Y);
        }
    }
    for (int i = 0; i < NumRays; i++) {
        if (!advance_ray(Ray[i])) {
            destroy_ray(Ray[i]);
            i--;
        }
    }
    return 0;
}

int install_star()
{
    if (!installed) {
        GTIME_AddFunction(process_stars, 10, 0, 0);
        installed = 1;
    }
    return 0;
}

// 128 inside the diamond half-way from the centre to the edges, rising
// linearly to 255 on the diamond through the midpoints of the edges.
static int star_brightness(int px, int py)
{
    int brightness = std::abs(2 * px - PLAYFIELD_W) * 256 / PLAYFIELD_W +
                     std::abs(2 * py - PLAYFIELD_H) * 256 / PLAYFIELD_H;
    if (brightness > 255)
        brightness = 255;
    if (brightness < 128)
        brightness = 128;
    return brightness;
}

void draw_stars(BITMAP *dest)
{
    for (int i = 0; i < NumRays; i++) {
        RAY *ray = Ray[i];
        int x1 = static_cast<int>(ray->near_x / ray->near_z + CENTRE_X);
        int y1 = static_cast<int>(ray->near_y / ray->near_z + CENTRE_Y);
        int x2 = static_cast<int>(ray->far_x / ray->far_z + CENTRE_X);
        int y2 = static_cast<int>(ray->far_y / ray->far_z + CENTRE_Y);
        line(dest, x1, y1, x2, y2, ray->colour);
        do_line(dest, x1, y1, x2, y2, 0, line_drs_callback);
        do_line(dest, ray->last_x1, ray->last_y1, ray->last_x2, ray->last_y2, 0, line_drs_callback);
        ray->last_x1 = x1;
        ray->last_x2 = x2;
        ray->last_y1 = y1;
        ray->last_y2 = y2;
    }
    for (int i = 0; i < NumStars; i++) {
        STAR *star = Star[i];
        int px = fixtoi(star->x), py = fixtoi(star->y);
        int brightness = star_brightness(px, py);
        putpixel(dest, px, py,
                 makecol(star->r * brightness >> 8, star->g * brightness >> 8, star->b * brightness >> 8));
        DRS_add_rectangle(px, py, 1, 1);
        DRS_add_rectangle(star->last_x, star->last_y, 1, 1);
        star->last_x = px;
        star->last_y = py;
    }
}

void clear_stars()
{
    while (NumStars > 0)
        destroy_star(Star[0]);
    ptrlist_free(Star, NumStars, star_slots);
    while (NumRays > 0)
        destroy_ray(Ray[0]);
    ptrlist_free(Ray, NumRays, ray_slots);
}
