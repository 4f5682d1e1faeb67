"""The damaged-input matrix: every file ruvo or lander reads, each damaged in
every way a player's disk can damage it, run for real on a private X display.

MATRIX below is the games' promise on bad files, one row per cell. In every
cell the program must not crash, must end within its timeout (no hang) and
must print no sanitizer report (the cells also run against the sanitizer
build: RUVO_BIN_DIR=build-asan/bin). The outcomes:

  RUNS          ruvo starts, loads, shows its main menu and ends normally on
                Esc (status 0, no message): a bank, weapon file or weapon
                datafile that cannot be used is left out without a word
  PLAYS         as RUNS, with a one-player game played first from the menu:
                the ship circles, thrusting and firing, among the asteroids
                for a few seconds, Esc ends the game and the menu comes back
  KEPT          as RUNS, and the file is left exactly as it was: settings and
                scores that cannot be read take their defaults (the score
                cells show the table from the menu first), and a cache that
                cannot be replaced is only rebuilt in memory
  REBUILT       as RUNS, and the colour-table cache is written again, whole
  DEMO_FATAL    the message box "Can't load Datafile!\ndata/demo.dat\n",
                then status 254 (LoadData's -2)
  SCREEN_FATAL  the message box "Can't set graphics mode!\n", then status
                255 (-1), and the file is left as it was
  LANDER_FATAL  lander prints "Error loading lander.dat!!!" and ends with 1

The damages: the file missing; empty; cut to its first 4 bytes, to a third,
and by its last byte; 4 KiB of random bytes; a valid file of another kind
(OTHER_KIND); a directory, a FIFO or /dev/zero in its place (SPECIAL_FILES:
the program must not block on the FIFO nor read the device without end); no
read permission, with the
program run as the user nobody (setpriv); and hostile values: the file whole
and well-formed, but values in it out of every sensible range, listed in
HOSTILE: one row per value, each with the function that makes the file's
content from its original bytes, joining MATRIX as the damage "hostile:
<what>". The settings get one key out of range at a time. Datafiles get
theirs in an object whose layout and sizes stay right (in_object): a palette
component over 63, a font of a mono and a colour range, a sample at 0 Hz, a
picture of 513 x 1 pixels. Weapon files and the banks' ANIM texts get all
their numbers far out of range at once, every other line as shipped: huge
ones, infinite ones and the lowest ones.
"""

import concurrent.futures
import ctypes
import ctypes.util
import os
import random
import re
import shutil
import stat
import struct
import subprocess
import time
import unittest

from harness import BIN_DIR, Program, Session, ARTIFACTS
from menu_screen import MAIN_MENU, shows_box, wait_box

# Cells run side by side, each Session watching its display's titles from its
# own thread through Xlib, which needs its thread support switched on first.
# Xlib keeps one error handler for the process, the one the latest Session
# set: every handler stays alive here, so none is freed while Xlib may call it.
ctypes.CDLL(ctypes.util.find_library("X11")).XInitThreads()
_x_error_handlers = []

RUNS, PLAYS, KEPT, REBUILT, DEMO_FATAL, SCREEN_FATAL, LANDER_FATAL = (
    "runs", "plays", "kept", "rebuilt", "demo fatal", "screen fatal", "lander fatal")

