// The data generator: paints, synthesises and writes every datafile and weapon
// file the two games load, the same bytes on every run.
//   datagen BIN_DIR            writes BIN_DIR/lander.dat and BIN_DIR/data/*
//   datagen --sheet BIN_DIR PNG  draws every picture of those files onto one sheet
#include "art.h"
#include "font.h"
#include "sheet.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool write_dat(const DatWriter &dat, const std::string &path)
{
    if (dat.write(path))
        return true;
    std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
    return false;
}

bool write_text(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f)
        ok &= std::fclose(f) == 0;
    if (!ok)
        std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
    return ok;
}

// The power-up banks: an animation text each (the looks differ only in their frames).
std::string anim_text(const char *what)
{
    return std::string("# ") + what + ": a token spinning on its upright axis\n"
           "StartFrame=0\nEndFrame=7\nAnimSpeed=12\nLoop=1\nDrawMethod=normal\n";
}

int generate(const std::string &bin)
{
    const std::vector<Glyph> font = make_font_glyphs();
    bool ok = true;
    {
        DatWriter dat;
        build_lander(dat, font);
        ok &= write_dat(dat, bin + "/lander.dat");
    }
    ShooterArt art = make_shooter_art();
    PALETTE pal;
    make_game_palette(art, pal);
    {
        DatWriter dat;
        build_demo(dat, art, pal, font);
        ok &= write_dat(dat, bin + "/data/demo.dat");
    }
    const struct {
        const char *file, *what;
        const std::vector<BITMAP *> &frames;
    } banks[] = {{"health.dat", "Health", art.health}, {"rapid.dat", "Rapid fire", art.rapid}, {"laser.dat", "Laser", art.laser}};
    for (const auto &b : banks) {
        DatWriter dat;
        build_bank(dat, anim_text(b.what), b.frames);
        ok &= write_dat(dat, bin + "/data/" + b.file);
    }
    {
        DatWriter dat;
        build_weapons(dat, art);
        ok &= write_dat(dat, bin + "/data/weapons.dat");
    }
    for (const auto &[file, text] : weapon_files())
        ok &= write_text(bin + "/data/" + file, text);
    destroy_shooter_art(art);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "datagen: cannot start the library: %s\n", allegro_error);
        return 1;
    }
    if (argc == 2)
        return generate(argv[1]);
    if (argc == 4 && std::strcmp(argv[1], "--sheet") == 0)
        return draw_contact_sheet(argv[2], argv[3]) ? 0 : 1;
    std::fprintf(stderr, "usage: datagen BIN_DIR | datagen --sheet BIN_DIR OUT.png\n");
    return 2;
}
END_OF_MAIN()
