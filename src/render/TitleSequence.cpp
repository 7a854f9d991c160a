// Provisional: replaced by the title sequence.
#include "render/TitleSequence.h"

TitleSequence::TitleSequence(ChessApp* app_) : app(app_), phase(0), ticks(0) {}
bool TitleSequence::advance() {
    return false;
}
void TitleSequence::skip() {
    phase = 2;
}
void TitleSequence::draw() {}
float TitleSequence::boxAlpha() const {
    return 0;
}