MATRIX = [
    # file                  damage             outcome
    ("ruvo.cfg",            "missing",         KEPT),
    ("ruvo.cfg",            "empty",           KEPT),
    ("ruvo.cfg",            "cut to 4 bytes",  KEPT),
    ("ruvo.cfg",            "cut to a third",  KEPT),
    ("ruvo.cfg",            "last byte cut",   KEPT),
    ("ruvo.cfg",            "random bytes",    KEPT),
    ("ruvo.cfg",            "another kind",    KEPT),
    ("ruvo.cfg",            "a directory",     KEPT),
    ("ruvo.cfg",            "unreadable",      KEPT),
    ("data/demo.dat",       "missing",         DEMO_FATAL),
    ("data/demo.dat",       "empty",           DEMO_FATAL),
    ("data/demo.dat",       "cut to 4 bytes",  DEMO_FATAL),
    ("data/demo.dat",       "cut to a third",  DEMO_FATAL),
    ("data/demo.dat",       "last byte cut",   DEMO_FATAL),
    ("data/demo.dat",       "random bytes",    DEMO_FATAL),
    ("data/demo.dat",       "another kind",    DEMO_FATAL),
    ("data/demo.dat",       "a directory",     DEMO_FATAL),
    ("data/demo.dat",       "unreadable",      DEMO_FATAL),
    ("data/health.dat",     "missing",         RUNS),
    ("data/health.dat",     "empty",           RUNS),
    ("data/health.dat",     "cut to 4 bytes",  RUNS),
    ("data/health.dat",     "cut to a third",  RUNS),
    ("data/health.dat",     "last byte cut",   RUNS),
    ("data/health.dat",     "random bytes",    RUNS),
    ("data/health.dat",     "another kind",    RUNS),
    ("data/health.dat",     "a directory",     RUNS),
    ("data/health.dat",     "unreadable",      RUNS),
    ("data/rapid.dat",      "missing",         RUNS),
    ("data/rapid.dat",      "empty",           RUNS),
    ("data/rapid.dat",      "cut to 4 bytes",  RUNS),
    ("data/rapid.dat",      "cut to a third",  RUNS),
    ("data/rapid.dat",      "last byte cut",   RUNS),
    ("data/rapid.dat",      "random bytes",    RUNS),
    ("data/rapid.dat",      "another kind",    RUNS),
    ("data/rapid.dat",      "a directory",     RUNS),
    ("data/rapid.dat",      "unreadable",      RUNS),
    ("data/laser.dat",      "missing",         RUNS),
    ("data/laser.dat",      "empty",           RUNS),
    ("data/laser.dat",      "cut to 4 bytes",  RUNS),
    ("data/laser.dat",      "cut to a third",  RUNS),
    ("data/laser.dat",      "last byte cut",   RUNS),
    ("data/laser.dat",      "random bytes",    RUNS),
    ("data/laser.dat",      "another kind",    RUNS),
    ("data/laser.dat",      "a directory",     RUNS),
    ("data/laser.dat",      "unreadable",      RUNS),
    ("data/normalgun.wpn",  "missing",         RUNS),
    ("data/normalgun.wpn",  "empty",           RUNS),
    ("data/normalgun.wpn",  "cut to 4 bytes",  RUNS),
    ("data/normalgun.wpn",  "cut to a third",  RUNS),
    ("data/normalgun.wpn",  "last byte cut",   RUNS),
    ("data/normalgun.wpn",  "random bytes",    RUNS),
    ("data/normalgun.wpn",  "another kind",    RUNS),
    ("data/normalgun.wpn",  "a directory",     RUNS),
    ("data/normalgun.wpn",  "unreadable",      RUNS),
    ("data/rapidfire.wpn",  "missing",         RUNS),
    ("data/rapidfire.wpn",  "empty",           RUNS),
    ("data/rapidfire.wpn",  "cut to 4 bytes",  RUNS),
    ("data/rapidfire.wpn",  "cut to a third",  RUNS),
    ("data/rapidfire.wpn",  "last byte cut",   RUNS),
    ("data/rapidfire.wpn",  "random bytes",    RUNS),
    ("data/rapidfire.wpn",  "another kind",    RUNS),
    ("data/rapidfire.wpn",  "a directory",     RUNS),
    ("data/rapidfire.wpn",  "unreadable",      RUNS),
    ("data/laser.wpn",      "missing",         RUNS),
    ("data/laser.wpn",      "empty",           RUNS),
    ("data/laser.wpn",      "cut to 4 bytes",  RUNS),
    ("data/laser.wpn",      "cut to a third",  RUNS),
    ("data/laser.wpn",      "last byte cut",   RUNS),
    ("data/laser.wpn",      "random bytes",    RUNS),
    ("data/laser.wpn",      "another kind",    RUNS),
    ("data/laser.wpn",      "a directory",     RUNS),
    ("data/laser.wpn",      "unreadable",      RUNS),
    ("data/laser2.wpn",     "missing",         RUNS),
    ("data/laser2.wpn",     "empty",           RUNS),
    ("data/laser2.wpn",     "cut to 4 bytes",  RUNS),
    ("data/laser2.wpn",     "cut to a third",  RUNS),
    ("data/laser2.wpn",     "last byte cut",   RUNS),
    ("data/laser2.wpn",     "random bytes",    RUNS),
    ("data/laser2.wpn",     "another kind",    RUNS),
    ("data/laser2.wpn",     "a directory",     RUNS),
    ("data/laser2.wpn",     "unreadable",      RUNS),
    ("data/laser3.wpn",     "missing",         RUNS),
    ("data/laser3.wpn",     "empty",           RUNS),
    ("data/laser3.wpn",     "cut to 4 bytes",  RUNS),
    ("data/laser3.wpn",     "cut to a third",  RUNS),
    ("data/laser3.wpn",     "last byte cut",   RUNS),
    ("data/laser3.wpn",     "random bytes",    RUNS),
    ("data/laser3.wpn",     "another kind",    RUNS),
    ("data/laser3.wpn",     "a directory",     RUNS),
    ("data/laser3.wpn",     "unreadable",      RUNS),
    ("data/weapons.dat",    "missing",         RUNS),
    ("data/weapons.dat",    "empty",           RUNS),
    ("data/weapons.dat",    "cut to 4 bytes",  RUNS),
    ("data/weapons.dat",    "cut to a third",  RUNS),
    ("data/weapons.dat",    "last byte cut",   RUNS),
    ("data/weapons.dat",    "random bytes",    RUNS),
    ("data/weapons.dat",    "another kind",    RUNS),
    ("data/weapons.dat",    "a directory",     RUNS),
    ("data/weapons.dat",    "unreadable",      RUNS),
    ("data/colormap.bin",   "missing",         REBUILT),
    ("data/colormap.bin",   "empty",           REBUILT),
    ("data/colormap.bin",   "cut to 4 bytes",  REBUILT),
    ("data/colormap.bin",   "cut to a third",  REBUILT),
    ("data/colormap.bin",   "last byte cut",   REBUILT),
    ("data/colormap.bin",   "random bytes",    REBUILT),
    ("data/colormap.bin",   "another kind",    REBUILT),
    ("data/colormap.bin",   "a directory",     KEPT),
    ("data/colormap.bin",   "unreadable",      KEPT),
    ("data/ruvo.hsc",       "missing",         KEPT),
    ("data/ruvo.hsc",       "empty",           KEPT),
    ("data/ruvo.hsc",       "cut to 4 bytes",  KEPT),
    ("data/ruvo.hsc",       "cut to a third",  KEPT),
    ("data/ruvo.hsc",       "last byte cut",   KEPT),
    ("data/ruvo.hsc",       "random bytes",    KEPT),
    ("data/ruvo.hsc",       "another kind",    KEPT),
    ("data/ruvo.hsc",       "a directory",     KEPT),
    ("data/ruvo.hsc",       "unreadable",      KEPT),
    ("lander.dat",          "missing",         LANDER_FATAL),
    ("lander.dat",          "empty",           LANDER_FATAL),
    ("lander.dat",          "cut to 4 bytes",  LANDER_FATAL),
    ("lander.dat",          "cut to a third",  LANDER_FATAL),
    ("lander.dat",          "last byte cut",   LANDER_FATAL),
    ("lander.dat",          "random bytes",    LANDER_FATAL),
    ("lander.dat",          "another kind",    LANDER_FATAL),
    ("lander.dat",          "a directory",     LANDER_FATAL),
    ("lander.dat",          "unreadable",      LANDER_FATAL),
]

