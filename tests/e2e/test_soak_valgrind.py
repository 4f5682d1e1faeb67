"""ruvo under valgrind: a short real run (start, main menu, a single-player
game left with Esc held until the menu is back, quit) on a private X display,
with every heap block checked at exit. Nothing may be definitely lost from our
own code: a record counts as ours when its allocation stack passes through one
of our source files, unless the block was made inside one of the library's
device start-up calls (the sound drivers keep blocks of their own that they
never free)."""

import os
import re
import shutil
import unittest

from harness import ARTIFACTS, BIN_DIR, Program, Session
from hiscore_screen import UNBEATABLE_SCORES
from menu_screen import MAIN_MENU, shows_box, wait_box

TIMEOUT = 240  # valgrind runs the program many times slower
OUR_FRAME = re.compile(r"\([\w.]+\.(?:cpp|h):\d+\)")
LIBRARY_START_UP = re.compile(r"by 0x[0-9A-F]+: (?:install_allegro|_install_allegro_version_check|install_sound|"
                              r"install_keyboard|install_joystick|install_timer|install_mouse|set_gfx_mode) ")


def definitely_lost_records(log):
    """The leak records of a valgrind log that are definitely lost, each as its text."""
    records, current = [], None
    for line in log.splitlines():
        text = line.split("== ", 1)[-1] if line.startswith("==") else line
        if "are definitely lost in loss record" in text:
            current = [text]
            records.append(current)
        elif current is not None:
            if not text.strip():
                current = None
            else:
                current.append(text)
    return ["\n".join(r) for r in records]


class RuvoUnderValgrind(unittest.TestCase):
    @unittest.skipUnless(shutil.which("valgrind"), "valgrind is not installed")
    def test_a_short_run_loses_nothing_of_ours(self):
        with Session(self) as s:
            s.write_file("ruvo.cfg", "[screen]\ncolor = 32\n")
            os.symlink(os.path.abspath(os.path.join(BIN_DIR, "ruvo")), os.path.join(s.dir, "ruvo"))
            shutil.copytree(os.path.join(BIN_DIR, "data"), os.path.join(s.dir, "data"))
            # Valgrind slows the game down and Esc may be seen late: the short
            # game can score. No score enters this table, so the main menu
            # follows the game whatever it scored.
            s.write_file("data/ruvo.hsc", UNBEATABLE_SCORES)
            os.makedirs(ARTIFACTS, exist_ok=True)
            log = os.path.join(ARTIFACTS, s.name + "-valgrind.log")
            p = Program(["valgrind", "--leak-check=full", "--show-leak-kinds=definite", "--num-callers=30",
                         "--log-file=" + log, os.path.join(s.dir, "ruvo")],
                        s.dir, s.env(), os.path.join(ARTIFACTS, s.name + "-ruvo-valgrind"))
            s.programs.append(p)

            wait_box(s, "menu", MAIN_MENU, timeout=TIMEOUT)
            s.key("Return")  # Single Player
            s.wait_screenshot("game", lambda png: not shows_box(s, png, MAIN_MENU), TIMEOUT)
            s.hold("Escape", lambda: wait_box(s, "menu-again", MAIN_MENU, timeout=TIMEOUT))
            s.key("Escape")
            self.assertEqual(p.wait_exit(TIMEOUT), 0, p.stderr())

            with open(log, encoding="latin-1") as f:
                text = f.read()
            self.assertIn("LEAK SUMMARY", text)
            self.assertNotRegex(text, r"Invalid (read|write|free)", "memory errors; see " + log)
            ours = [r for r in definitely_lost_records(text)
                    if OUR_FRAME.search(r) and not LIBRARY_START_UP.search(r)]
            self.assertEqual(ours, [], "definitely lost from our code; see " + log)


if __name__ == "__main__":
    unittest.main()
