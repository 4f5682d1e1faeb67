// The start-up of ruvo: the program-directory rule, the "[screen]" and
// "[sound]" settings of "ruvo.cfg", the whole start-up and shut-down sequence
// around them, and the hand-over of the library's display-switch notice to the
// main thread. main and the end-to-end game program call StartUp and ShutDown;
// the frame loops call HandleDisplaySwitch.
#ifndef RUVO_STARTUP_H
#define RUVO_STARTUP_H

#include <string>

// The "[screen]" "show_fps" setting: non-zero makes the game loop print the
// frame rate instead of waiting for the vertical retrace.
extern int ShowFPS;

struct SETTINGS {
    int width;          // display mode; the playfield stays 640x480
    int height;
    int color;          // colour depth in bits per pixel
    int master_volume;  // digital sound volume, 0..255
};

// Reads "[screen]" width, height, color, show_fps (into ShowFPS) and "[sound]"
// master_volume, in that order, from the selected config file; a missing key
// takes its default (640, 480, the desktop's depth, 0, 255). The screen values
// come back as read (GFX_Init refuses a mode out of range); master_volume is
// clamped to 0..255.
SETTINGS ReadSettings();

// The directory part of the program's path: the text before its last '/', or
// "/" when that is the first character; "" when the path holds no '/' (or is
// NULL). Any length.
std::string ProgramDirectory(const char *program_path);
// Changes the working directory to ProgramDirectory(program_path) unless that
// is empty. A failing chdir is not reported.
void ChangeToProgramDirectory(const char *program_path);

// Every start-up step of ruvo in its fixed order: the program directory, the
// library in 8-bit text mode, "ruvo.cfg", the display (window title `title`),
// the devices, the updater, the clock, the data and the engine's and players'
// 10 ms tasks. Returns 0 when all of it is up; otherwise stops at the first
// failing step and returns main's status for it: -1 (the library, the display
// or the updater; the library's failure is told on stderr) or LoadData's
// non-zero result.
int StartUp(int argc, char **argv, const char *title);
// Undoes StartUp after a successful start, in the order the game needs.
void ShutDown();

// The display switch-in callback. The library calls it on its own display
// thread, so it only raises a request for a full repaint.
void SwitchCallback();
// True once for every raised request (the request is cleared).
bool TakeSwitchInRequest();
// Every frame loop calls this right before DRS_update_screen: turns a pending
// switch-in request into DRS_restart() on the main thread, so a frame in
// progress is never disturbed.
void HandleDisplaySwitch();

#endif
