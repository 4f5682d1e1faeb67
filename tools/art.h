// The generator's art and sound makers: each fills a datafile writer with the
// objects of one datafile in the order the games read them by index. Called by
// datagen.cpp's main.
#ifndef DATAGEN_ART_H
#define DATAGEN_ART_H

#include "datwriter.h"

#include <allegro.h>

#include <string>
#include <utility>
#include <vector>

// "lander.dat": objects 0 to 12 of the landing game, 24-bit pictures.
void build_lander(DatWriter &dat, const std::vector<Glyph> &font);

// Pictures of the asteroid game that the 8-bit palette must serve; made first
// so the palette can be fitted to them.
struct ShooterArt {
    BITMAP *asteroid[3];
    BITMAP *bullet;  // the menu logo's dot
    BITMAP *dust;
    BITMAP *smoke;
    BITMAP *ship[2];  // player 1, player 2
    std::vector<BITMAP *> health, rapid, laser;  // power-up frames
    std::vector<std::pair<std::string, BITMAP *>> shots;  // weapon bullets by name
};
ShooterArt make_shooter_art();
void destroy_shooter_art(ShooterArt &art);

// The 256-colour game palette fitted to every picture of the art, index 0 black.
void make_game_palette(const ShooterArt &art, PALETTE pal);

// "data/demo.dat": the objects of the game's DemoLayout (shooter/demodat.h).
void build_demo(DatWriter &dat, const ShooterArt &art, const PALETTE pal, const std::vector<Glyph> &font);
// A bank datafile: its ANIM text, then its frames.
void build_bank(DatWriter &dat, const std::string &anim_text, const std::vector<BITMAP *> &frames);
// "data/weapons.dat": the bullet images and shot sounds the weapon files name.
void build_weapons(DatWriter &dat, const ShooterArt &art);
// The five weapon files: (file name under data/, text).
std::vector<std::pair<std::string, std::string>> weapon_files();

#endif
