// The playfield: the game's world, 640 x 480 pixels whatever the display
// mode, wrapping at its edges. The engine wraps what moves across them and
// draws and marks its copies there (particles, ring effects), and streams the
// stars out from the centre; the game places the ships, asteroids and power-ups
// on it and centres its level messages and pause notice on it. The heads-up
// display follows the screen's size instead, and the menus, the credits and
// the score table have fixed screen layouts of their own.
#ifndef RUVO_PLAYFIELD_H
#define RUVO_PLAYFIELD_H

const int PLAYFIELD_W = 640;
const int PLAYFIELD_H = 480;

#endif
