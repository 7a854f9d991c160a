"""The strength match's referee of repetitions: who, if anyone, lost by perpetual check."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench", "match"))
from strength import perpetual_checker  # noqa: E402


def checks_from(first, pattern):
    """Positions first, first + 1, ... in check as `pattern` says ("x" in check, "." not)."""
    return {first + i: c == "x" for i, c in enumerate(pattern)}


class PerpetualCheckTest(unittest.TestCase):
    def test_cycles(self):
        # (first position of the cycle, checks from it to its repetition, the loser)
        cases = [
            # Red to move at 10: Red's moves lead to 11 and 13, Blue's to 12 and 14.
            (10, ".x.x.", 0),      # Red checked with both moves: Red loses
            (10, "..x.x", 1),      # Blue did
            (10, ".xxxx", None),   # both checked every move: a draw
            (10, ".....", None),   # nobody checked
            (10, ".x...", None),   # Red checked once of twice
            # After an opening of three moves Blue is to move in the first position.
            (3, ".x.x.", 1),
            (3, "..x.x", 0),
            # A longer cycle: six moves, Red checking with all three of its own.
            (20, ".x.x.x.", 0),
            (20, ".x...x.", None),
        ]
        for first, pattern, loser in cases:
            with self.subTest(first=first, pattern=pattern):
                last = first + len(pattern) - 1
                self.assertEqual(perpetual_checker(first, last, checks_from(first, pattern)),
                                 loser)


if __name__ == "__main__":
    unittest.main()
