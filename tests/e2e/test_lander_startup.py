"""lander's start-up and running: finding its datafile from a long program
path, waiting for the timer without spinning, and a missing or damaged
datafile. Run for real on a private X display the size of
the game's screen."""

import os
import shutil
import time
import unittest

from harness import ARTIFACTS, BIN_DIR, Program, Session
from lander_screen import SCREEN, tap, wait_for_menu


class LanderStartup(unittest.TestCase):
    def test_program_in_a_directory_with_a_long_path(self):
        # The program changes to its own directory to find lander.dat,
        # however long the path it was started by.
        with Session(self, SCREEN) as s:
            deep = os.path.join(s.dir, "d" * 200, "e" * 150)
            os.makedirs(deep)
            os.symlink(os.path.abspath(os.path.join(BIN_DIR, "lander")), os.path.join(deep, "lander"))
            shutil.copy(os.path.join(BIN_DIR, "lander.dat"), deep)
            os.makedirs(ARTIFACTS, exist_ok=True)
            p = Program([os.path.join(deep, "lander")], s.dir, s.env(), os.path.join(ARTIFACTS, s.name + "-lander"))
            s.programs.append(p)  # the session ends it with the others
            self.assertGreater(len(p.argv[0]), 300)
            wait_for_menu(s)
            tap(s, "Escape")
            tap(s, "Return")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.stdout(), "")


    def test_waiting_for_the_timer_leaves_the_processor_free(self):
        # The title menu draws a frame per step; between steps the program
        # waits for the next tick without spinning.
        with Session(self, SCREEN) as s:
            p = s.start("lander")
            wait_for_menu(s)
            ticks = os.sysconf("SC_CLK_TCK")

            def cpu_seconds():
                with open("/proc/%d/stat" % p.pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                return (int(fields[11]) + int(fields[12])) / ticks

            before, started = cpu_seconds(), time.monotonic()
            time.sleep(3.0)
            used = (cpu_seconds() - before) / (time.monotonic() - started)
            self.assertLess(used, 0.5, "the program keeps a processor busy while it waits")
            tap(s, "Escape")
            tap(s, "Return")
            self.assertEqual(p.wait_exit(), 0)


    def test_no_display_at_all(self):
        with Session(self, SCREEN) as s:
            p = s.start("lander", with_display=False)
            self.assertEqual(p.wait_exit(), 1)
            self.assertRegex(p.stderr(), r"^lander: cannot start the Allegro library: \S")
            self.assertEqual(p.stdout(), "")


class LanderBadData(unittest.TestCase):
    def test_missing_or_damaged_datafile(self):
        with open(os.path.join(BIN_DIR, "lander.dat"), "rb") as f:
            good = f.read()
        cases = [
            ("missing", None),
            ("empty", b""),
            ("cut after the header", good[:12]),
            ("cut in half", good[:len(good) // 2]),
            ("cut before the end", good[:-1]),
            ("not a datafile", b"not a datafile at all\n" * 10),
        ]
        for what, content in cases:
            with self.subTest(what), Session(self, SCREEN) as s:
                if content is None:
                    # The harness copies lander.dat in only when it places the
                    # program itself; placing the link here leaves it out.
                    os.symlink(os.path.abspath(os.path.join(BIN_DIR, "lander")), os.path.join(s.dir, "lander"))
                else:
                    s.write_file("lander.dat", content)
                p = s.start("lander")
                self.assertEqual(p.wait_exit(), 1)
                self.assertEqual(p.stdout(), "Error loading lander.dat!!!\n\n")


if __name__ == "__main__":
    unittest.main()
