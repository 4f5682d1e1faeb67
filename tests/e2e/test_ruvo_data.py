"""ruvo's data loading, run for real on a private X display: the colour-table
cache, and damaged or missing data files."""

import os
import shutil
import unittest

from harness import BIN_DIR, Session
from menu_screen import quit_from_main_menu

PACKED_MAGIC = b"slh!"  # the library's packed-file signature
MESSAGE = "Can't load Datafile!\ndata/demo.dat\n"


def fresh_data(s):
    """Copies the generated data into the session, without any colour cache."""
    dst = os.path.join(s.dir, "data")
    shutil.copytree(os.path.join(BIN_DIR, "data"), dst)
    cache = os.path.join(dst, "colormap.bin")
    if os.path.exists(cache):
        os.remove(cache)
    return dst


def cut(path, keep):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:keep] if keep >= 0 else data[:len(data) + keep])


class RuvoData(unittest.TestCase):
    def test_loads_and_writes_the_colour_cache_once(self):
        # ruvo loads its data, shows the main menu and quits on Esc.
        for depth in (8, 32):
            with self.subTest(depth=depth), Session(self) as s:
                data = fresh_data(s)
                cache = os.path.join(data, "colormap.bin")
                s.write_file("ruvo.cfg", "[screen]\ncolor = %d\n" % depth)
                p = s.start("ruvo")
                self.assertEqual(quit_from_main_menu(s, p), 0, p.stderr())
                with open(cache, "rb") as f:
                    written = f.read()
                self.assertEqual(written[:4], PACKED_MAGIC)
                stamp = os.stat(cache).st_mtime_ns
                # The next start reads the cache and does not build it again.
                p = s.start("ruvo")
                self.assertEqual(quit_from_main_menu(s, p), 0, p.stderr())
                self.assertEqual(os.stat(cache).st_mtime_ns, stamp)
                with open(cache, "rb") as f:
                    self.assertEqual(f.read(), written)

    def test_a_cache_that_cannot_be_read_whole_is_written_again(self):
        with Session(self) as s:
            data = fresh_data(s)
            s.write_file("data/colormap.bin", b"x" * 5000)
            p = s.start("ruvo")
            self.assertEqual(quit_from_main_menu(s, p), 0, p.stderr())
            with open(os.path.join(data, "colormap.bin"), "rb") as f:
                self.assertEqual(f.read(4), PACKED_MAGIC)

    def test_unusable_main_datafile(self):
        cases = [
            ("missing", lambda d: os.remove(os.path.join(d, "demo.dat"))),
            ("truncated", lambda d: cut(os.path.join(d, "demo.dat"), -100)),
            ("another datafile", lambda d: shutil.copy(os.path.join(d, "health.dat"),
                                                       os.path.join(d, "demo.dat"))),
        ]
        for what, damage in cases:
            for depth in (8, 32):
                with self.subTest(what, depth=depth), Session(self) as s:
                    data = fresh_data(s)
                    damage(data)
                    s.write_file("ruvo.cfg", "[screen]\ncolor = %d\n" % depth)
                    p = s.start("ruvo")
                    box = p.wait_message_box()
                    self.assertEqual(box.text, MESSAGE)
                    box.close()
                    self.assertEqual(p.wait_exit(), 254)
                    self.assertFalse(os.path.exists(os.path.join(data, "colormap.bin")))

    def test_damaged_bank_and_weapon_datafiles_leave_the_game_running(self):
        cases = [
            ("power-up bank cut", "health.dat", 300),
            ("weapon images and sounds cut", "weapons.dat", 2000),
            ("laser bank emptied", "laser.dat", 0),
        ]
        for what, name, keep in cases:
            with self.subTest(what), Session(self) as s:
                data = fresh_data(s)
                cut(os.path.join(data, name), keep)
                p = s.start("ruvo")
                self.assertEqual(quit_from_main_menu(s, p), 0, p.stderr())
                self.assertIsNone(p.message_box())


if __name__ == "__main__":
    unittest.main()
