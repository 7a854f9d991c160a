"""A match in the real window: resigning, draw offers to the computer and between two humans,
and how an ended game shows on the Play button."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quendar_e2e import (PLAY_BUTTON, TWO_HUMANS, Menu, QuendarTestCase,  # noqa: E402
                         changed_squares, main, stays, wait_for)

LOG = dict(os.environ, QUENDAR_LOG_MESSAGES="1")
# Red human, Blue the computer at level 1 without its book: quick answers.
AGAINST_COMPUTER = ("RedPlayer = 0\nBluePlayer = 1\nMaxDepth = 1\nBookMove = no\n"
                    "SlidePiece = no\nGameInfo = no\n")
BUTTON_BOX = (PLAY_BUTTON[0] - 20, PLAY_BUTTON[1] - 25, PLAY_BUTTON[0] + 20, PLAY_BUTTON[1] + 25)


class MatchTest(QuendarTestCase):

    def button(self, game):
        return game.screenshot().crop(BUTTON_BOX).tobytes()

    def test_resign_ends_the_game_and_the_button_says_so(self):
        game = self.start(config=AGAINST_COMPUTER, env=LOG)
        game.start_game()
        game.move_mouse(300, 470)  # away from the buttons: no hover glow
        running = self.button(game)  # "Pause": the game runs, Red to move
        menu = Menu(game)
        menu.click("Main Menu", "Game", "Resign")
        game.wait_for_message("Red resigns; Blue wins", "the resignation")
        over = wait_for(lambda: (lambda b: b if b != running else None)(self.button(game)),
                        "the Play/Pause button to stop offering Pause")
        # The button starts nothing now: no move is asked of anyone, the look stays.
        count = len(game.messages())
        game.click(*PLAY_BUTTON)
        game.wait_for_message("Red resigns; Blue wins", "the result shown again", since=count)
        game.move_mouse(300, 470)
        wait_for(lambda: self.button(game) == over, "the button to rest")
        stays(lambda: self.button(game) == over, 1.0, "the ended game's button changed")
        self.assertEqual(game.messages()[count:], ["Red resigns; Blue wins"],
                         "something happened after the end")

        # File, New starts the next game: the button offers Pause again, and Red can move.
        menu.click("File", "New")
        game.move_mouse(300, 470)
        wait_for(lambda: self.button(game) == running, "the button to offer Pause again")
        menu.click("Main Menu")  # close the menu, then play
        game.move((1, 7), (4, 7))
        game.wait_for_message(lambda m: m.startswith("Iteration"), "the computer's answer")

    def test_draw_offers_to_the_computer(self):
        # Two humans set the position up: Red's cannon takes Blue's horse, Blue answers with
        # a soldier. Then Blue becomes the computer, and Red, a horse up, offers a draw.
        config = TWO_HUMANS + "MaxDepth = 1\nBookMove = no\nGameInfo = no\n"
        game = self.start(config=config, env=LOG)
        game.start_game()
        game.move((1, 7), (1, 0))
        game.move((8, 3), (8, 4))
        game.settle()
        menu = Menu(game)
        menu.click("Main Menu", "Game", "Blue")
        game.wait_for_message("Press Play button to continue", "the switch")
        menu.click("Offer draw")
        game.wait_for_message("Blue declines the draw", "the refusal")
        self.assertFalse(any(m.startswith("Draw") for m in game.messages()))

        # A new game at the start position is level: the computer takes the draw.
        menu.click("File", "New")
        menu.click("Offer draw")
        game.wait_for_message("Blue accepts the draw", "the draw")
        count = len(game.messages())
        game.click(*PLAY_BUTTON)  # shows the result again, and starts nothing
        game.wait_for_message("Draw agreed", "the result", since=count)
        stays(lambda: len(game.messages()) == count + 1, 1.0, "the drawn game went on")

    def test_draw_agreed_between_two_humans(self):
        game = self.start(config=TWO_HUMANS + "GameInfo = no\n", env=LOG)
        game.start_game()
        menu = Menu(game)
        menu.click("Main Menu", "Game", "Offer draw")
        game.wait_for_message(lambda m: m.startswith("Red offers a draw"), "Red's offer")
        menu.click("Main Menu")
        game.move((1, 7), (4, 7))
        # Blue moves instead of agreeing: Red's offer lapses, Blue's own is a new offer.
        game.move((7, 0), (6, 2))
        count = len(game.messages())
        menu.click("Main Menu", "Offer draw")
        game.wait_for_message(lambda m: m.startswith("Red offers a draw"), "Red's second offer",
                              since=count)
        menu.click("Main Menu")
        game.move((7, 9), (6, 7))
        menu.click("Main Menu", "Offer draw")  # Blue, before moving, agrees
        game.wait_for_message("Draw agreed", "the agreed draw")

    def test_hint_shows_a_legal_move_and_plays_nothing(self):
        config = AGAINST_COMPUTER.replace("MaxDepth = 1", "MaxDepth = 3")
        game = self.start(config=config, env=LOG)
        start = game.start_game()
        game.key("h")
        hint = game.wait_for_message(lambda m: m.startswith("Hint: "), "the hint")
        # "Hint: 炮二平五 (C2.5)": the traditional notation, then WXF with the piece's file.
        wxf = hint.split("(")[1].rstrip(")")
        from_file = 9 - int(wxf[1])
        shown = wait_for(lambda: (lambda s: s if len(changed_squares(start, s)) == 2 else None)(
            game.screenshot()), "the hinted piece and its target marked")
        squares = changed_squares(start, shown)
        # The piece stands on Red's half at the start; its target is the other square.
        piece = next(sq for sq in squares if sq[1] >= 6 and sq[0] == from_file)
        target = next(sq for sq in squares if sq != piece)
        # Nothing is played: the computer does not answer, the marks stay.
        stays(lambda: changed_squares(start, game.screenshot()) == squares, 1.0,
              "the board changed after the hint")
        self.assertFalse(any(m.startswith("Iteration") for m in
                             game.messages()[game.messages().index(hint) + 1:]))
        # The next click takes the marks away and works as always (here on an empty square:
        # nothing to pick up); the hinted move is legal: it is played.
        game.click_square(4, 4)
        wait_for(lambda: not changed_squares(start, game.screenshot()), "the marks to go")
        count = len(game.messages())
        game.move(piece, target)
        game.wait_for_message(lambda m: m.startswith("Iteration"), "the computer's answer",
                              since=count)
        moved = game.settle()
        self.assertTrue({piece, target} <= changed_squares(start, moved))


if __name__ == "__main__":
    main()
