// Provisional: replaced by the play controls.
#include "ui/PlayControls.h"

#include <cstdio>

ControlButton::ControlButton(int id_, const char* label_)
    : id(id_), x(0), y(0), label(), labelWidth(0), hovered(false), glyphList(0), spin(0) {
    setLabel(label_);
}
ControlButton::~ControlButton() {}
void ControlButton::setLabel(const char* text) {
    std::snprintf(label, sizeof label, "%s", text);
}
bool ControlButton::contains(int, int) const {
    return false;
}
void ControlButton::drawButton(const float*, GLuint, float, float, float) {}
PlayPauseButton::PlayPauseButton() : ControlButton(0, ""), showsPlay(false) {}
void PlayPauseButton::setPaused(bool paused) {
    showsPlay = paused;
}
void PlayPauseButton::draw() {}
BackButton::BackButton() : ControlButton(1, "Back") {}
void BackButton::draw() {}
ForwardButton::ForwardButton() : ControlButton(2, "Forward") {}
void ForwardButton::draw() {}
PlayControls::PlayControls(ChessApp* app_) : app(app_), buttons(), hoverIndex(-1) {
    buttons[0] = new PlayPauseButton();
    buttons[1] = new BackButton();
    buttons[2] = new ForwardButton();
}
PlayControls::~PlayControls() {
    for (ControlButton* b : buttons) delete b;
}
void PlayControls::layout(int, int) {}
void PlayControls::draw() {}
bool PlayControls::hover(int, int) {
    return false;
}
bool PlayControls::click(int, int, int, int) {
    return false;
}
