// Where the game's clocks and the computer's time limits read the time: the steady clock in
// the game, a clock of their own in the tests.
#pragma once

class TimeSource {
  public:
    virtual ~TimeSource() = default;
    // Milliseconds since some fixed point; never goes back.
    virtual long long nowMillis() = 0;
};

// The system's steady clock.
class SteadyTimeSource : public TimeSource {
  public:
    long long nowMillis() override;
    // The one the game uses.
    static SteadyTimeSource& instance();
};
