// The analysis board's score as a bar beside the board: Red's share from Red's end, Blue's
// from Blue's, split where the best line's score puts it. It stands in the right margin
// between the information panel and the clocks, clear of every square and control.
#pragma once

class Analysis;

class ScoreBar {
  public:
    static constexpr int Width = 8;
    static constexpr int Height = 80;
    static constexpr int RightMargin = 10;
    static constexpr int BottomMargin = 70; // above the clocks

    int windowWidth = 640;

    void layout(int windowWidth) { this->windowWidth = windowWidth; }
    // The bar's box, overlay pixels (origin bottom-left): x0 <= x < x1, y0 <= y < y1.
    void box(int& x0, int& y0, int& x1, int& y1) const;
    // Draws the bar for the analysis's best line (nothing before its first line); Blue's
    // share at the bottom when the board is seen from Blue's end.
    void draw(const Analysis& analysis, bool blueNearest) const;

    // Red's share of the bar for a score from Red's view: a half for an even game, nine
    // tenths at four pawns up, all of it for a mate.
    static double redShare(int score, bool mate);
};
