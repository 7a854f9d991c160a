// The title: the camera flies in while a fading box shows the program's name.
#pragma once

class ChessApp;

class TitleSequence {
  public:
    ChessApp* app;
    enum Phase : int { NotStarted = 0, Showing = 1, Finished = 2 };

    Phase phase;
    int ticks;

    explicit TitleSequence(ChessApp* app);
    virtual ~TitleSequence() = default;

    bool advance();
    void skip();
    void draw();
    // The box's alpha at the current tick.
    float boxAlpha() const;
};
