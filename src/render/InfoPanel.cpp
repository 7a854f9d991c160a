// Provisional: replaced by the information panel.
#include "render/InfoPanel.h"

InfoPanel::InfoPanel(ChessApp* app_)
    : MenuItem("Game Info", 0, this, 0, 0), app(app_), panelX(0), panelY(0), glyphBase(0) {}
InfoPanel::~InfoPanel() {}
void InfoPanel::setPosition(int, int) {}
void InfoPanel::draw() {}
void InfoPanel::notateMove(int, MoveWord, const PositionSnapshot&, char glyphs[4]) {
    glyphs[0] = glyphs[1] = glyphs[2] = glyphs[3] = 0;
}
void InfoPanel::listedMoves(int, int& first, int& count) {
    first = count = 0;
}
void InfoPanel::onCommand(MenuItem*) {}
