// The title: the camera flies in while a fading box shows the program's name.
#pragma once

class ChessApp;

class TitleSequence {
  public:
    ChessApp* app;
    int phase; // 0 not started, 1 showing, 2 finished
    int ticks;

    explicit TitleSequence(ChessApp* app);
    virtual ~TitleSequence() = default;

    bool advance();
    void skip();
    void draw();
    // The box's alpha at the current tick.
    float boxAlpha() const;
};
