// The scene of a running game: DrawGame draws one frame into BackBuffer (the
// updater's work bitmap). Invincible ships blink; the ring effects, the stars
// with their warp rays and every particle are drawn in that order, then the
// level's centre messages, each player's heads-up block and the pause notice.
//
// The effects, stars and particles mark their own areas with the updater.
// DrawGame marks the texts and bars it draws only when what they show has
// changed (the pause notice excepted), keeping the last shown values in each
// PLAYER's shown_* copies and the message flag in Game, so it has no state of
// its own. What is never marked (the "Shields" label) reaches the screen with
// the game loop's full repaint on the first frame and once per second.
//
// Called only by DoGame, once per frame, after the tasks have run. Main thread.
#ifndef RUVO_SCENE_H
#define RUVO_SCENE_H

void DrawGame();

#endif