# Special files in a file's place: a FIFO (whose open blocks until a writer
# comes) and /dev/zero (which never ends). Like a directory there, each is
# that file's missing or damaged case, so each takes the outcome of the
# file's directory row.
SPECIAL_FILES = ("a FIFO", "/dev/zero")
MATRIX += [(name, special, outcome) for name, how, outcome in list(MATRIX) if how == "a directory"
           for special in SPECIAL_FILES]


def datafile_objects(data):
    """The root objects of an unpacked datafile: (type, size field offset, body offset, body size)."""
    if data[:8] != b"slh.ALL.":
        raise ValueError("not an unpacked datafile")
    count, = struct.unpack(">i", data[8:12])
    at, objects = 12, []
    for _ in range(count):
        while data[at:at + 4] == b"prop":
            at += 12 + struct.unpack(">i", data[at + 8:at + 12])[0]
        size, = struct.unpack(">i", data[at + 4:at + 8])
        objects.append((data[at:at + 4], at + 4, at + 12, size))
        at += 12 + size
    return objects


def with_body(data, obj, body):
    """The datafile with object `obj`'s data replaced, its two sizes set to match."""
    _, size_at, body_at, size = obj
    return data[:size_at] + struct.pack(">ii", len(body), len(body)) + body + data[body_at + size:]


