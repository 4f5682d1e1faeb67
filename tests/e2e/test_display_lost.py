"""The X server goes away under a running program: the session ends (the
server is told to stop, SIGTERM) or the server dies (SIGKILL), in play and in
a menu, for both programs. Each program must end within 2 s, by itself (no
signal), with the display-lost status and its line on standard error; with
Xlib's own handler it instead aborted, crashed or hung, depending on which
thread noticed first. Nor may it leave behind the System V shared memory
that holds the library's screen image: the library removes it only in its own
shutdown, which a program ending at once skips, and a segment nobody removes
stays until the machine restarts."""

import signal
import subprocess
import time
import unittest

import lander_screen
from harness import Session, _wait_for
from menu_screen import MAIN_MENU, shows_box, wait_box

DISPLAY_LOST = 3  # the exit status of both programs when the X server goes away
PROMPT = 2.0      # seconds from the server's end to the program's exit

GREEN = (0, 255, 0)
RUVO_SCREEN = "640x480x24"    # the game's size: the heads-up display at the screen's corner
RUVO_PLAYER1_LINE = (0, 1, 280, 14)
LANDER_LIVES = (0, 12, 80, 8)  # "Lives: 3" in red, shown only in flight


def attached_segments(pid):
    """The ids of the System V shared-memory segments process `pid` has attached:
    in its maps a segment's path is /SYSV<key> and its inode is the id."""
    with open("/proc/%d/maps" % pid) as f:
        return {int(line.split()[4]) for line in f if " /SYSV" in line}


def existing_segments():
    """The ids of every System V shared-memory segment there is. Ids are not
    used again until a counter wraps, so a segment gone stays gone."""
    with open("/proc/sysvipc/shm") as f:
        header, *rows = [line.split() for line in f]
    shmid = header.index("shmid")
    return {int(row[shmid]) for row in rows if row}


def ruvo_menu(s):
    p = s.start("ruvo")
    wait_box(s, "main-menu", MAIN_MENU)
    return p


def ruvo_play(s):
    p = ruvo_menu(s)
    s.key("Return")  # Single Player
    s.wait_screenshot("game", lambda png: not shows_box(s, png, MAIN_MENU) and
                      any(px == GREEN for px in s.pixels(png, *RUVO_PLAYER1_LINE)))
    return p


def lander_title(s):
    p = s.start("lander")
    lander_screen.wait_for_menu(s)
    return p


def lander_play(s):
    p, _ = lander_screen.start_game(s)

    def in_flight():
        if lander_screen.frame(s, "flight").count(lander_screen.RED, *LANDER_LIVES):
            return True
        lander_screen.tap(s, "space")  # ends the prologue; no key counts in flight before a crash
        return False
    _wait_for("the flight", in_flight, 60, 0.1)
    return p


# program, how it is brought to the moment, its X screen
PHASES = [
    ("ruvo", "play", ruvo_play, RUVO_SCREEN),
    ("ruvo", "menu", ruvo_menu, RUVO_SCREEN),
    ("lander", "play", lander_play, lander_screen.SCREEN),
    ("lander", "title", lander_title, lander_screen.SCREEN),
]
ENDINGS = [("server stopped", signal.SIGTERM), ("server killed", signal.SIGKILL)]


class DisplayLost(unittest.TestCase):
    def test_each_program_ends_promptly_by_itself(self):
        for program, phase, reach, screen in PHASES:
            for ending, sig in ENDINGS:
                with self.subTest(program=program, phase=phase, ending=ending), Session(self, screen) as s:
                    p = reach(s)
                    self.assertTrue(p.running(), "%s ended before the server did" % program)
                    images = attached_segments(p.pid)
                    self.assertTrue(images, "no shared-memory screen image to look for")
                    gone = time.monotonic()
                    s.kill_display(sig)
                    try:
                        status = p.proc.wait(timeout=max(0.0, gone + PROMPT - time.monotonic()))
                    except subprocess.TimeoutExpired:
                        status = None
                    self.assertIsNotNone(status, "%s still running %.1f s after the X server went away"
                                         % (program, PROMPT))
                    self.assertGreaterEqual(status, 0, "%s ended on signal %d" % (program, -status))
                    self.assertEqual(status, DISPLAY_LOST, p.stderr())
                    self.assertIn("%s: the connection to the X server is lost\n" % program, p.stderr())
                    self.assertEqual(images & existing_segments(), set(), "shared memory left behind")


if __name__ == "__main__":
    unittest.main()
