"""quendar-bookgen on real files: the records it writes, the faults it reports, the notation
it checks and writes, and the shipped opening lines.

Run: bookgen_test.py --tool PATH/quendar-bookgen --lines PATH/data/openings.txt
"""
import argparse
import itertools
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = None
SHIPPED_LINES = None
RECORD = 188
SLOTS = 4000
EMPTY = 0xFF

KING, ADVISOR, ELEPHANT, HORSE, CHARIOT, CANNON, SOLDIER = range(7)
BACK_RANK = [CHARIOT, HORSE, ELEPHANT, ADVISOR, KING, ADVISOR, ELEPHANT, HORSE, CHARIOT]


def square(name):
    """'H7' -> file * 10 + rank, the square's byte in an image."""
    return (ord(name[0]) - ord("A")) * 10 + int(name[1])


def start_image():
    """The 180-byte image of the start position (types, then sides), Blue on ranks 0..3."""
    types = [EMPTY] * 90
    sides = [EMPTY] * 90
    for side, back, cannons, soldiers in ((1, 0, 2, 3), (0, 9, 7, 6)):
        for f, t in enumerate(BACK_RANK):
            types[f * 10 + back], sides[f * 10 + back] = t, side
        for f in (1, 7):
            types[f * 10 + cannons], sides[f * 10 + cannons] = CANNON, side
        for f in (0, 2, 4, 6, 8):
            types[f * 10 + soldiers], sides[f * 10 + soldiers] = SOLDIER, side
    return types, sides


def image_bytes(types, sides):
    return bytes(types) + bytes(sides)


def moved(image, move):
    """The image with the piece on move[0:2] put on move[2:4] (no rules)."""
    types, sides = list(image[0]), list(image[1])
    a, b = square(move[0:2]), square(move[2:4])
    types[b], sides[b] = types[a], sides[a]
    types[a] = sides[a] = EMPTY
    return types, sides


def move_word(move):
    f1, r1, f2, r2 = ord(move[0]) - 65, int(move[1]), ord(move[2]) - 65, int(move[3])
    return f1 | r1 << 4 | f2 << 8 | r2 << 12


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) % RECORD == 0, len(data)
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


class Run:
    def __init__(self, rc, out, err, book):
        self.rc, self.out, self.err, self.book = rc, out, err, book


class BookgenTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def compile(self, text, book_before=None):
        lines = os.path.join(self.dir.name, "lines.txt")
        book = os.path.join(self.dir.name, "books.dat")
        with open(lines, "w", encoding="utf-8") as f:
            f.write(text)
        if book_before is not None:
            with open(book, "wb") as f:
                f.write(book_before)
        elif os.path.exists(book):
            os.remove(book)
        p = subprocess.run([TOOL, lines, book], capture_output=True, text=True, timeout=120)
        return Run(p.returncode, p.stdout, p.stderr, book)

    def test_records_of_a_small_book(self):
        run = self.compile("# two replies to the central cannon\n"
                           "H7E7 H0G2  # 1.炮二平五 馬8進7\n"
                           "+ H9G7     # 2.馬二進三\n"
                           "\n"
                           "H7E7 B0C2\n")
        self.assertEqual(run.rc, 0, run.err)
        self.assertIn("2 variations, 4 records, 3 positions", run.out)
        recs = records(run.book)
        self.assertEqual(len(recs), 4)

        start = start_image()
        # After 炮二平五 Blue is to move: the book keeps it seen from Blue's side, so it shows
        # Red's pieces in their start places and "Blue's" cannon moved from H2 to E2.
        cannon_seen_from_blue = moved(start, "H2E2")
        after_horse = moved(moved(start, "H7E7"), "H0G2")
        expected = [
            (start, "H7E7"),
            (cannon_seen_from_blue, "H9G7"),  # 馬8進7 with ranks reversed
            (after_horse, "H9G7"),  # Red to move: kept as played
            (cannon_seen_from_blue, "B9C7"),  # 馬2進3 with ranks reversed
        ]
        for i, (rec, (image, move)) in enumerate(zip(recs, expected)):
            with self.subTest(record=i):
                self.assertEqual(rec[:180], image_bytes(*image))
                self.assertEqual(struct.unpack("<I", rec[180:184])[0], move_word(move))
                self.assertEqual(rec[184], 1)
                self.assertEqual(rec[185:188], b"\0\0\0")

    def test_notation_is_checked_against_the_moves(self):
        cases = [
            ("H7E7 H2E2", "炮二平五 炮8平5"),
            ("G9E7 D0E1 F9E8 C0E2", "相三進五 士4進5 仕四進五 象3進5"),
            ("H9G7 H0G2 G7H9 G2H0 E9E8 E0E1", "馬二進三 馬8進7 馬三退二 馬7退8 帥五進一 將5進1"),
            # Two cannons on one file: the front one is the one nearer the enemy.
            ("H7E7 H2E2 B7B5 B2B4 B5E5 B4E4 E5F5 E2D2",
             "炮二平五 炮8平5 炮八進二 炮2進2 炮八平五 炮2平5 前炮平四 後炮平4"),
            ("C6C5 A3A4 C5C4 A4A5 C4D4 A5B5", "兵七進一 卒1進1 兵七進一 卒1進1 兵七平六 卒1平2"),
            ("I9I8 I0I1 I8D8 I1F1 D8D4 F1F5 D4D6 F5F3",
             "車一進一 車9進1 車一平六 車9平6 車六進四 車6進4 車六退二 車6退2"),
            ("H7E7 H0G2", "1.炮二平五 馬8進7"),
            ("H7E7 H0G2", "炮二平五 马８进７"),  # simplified characters, full-width digits
        ]
        for words, notation in cases:
            with self.subTest(notation=notation):
                run = self.compile("%s  # %s\n" % (words, notation))
                self.assertEqual(run.rc, 0, run.err)

    def test_faults_name_the_line_and_write_no_book(self):
        cases = [
            ("H7E6", r":1: move 1 'H7E6': the cannon on H7 cannot move to E6"),
            ("H0G2", r":1: move 1 'H0G2': the horse on H0 is Blue's but Red is to move"),
            ("E5E4", r":1: move 1 'E5E4': no piece on E5"),
            ("h7e7", r":1: move 1 'h7e7': not a move word"),
            ("H7E7X", r":1: move 1 'H7E7X': not a move word"),
            ("J0A0", r":1: move 1 'J0A0': not a move word"),
            # 炮五進四 gives check through Blue's cannon; a soldier move ignores it.
            ("H7E7 B2E2 E7E3 A3A4", r":1: move 4 'A3A4': it leaves the king attacked"),
            ("H9G7 H0G2 G7H9 G2H0 H9G7 H0G2 G7H9 G2H0 H9G7",
             r":1: move 9 'H9G7': it repeats a position"),
            ("H7E7  # 炮二平六", r":1: move 1 'H7E7': the notation says 炮二平六 but the move is 炮二平五"),
            ("H7E7 H0G2  # 炮二平五", r":1: the notation has 1 moves but the line has 2"),
            ("H7E7 H0G2  # 炮二平五 馬8進7 馬二進三", r":1: the notation has 3 moves"),
            ("H7E7 H0G2  # 炮二平五 馬二進三", r":1: move 2 'H0G2': the notation says 馬二進三"),
            ("+ H7E7", r":1: '\+' continues no variation"),
            ("H7E7\n# a remark ends the variation\n+ H0G2", r":3: '\+' continues no variation"),
            ("# remark\nH7E7 H0G2\n\nH7E7 H0G2\n+ H9G7 H0G3", r":5: move 4 'H0G3': no piece on H0"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                run = self.compile(text + "\n", book_before=b"old book")
                self.assertEqual(run.rc, 1)
                self.assertRegex(run.err, r"lines\.txt" + message)
                with open(run.book, "rb") as f:
                    self.assertEqual(f.read(), b"old book")
                self.assertEqual(sorted(os.listdir(self.dir.name)), ["books.dat", "lines.txt"])

    def test_a_book_larger_than_its_slots_fails(self):
        # Soldier moves, then pieces that stay in their own half: every line is legal, and
        # together they make far more than 4000 distinct records.
        soldiers_red = ["A6A5", "C6C5", "E6E5", "G6G5", "I6I5"]
        soldiers_blue = ["A3A4", "C3C4", "E3E4", "G3G4", "I3I4"]
        red = ["A9A8", "A9A7", "I9I8", "I9I7", "B9C7", "B9A7", "H9G7", "H9I7",
               "B7B8", "B7B6", "B7B5", "B7A7", "B7C7", "B7D7", "B7E7", "B7F7", "B7G7",
               "H7H8", "H7H6", "H7H5", "H7I7", "H7G7", "H7F7", "H7E7", "H7D7", "H7C7"]
        blue = ["A0A1", "A0A2", "I0I1", "I0I2", "B0C2", "B0A2", "H0G2", "H0I2",
                "B2B1", "B2B3", "B2B4", "B2A2", "B2C2", "B2D2", "B2E2", "B2F2", "B2G2",
                "H2H1", "H2H3", "H2H4", "H2I2", "H2G2", "H2F2", "H2E2", "H2D2", "H2C2"]
        lines = [" ".join(m) for m in itertools.islice(
            itertools.product(soldiers_red, soldiers_blue, red, blue), 6000)]
        run = self.compile("\n".join(lines) + "\n")
        self.assertEqual(run.rc, 1)
        self.assertRegex(run.err, r"lines\.txt: the book needs more than its 4000 slots")
        self.assertFalse(os.path.exists(run.book))

    def test_translate_turns_notation_into_move_words(self):
        scratch = os.path.join(self.dir.name, "scratch.txt")
        with open(scratch, "w", encoding="utf-8") as f:
            f.write("# screen horses\n炮二平五 馬8進7 馬二進三\n+ 車9平8\nH7E7 B0C2\n")
        p = subprocess.run([TOOL, "--translate", scratch], capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        out = p.stdout.splitlines()
        self.assertEqual(out[0], "# screen horses")
        self.assertRegex(out[1], r"^H7E7 H0G2 H9G7 +# 1\.炮二平五 馬8進7 2\.馬二進三$")
        self.assertRegex(out[2], r"^\+ I0H0 +# 車9平8$")
        self.assertEqual(out[3], "H7E7 B0C2")
        # What it prints compiles.
        run = self.compile(p.stdout)
        self.assertEqual(run.rc, 0, run.err)
        self.assertIn("2 variations, 5 records", run.out)

        with open(scratch, "w", encoding="utf-8") as f:
            f.write("炮二平五 馬8進6\n")
        p = subprocess.run([TOOL, "--translate", scratch], capture_output=True, text=True)
        self.assertEqual(p.returncode, 1)
        self.assertIn("scratch.txt:1: '馬8進6' is no legal move", p.stderr)

    def test_usage_and_missing_files(self):
        for args, status, message in [
            ([], 2, "usage"),
            (["only-one"], 2, "usage"),
            ([os.path.join(self.dir.name, "none.txt"), os.path.join(self.dir.name, "b.dat")],
             1, "none.txt: cannot open the file"),
            ([SHIPPED_LINES, os.path.join(self.dir.name, "no-dir", "b.dat")],
             1, "b.dat: cannot write the file"),
        ]:
            with self.subTest(args=args):
                p = subprocess.run([TOOL] + args, capture_output=True, text=True)
                self.assertEqual(p.returncode, status)
                self.assertIn(message, p.stderr)

    def test_shipped_lines(self):
        book = os.path.join(self.dir.name, "books.dat")
        p = subprocess.run([TOOL, SHIPPED_LINES, book], capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        m = re.search(r"(\d+) variations, (\d+) records, (\d+) positions", p.stdout)
        self.assertIsNotNone(m, p.stdout)
        recs = records(book)
        self.assertEqual(len(recs), int(m.group(2)))
        self.assertLessEqual(len(recs), SLOTS)
        self.assertGreaterEqual(int(m.group(3)), 150)
        self.assertEqual(len({r[:180] for r in recs}), int(m.group(3)))
        self.assertEqual(len({r[:184] for r in recs}), len(recs), "no record twice")

        start = image_bytes(*start_image())
        self.assertTrue(any(r[:180] == start for r in recs), "the computer as Red has a first move")
        for i, r in enumerate(recs):
            with self.subTest(record=i):
                word = struct.unpack("<I", r[180:184])[0]
                f1, r1, f2, r2 = word & 15, word >> 4 & 15, word >> 8 & 15, word >> 12 & 15
                self.assertEqual(word >> 16, 0)
                self.assertTrue(f1 < 9 and r1 < 10 and f2 < 9 and r2 < 10)
                # Every record is a position with Red to move and a move of a Red piece.
                self.assertEqual(r[90 + f1 * 10 + r1], 0)
                self.assertNotEqual(r[90 + f2 * 10 + r2], 0)
                self.assertEqual(r[184:188], b"\1\0\0\0")


def main():
    global TOOL, SHIPPED_LINES
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--lines", required=True)
    args, rest = parser.parse_known_args()
    TOOL, SHIPPED_LINES = args.tool, args.lines
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