def mixed_font(body):
    """A font of the same glyphs whose first range is split in two, the second part of the other kind."""
    assert body[:2] == b"\0\0"
    at = 4
    kind, start, last = struct.unpack(">Bii", body[at:at + 9])
    assert last > start
    glyphs, p = [], at + 9
    for _ in range(start, last + 1):
        w, h = struct.unpack(">HH", body[p:p + 4])
        n = (w + 7) // 8 * h if kind == 1 else w * h
        glyphs.append((w, h, body[p + 4:p + 4 + n]))
        p += 4 + n
    ranges, = struct.unpack(">H", body[2:4])
    out = struct.pack(">hHBii", 0, ranges + 1, kind, start, start) + body[at + 9:at + 9 + 4 + len(glyphs[0][2])]
    other = 8 if kind == 1 else 1
    out += struct.pack(">Bii", other, start + 1, last)
    for w, h, bits in glyphs[1:]:
        if other == 8:  # each bit of a mono row becomes a byte
            stride = (w + 7) // 8
            pixels = bytes(255 if bits[y * stride + x // 8] & (0x80 >> (x % 8)) else 0
                           for y in range(h) for x in range(w))
        else:
            pixels = b"".join(bytes(sum(0x80 >> (x % 8) for x in range(x0, min(x0 + 8, w)) if bits[y * w + x])
                                    for x0 in range(0, w, 8)) for y in range(h))
        out += struct.pack(">HH", w, h) + pixels
    return out + body[p:]


def too_big_bitmap(body):
    """A picture of the same depth one pixel wider than the checker takes, 513 x 1."""
    depth, = struct.unpack(">h", body[:2])
    per_pixel = {8: 1, 15: 2, 16: 2, 24: 3, 32: 3, -32: 4}[depth]
    return struct.pack(">hHH", depth, 513, 1) + b"\x11" * (513 * per_pixel)


def in_object(kind, change):
    """A hostile-value maker: the datafile with the last object of `kind` changed
    by `change(body)`, its layout and sizes kept right."""
    def make(data):
        obj = [o for o in datafile_objects(data) if o[0] == kind][-1]
        return with_body(data, obj, change(data[obj[2]:obj[2] + obj[3]]))
    return make


PALETTE_OVER_63 = in_object(b"PAL ", lambda body: bytes([64]) + body[1:])
MIXED_FONT = in_object(b"FONT", mixed_font)
SAMPLE_AT_0_HZ = in_object(b"SAMP", lambda body: body[:2] + b"\0\0" + body[4:])
BITMAP_TOO_BIG = in_object(b"BMP ", too_big_bitmap)


def config_value(section, key, value):
    """A hostile-value maker: the config file with `key` of `section` (with its
    brackets) set to the text `value`, the key added when the section lacks it."""
    def make(data):
        lines = data.decode("latin-1").split("\n")
        entry = "%s = %s" % (key, value)
        start = next((i for i, line in enumerate(lines) if line.strip() == section), None)
        if start is None:
            return ("\n".join(lines) + "\n%s\n%s\n" % (section, entry)).encode("latin-1")
        end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("[")), len(lines))
        at = next((i for i in range(start + 1, end) if lines[i].split("=")[0].strip() == key), None)
        if at is None:
            lines.insert(start + 1, entry)
        else:
            lines[at] = entry
        return "\n".join(lines).encode("latin-1")
    return make


# Hostile numbers: (section lines they follow, key, value). Every line of such
# a key goes; the hostile ones follow each line that starts a section ("" for
# the start of an ANIM text), so they are the values read.
_WEAPON_HUGE = [("[Weapon]", "Coord", "1e30 1e30"), ("[Weapon]", "ShotDelay", "2147483647"),
                ("[Weapon]", "Ammo", "2147483647"), ("[Cannon]", "Coord", "1e30 1e30"),
                ("[Cannon]", "Velocity", "0 1e30"), ("[Cannon]", "Alpha", "2147483647"),
                ("[Cannon]", "AlphaSpeed", "2147483647"), ("[Cannon]", "Life", "2147483647"),
                ("[Cannon]", "Power", "1e30"), ("[Cannon]", "Properties", "ALPHA")]
_WEAPON_INFINITE = [("[Weapon]", "Coord", "-inf inf"), ("[Weapon]", "ShotDelay", "0"),
                    ("[Cannon]", "Coord", "inf -inf"), ("[Cannon]", "Velocity", "-inf inf"),
                    ("[Cannon]", "Alpha", "0x7fffffff"), ("[Cannon]", "AlphaSpeed", "99999999999999999999"),
                    ("[Cannon]", "Life", "99999999999999999999"), ("[Cannon]", "Power", "inf"),
                    ("[Cannon]", "Properties", "ALPHA")]
_WEAPON_LOWEST = [("[Weapon]", "Coord", "-1e30 -3.4e38"), ("[Weapon]", "ShotDelay", "-2147483648"),
                  ("[Weapon]", "Ammo", "-2147483648"), ("[Cannon]", "Coord", "-1e30 -1e30"),
                  ("[Cannon]", "Velocity", "-1e30 -1e30"), ("[Cannon]", "Alpha", "-2147483648"),
                  ("[Cannon]", "AlphaSpeed", "-2147483648"), ("[Cannon]", "Life", "-2147483648"),
                  ("[Cannon]", "Power", "-1e30"), ("[Cannon]", "Properties", "ALPHA")]
