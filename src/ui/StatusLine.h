// The one line of messages at the bottom of the window.
#pragma once

class StatusLine {
  public:
    static constexpr int TextSize = 256;

    char text[TextSize];

    StatusLine();
    virtual ~StatusLine() = default;

    // Replaces the message (a longer text is cut to fit the buffer).
    void setText(const char* message);
    // Draws the text at (10, 10) in overlay pixels.
    void draw();
    // Repaints only the status strip and swaps the buffers at once (used while no frame is
    // drawn, e.g. during a search). Call between beginOverlay and endOverlay.
    void flash();
};
