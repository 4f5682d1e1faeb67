// Display lost: ends the program at once, by itself, when its connection to
// the X server breaks (the session ends or the server dies).
//
// Xlib's own handler for a broken connection calls exit() on whichever thread
// noticed it first; the library's exit handler then shuts the screen down
// under the threads still drawing into or polling the dead connection, and the
// program aborted, crashed or hung there. Both programs install this module's
// handler first thing in main: it writes one line on standard error, lets go
// of the library's shared-memory screen images and ends the process with
// _exit, running no exit handler. Nothing can be left half-written: every file
// the programs save is replaced whole. A small library of its own, like the
// datafile checker, that both programs link.
#ifndef DISPLAYLOST_H
#define DISPLAYLOST_H

// The exit status of a program whose X server went away.
enum { DISPLAYLOST_STATUS = 3 };

// Sets Xlib's process-wide handler for a broken connection: from then on it
// ends the process with DISPLAYLOST_STATUS after the line "<program>: the
// connection to the X server is lost" on standard error. The library never
// sets a handler of its own, so one set before it starts holds for the whole
// run. `program` is copied (up to 63 characters).
void displaylost_install(const char *program);

// Marks for removal every System V shared-memory segment that this process
// created without a key and has attached. The library's X11 driver keeps the
// screen image in such segments and removes them only in its own shutdown,
// which the handler skips; once marked, a segment goes when its last user
// (this process, the X server) lets go of it, instead of staying until the
// machine restarts. Keyed segments (ALSA's mixer shares one between programs)
// and those of other processes are left alone. Async-signal-safe: the handler
// calls it; public for the tests.
void displaylost_release_shared_memory();

#endif
