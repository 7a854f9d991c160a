#include "ui/ScoreBar.h"

#include "game/Analysis.h"

#include <GL/gl.h>
#include <cmath>

void ScoreBar::box(int& x0, int& y0, int& x1, int& y1) const {
    x1 = windowWidth - RightMargin;
    x0 = x1 - Width;
    y0 = BottomMargin;
    y1 = y0 + Height;
}

double ScoreBar::redShare(int score, bool mate) {
    if (mate) return score > 0 ? 1.0 : 0.0;
    return 1.0 / (1.0 + std::pow(10.0, -score / 400.0));
}

void ScoreBar::draw(const Analysis& analysis, bool blueNearest) const {
    if (analysis.lineCount == 0) return;
    const Analysis::Line& best = analysis.lines[0];
    int x0, y0, x1, y1;
    box(x0, y0, x1, y1);
    const double red = redShare(best.score, best.mate);
    // The split, in whole pixels from the bottom: the nearer side's share.
    const int split = y0 + int(std::lround((blueNearest ? 1.0 - red : red) * Height));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    const float redColour[3] = {0.85f, 0.12f, 0.1f};
    const float blueColour[3] = {0.15f, 0.3f, 0.9f};
    glColor3fv(blueNearest ? blueColour : redColour);
    glRecti(x0, y0, x1, split);
    glColor3fv(blueNearest ? redColour : blueColour);
    glRecti(x0, split, x1, y1);
    // The middle, where the game is even.
    glColor3f(0.9f, 0.9f, 0.9f);
    const int middle = y0 + Height / 2;
    glRecti(x0, middle, x1, middle + 1);
}