_ANIM_KEYS = ("StartFrame", "EndFrame", "AnimSpeed", "Loop", "OscillateVMag", "OscillateHMag",
              "OscillateVSpeed", "OscillateHSpeed", "OscillateVPhase", "OscillateHPhase")
_ANIM_HUGE = [("", k, "2147483647" if k in ("StartFrame", "EndFrame", "Loop") or k.endswith("Mag") else "1e30")
              for k in _ANIM_KEYS] + [("", "DrawMethod", "add")]
_ANIM_INFINITE = [("", k, "99999999999999999999" if k in ("StartFrame", "EndFrame", "Loop") or k.endswith("Mag")
                   else ("inf" if k.endswith("Speed") else "-inf")) for k in _ANIM_KEYS] + [("", "DrawMethod", "add")]
_ANIM_LOWEST = [("", k, "-2147483648" if k in ("StartFrame", "EndFrame", "Loop") or k.endswith("Mag") else "-1e30")
                for k in _ANIM_KEYS] + [("", "DrawMethod", "add")]


def with_numbers(text, numbers):
    """The settings text with the hostile numbers in place of its own."""
    keys = {key for _, key, _ in numbers}
    lines = text.split("\n")
    end = lines.index("") if "" in lines else len(lines)  # an ANIM text ends at its first empty line
    out = [f"{key}={value}" for section, key, value in numbers if section == ""]
    for line in lines[:end]:
        if line.split("=", 1)[0] in keys and "=" in line:
            continue
        out.append(line)
        out += [f"{key}={value}" for section, key, value in numbers if section and section == line]
    return "\n".join(out) + "\n"


def weapon_numbers(numbers):
    """A hostile-value maker: the weapon file with the hostile numbers in place of its own."""
    return lambda data: with_numbers(data.decode("ascii"), numbers).encode("ascii")


def anim_numbers(numbers):
    """A hostile-value maker: the bank with the hostile numbers in its ANIM text."""
    def make(data):
        obj = [o for o in datafile_objects(data) if o[0] == b"ANIM"][0]
        text = data[obj[2]:obj[2] + obj[3]].split(b"\0")[0].decode("ascii")
        return with_body(data, obj, with_numbers(text, numbers).encode("ascii"))
    return make


