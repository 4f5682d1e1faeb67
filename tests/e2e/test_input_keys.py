"""Key state driven for real: xdotool holds keys down on a private X display and
get_input sees them through the players' bindings (probes/input_probe.cpp)."""

import unittest

from harness import Session, _wait_for


class InputKeys(unittest.TestCase):
    def test_held_keys_reach_the_players_bindings(self):
        with Session(self) as s:
            # Player 1 keeps its default keys; player 2 fires with Space.
            s.write_file("ruvo.cfg", "[controls]\nPlayer2_Fire =      SPACE\n")
            p = s.start("input_probe")
            _wait_for("the probe to start", lambda: "ready\n" in p.stdout(), 20)
            s.wait_window("input probe")

            steps = [
                ("keydown", "Up", "P1 UP 1"),
                ("keyup", "Up", "P1 UP 0"),
                ("keydown", "Control_R", "P1 FIRE 1"),
                ("keyup", "Control_R", "P1 FIRE 0"),
                ("keydown", "w", "P2 UP 1"),
                ("keyup", "w", "P2 UP 0"),
                ("keydown", "space", "P2 FIRE 1"),
                ("keyup", "space", "P2 FIRE 0"),
            ]
            expected = ["ready"]
            for action, key, line in steps:
                getattr(s, action)(key)
                expected.append(line)
                _wait_for("%r after %s %s" % (line, action, key),
                          lambda: p.stdout().splitlines() == expected or
                          self.fail_if_wrong(p.stdout().splitlines(), expected), 10)
            s.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.stderr())
            self.assertEqual(p.stdout().splitlines(), expected)

    def fail_if_wrong(self, lines, expected):
        """No line other than the expected ones may appear (a key seen by the wrong control)."""
        if lines != expected[:len(lines)]:
            self.fail("the probe reported %r, expected %r" % (lines, expected))
        return False


if __name__ == "__main__":
    unittest.main()
