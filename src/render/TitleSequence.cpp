// Provisional: replaced by the title sequence. Ends at once and turns the camera to the
// configured view, so that the game is playable until the real title lands.
#include "render/TitleSequence.h"

#include "app/ChessApp.h"
#include "app/Settings.h"
#include "render/Camera.h"

TitleSequence::TitleSequence(ChessApp* app_) : app(app_), phase(0), ticks(0) {}
bool TitleSequence::advance() {
    skip();
    return false;
}
void TitleSequence::skip() {
    phase = 2;
    app->camera->setView(app->settings->cameraType);
}
void TitleSequence::draw() {}
float TitleSequence::boxAlpha() const {
    return 0;
}