# Hostile values: the file stays well-formed, one value in it is out of range.
# Numbers in ruvo.cfg are read like strtol(text, NULL, 0) cut to an int: "nan"
# and "inf" read as 0, a number past the long range as LONG_MAX (-1 as an int).
HOSTILE = [
    # file         what                           content                                           outcome
    ("ruvo.cfg",   "width 0",                     config_value("[screen]", "width", "0"),           SCREEN_FATAL),
    ("ruvo.cfg",   "width -1",                    config_value("[screen]", "width", "-1"),          SCREEN_FATAL),
    ("ruvo.cfg",   "width largest int",           config_value("[screen]", "width", "2147483647"),  SCREEN_FATAL),
    ("ruvo.cfg",   "width past long",             config_value("[screen]", "width", "9" * 40),      SCREEN_FATAL),
    ("ruvo.cfg",   "width 600 digits",            config_value("[screen]", "width", "6" * 600),     SCREEN_FATAL),
    ("ruvo.cfg",   "width 16 bits wrapped",       config_value("[screen]", "width", "0x10000"),     SCREEN_FATAL),
    ("ruvo.cfg",   "width nan",                   config_value("[screen]", "width", "nan"),         SCREEN_FATAL),
    ("ruvo.cfg",   "width decimal",               config_value("[screen]", "width", "640.9"),       KEPT),
    ("ruvo.cfg",   "width empty",                 config_value("[screen]", "width", ""),            KEPT),
    ("ruvo.cfg",   "height 0",                    config_value("[screen]", "height", "0"),          SCREEN_FATAL),
    ("ruvo.cfg",   "height -1",                   config_value("[screen]", "height", "-1"),         SCREEN_FATAL),
    ("ruvo.cfg",   "height 70000",                config_value("[screen]", "height", "70000"),      SCREEN_FATAL),
    ("ruvo.cfg",   "height most negative",        config_value("[screen]", "height", "-2147483648"), SCREEN_FATAL),
    ("ruvo.cfg",   "height inf",                  config_value("[screen]", "height", "inf"),        SCREEN_FATAL),
    ("ruvo.cfg",   "height hex",                  config_value("[screen]", "height", "0x1E0"),      KEPT),
    ("ruvo.cfg",   "color 0",                     config_value("[screen]", "color", "0"),           SCREEN_FATAL),
    ("ruvo.cfg",   "color -32",                   config_value("[screen]", "color", "-32"),         SCREEN_FATAL),
    ("ruvo.cfg",   "color largest int",           config_value("[screen]", "color", "2147483647"),  SCREEN_FATAL),
    ("ruvo.cfg",   "color nan",                   config_value("[screen]", "color", "nan"),         SCREEN_FATAL),
    ("ruvo.cfg",   "show_fps most negative",      config_value("[screen]", "show_fps", "-2147483648"), KEPT),
    ("ruvo.cfg",   "show_fps past long",          config_value("[screen]", "show_fps", "9" * 40),   KEPT),
    ("ruvo.cfg",   "master_volume -1",            config_value("[sound]", "master_volume", "-1"),   KEPT),
    ("ruvo.cfg",   "master_volume 256",           config_value("[sound]", "master_volume", "256"),  KEPT),
    ("ruvo.cfg",   "master_volume largest int",   config_value("[sound]", "master_volume", "2147483647"), KEPT),
    ("ruvo.cfg",   "master_volume most negative", config_value("[sound]", "master_volume", "-2147483648"), KEPT),
    ("ruvo.cfg",   "master_volume past long",     config_value("[sound]", "master_volume", "-" + "9" * 40), KEPT),
    ("ruvo.cfg",   "master_volume nan",           config_value("[sound]", "master_volume", "nan"),  KEPT),
    # Weapon files and the banks' ANIM texts, every number far out of range at once.
    ("data/normalgun.wpn", "huge numbers",       weapon_numbers(_WEAPON_HUGE),     PLAYS),
    ("data/normalgun.wpn", "infinite numbers",   weapon_numbers(_WEAPON_INFINITE), PLAYS),
    ("data/normalgun.wpn", "lowest numbers",     weapon_numbers(_WEAPON_LOWEST),   PLAYS),
    ("data/rapidfire.wpn", "huge numbers",       weapon_numbers(_WEAPON_HUGE),     PLAYS),
    ("data/laser.wpn",     "infinite numbers",   weapon_numbers(_WEAPON_INFINITE), PLAYS),
    ("data/laser2.wpn",    "lowest numbers",     weapon_numbers(_WEAPON_LOWEST),   PLAYS),
    ("data/laser3.wpn",    "huge numbers",       weapon_numbers(_WEAPON_HUGE),     PLAYS),
    ("data/health.dat",    "huge numbers",       anim_numbers(_ANIM_HUGE),         PLAYS),
    ("data/rapid.dat",     "infinite numbers",   anim_numbers(_ANIM_INFINITE),     PLAYS),
    ("data/laser.dat",     "lowest numbers",     anim_numbers(_ANIM_LOWEST),       PLAYS),
    # Well-formed datafiles holding values that the objects' users cannot take.
    ("data/demo.dat",      "palette over 63",    PALETTE_OVER_63,  DEMO_FATAL),
    ("data/demo.dat",      "mixed font",         MIXED_FONT,       DEMO_FATAL),
    ("data/demo.dat",      "sample at 0 Hz",     SAMPLE_AT_0_HZ,   DEMO_FATAL),
    ("data/demo.dat",      "bitmap too big",     BITMAP_TOO_BIG,   DEMO_FATAL),
    ("data/health.dat",    "bitmap too big",     BITMAP_TOO_BIG,   RUNS),
    ("data/rapid.dat",     "bitmap too big",     BITMAP_TOO_BIG,   RUNS),
    ("data/laser.dat",     "bitmap too big",     BITMAP_TOO_BIG,   RUNS),
    ("data/weapons.dat",   "bitmap too big",     BITMAP_TOO_BIG,   RUNS),
    ("data/weapons.dat",   "sample at 0 Hz",     SAMPLE_AT_0_HZ,   RUNS),
    ("lander.dat",         "bitmap too big",     BITMAP_TOO_BIG,   LANDER_FATAL),
]
HOSTILE_PREFIX = "hostile: "
HOSTILE_CONTENT = {(name, HOSTILE_PREFIX + what): make for name, what, make, _ in HOSTILE}
MATRIX += [(name, HOSTILE_PREFIX + what, outcome) for name, what, _, outcome in HOSTILE]

# A valid file of another kind for each file (paths in the program directory).
OTHER_KIND = {
    "ruvo.cfg": "data/normalgun.wpn",        # a weapon file: text, but no settings
    "data/demo.dat": "data/health.dat",      # a datafile of another layout
    "data/health.dat": "data/weapons.dat",   # frames of other sizes, no ANIM text
    "data/rapid.dat": "lander.dat",          # the other game's datafile
    "data/laser.dat": "ruvo.cfg",            # a settings file
    "data/normalgun.wpn": "data/health.dat",
    "data/rapidfire.wpn": "ruvo.cfg",
    "data/laser.wpn": "data/laser.dat",
    "data/laser2.wpn": "data/ruvo.hsc",
    "data/laser3.wpn": "lander.dat",
    "data/weapons.dat": "data/laser.dat",    # a datafile without the named objects
    "data/colormap.bin": "data/health.dat",
    "data/ruvo.hsc": "ruvo.cfg",
    "lander.dat": "data/demo.dat",
}

# The files a session starts with besides the generated data.
SETTINGS = ("[screen]\nwidth = 640\nheight = 480\ncolor = 8\n\n[sound]\nmaster_volume = 0\n\n"
            "[controls]\nPlayer1_Type = Keyboard\nPlayer1_Up =         UP\n")
SCORES = "[scores]\n" + "".join("Name%d = Player %d\nScore%d = %d\n" % (i, i + 1, i, 1000 - 100 * i)
                                for i in range(10))
# A game played in a cell may score well: with this table no score enters it,
# so no name prompt comes between the game and the menu.
BEST_SCORES = "[scores]\n" + "".join("Name%d = Best\nScore%d = 999999\n" % (i, i) for i in range(10))

DEMO_MESSAGE = "Can't load Datafile!\ndata/demo.dat\n"
SCREEN_MESSAGE = "Can't set graphics mode!\n"
LANDER_MESSAGE = "Error loading lander.dat!!!"
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")
PACKED_MAGIC = b"slh!"
TIMEOUT = 60  # seconds for one program run; the sanitizer build is slow


def read(path):
    with open(path, "rb") as f:
        return f.read()


def state(path):
    """What a path holds: None (nothing), "dir", "fifo", ("link", target), or
    its bytes. A FIFO or a link to a device is never opened here."""
    if not os.path.lexists(path):
        return None
    mode = os.lstat(path).st_mode
    if stat.S_ISLNK(mode):
        return ("link", os.readlink(path))
    if stat.S_ISDIR(mode):
        return "dir"
    if stat.S_ISFIFO(mode):
        return "fifo"
    try:
        return read(path)
    except PermissionError:
        return "unreadable"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def damage(root, name, how, rng):
    path = os.path.join(root, name)
    data = read(path)
    if how == "missing":
        os.remove(path)
    elif how == "empty":
        write(path, b"")
    elif how == "cut to 4 bytes":
        write(path, data[:4])
    elif how == "cut to a third":
        write(path, data[:len(data) // 3])
    elif how == "last byte cut":
        write(path, data[:-1])
    elif how == "random bytes":
        write(path, bytes(rng.getrandbits(8) for _ in range(4096)))
    elif how == "another kind":
        shutil.copy(os.path.join(root, OTHER_KIND[name]), path)
    elif how == "a directory":
        os.remove(path)
        os.mkdir(path)
        write(os.path.join(path, "inside"), b"")
    elif how == "a FIFO":
        os.remove(path)
        os.mkfifo(path)
    elif how == "/dev/zero":
        # A link rather than a device node: /tmp may be mounted nodev, where
        # opening a node fails and a program that opened it would go unseen.
        os.remove(path)
        os.symlink("/dev/zero", path)
    elif how == "unreadable":
        os.chmod(path, 0)
    elif (name, how) in HOSTILE_CONTENT:
        write(path, HOSTILE_CONTENT[(name, how)](data))
    else:
        raise ValueError(how)


class _Cell:
    """Stands in for a test case in the harness (it names artifacts after it)."""

    def __init__(self, name, how):
        self.label = "damaged-%s-%s" % (name.replace("/", "_"), re.sub(r"[^\w.-]+", "_", how))

    def id(self):
        return self.label


def play_a_game(s):
    """Single Player from the menu: the ship circles, thrusting and firing, then
    Esc ends the game and the menu comes back."""
    s.key("Return")
    s.wait_screenshot("game", lambda png: not shows_box(s, png, MAIN_MENU), TIMEOUT)
    for k in ("Up", "Right", "Control_R"):
        s.keydown(k)
    time.sleep(3)
    for k in ("Up", "Right", "Control_R"):
        s.keyup(k)
    s.hold("Escape", lambda: wait_box(s, "menu-after-game", MAIN_MENU, timeout=TIMEOUT))


def run_cell(name, how, outcome, index):
    """Runs one cell; returns a list of what went wrong (empty when it held)."""
    problems = []
    rng = random.Random(index)
    with Session(_Cell(name, how)) as s:
        _x_error_handlers.append(s._watcher._handler)
        program = "lander" if name == "lander.dat" else "ruvo"
        # The harness copies the generated data on the first start; the files
        # are made here first so the damage applies to the session's copies.
        os.symlink(os.path.abspath(os.path.join(BIN_DIR, program)), os.path.join(s.dir, program))
        shutil.copytree(os.path.join(BIN_DIR, "data"), os.path.join(s.dir, "data"))
        shutil.copy(os.path.join(BIN_DIR, "lander.dat"), os.path.join(s.dir, "lander.dat"))
        s.write_file("ruvo.cfg", SETTINGS)
        s.write_file("data/ruvo.hsc", BEST_SCORES if outcome == PLAYS else SCORES)
        cache = os.path.join(s.dir, "data", "colormap.bin")
        if os.path.exists(cache):
            os.remove(cache)
        if name == "data/colormap.bin":
            first = s.start(program)  # writes the cache
            wait_box(s, "first-menu", MAIN_MENU, timeout=TIMEOUT)
            s.key("Escape")
            if first.wait_exit(TIMEOUT) != 0 or not os.path.exists(cache):
                return ["the first run wrote no colour cache: " + first.stderr()[-500:]]
        damage(s.dir, name, how, rng)
        target = os.path.join(s.dir, name)
        before = state(target)

        argv = [os.path.join(s.dir, program)]
        if how == "unreadable":
            # The program runs as nobody, who may use everything but this file.
            for base, dirs, files in os.walk(s.dir):
                for n in dirs + files:
                    p = os.path.join(base, n)
                    if p != target and not os.path.islink(p):
                        os.chmod(p, os.stat(p).st_mode | stat.S_IRWXO)
            os.chmod(s.dir, 0o777)
            argv = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + argv
        os.makedirs(ARTIFACTS, exist_ok=True)
        p = Program(argv, s.dir, s.env(), os.path.join(ARTIFACTS, s.name + "-" + program))
        s.programs.append(p)

        status = None
        try:
            if outcome in (DEMO_FATAL, SCREEN_FATAL):
                box = p.wait_message_box(TIMEOUT)
                message = DEMO_MESSAGE if outcome == DEMO_FATAL else SCREEN_MESSAGE
                if box.text != message:
                    problems.append("message %r" % box.text)
                box.close()
            elif outcome != LANDER_FATAL:
                wait_box(s, "menu", MAIN_MENU, timeout=TIMEOUT)
                if name == "data/ruvo.hsc":
                    # View High Score (the fourth item) reads the table; any key returns.
                    s.key("Down", "Down", "Down", "Return")
                    s.wait_screenshot("scores", lambda png: not shows_box(s, png, MAIN_MENU), TIMEOUT)
                    s.key("a")
                    wait_box(s, "menu-again", MAIN_MENU, timeout=TIMEOUT)
                if outcome == PLAYS:
                    play_a_game(s)
                s.key("Escape")
            status = p.wait_exit(TIMEOUT)
        except AssertionError as e:
            problems.append(str(e))
        if status is None and not problems:
            problems.append("no exit status")
        out, err = p.stdout(), p.stderr()
        for mark in SANITIZER_MARKS:
            if mark in err:
                problems.append("sanitizer report: " + err[err.index(mark) - 200:][:1500])
                break
        if status is not None:
            want = {DEMO_FATAL: 254, SCREEN_FATAL: 255, LANDER_FATAL: 1}.get(outcome, 0)
            if status != want:
                problems.append("exit status %s, wanted %s; stderr: %s" % (status, want, err[-500:]))
        if outcome == LANDER_FATAL and LANDER_MESSAGE not in out:
            problems.append("stdout %r" % out[-200:])
        if outcome in (RUNS, PLAYS, KEPT, REBUILT) and p.message_box() is not None:
            problems.append("an unexpected message box")
        after = state(target)
        if outcome in (KEPT, SCREEN_FATAL) and after != before:
            problems.append("the file was changed")
        if outcome == REBUILT and not (isinstance(after, bytes) and after[:4] == PACKED_MAGIC
                                       and after != before):
            problems.append("the cache was not written again")
        if how == "unreadable":
            os.chmod(target, 0o644)
    return problems


class DamagedFiles(unittest.TestCase):
    def test_every_cell_of_the_matrix(self):
        cells = list(enumerate(MATRIX))
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            results = list(pool.map(lambda c: run_cell(*c[1], c[0]), cells))
        for (i, (name, how, outcome)), problems in zip(cells, results):
            with self.subTest(file=name, damage=how, outcome=outcome):
                self.assertEqual(problems, [])
        print("\n%d cells run" % len(cells))


if __name__ == "__main__":
    unittest.main()
