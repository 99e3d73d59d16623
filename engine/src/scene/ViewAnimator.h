// A small tween of up to twelve numeric channels eased together from their current values to
// targets over one duration. The views slide, scale and fade their panels with it; the view
// scroller drives its scroll position and zoom through one.
//
// Channel conventions: 0 and 1 position x and y, 3 and 4 scale x and y, 6 an angle in degrees
// and 7 a radius (GetX and GetY add that polar offset to channels 0 and 1), 8 to 11 the red,
// green, blue and alpha multipliers.
#pragma once

#include <cstdint>

class ViewAnimator {
public:
    static constexpr int kChannels = 12;

    // Easing kinds; any other kind gives 0 while running.
    enum Easing : int64_t {
        kLinear = 1,
        kSineIn = 2,
        kSineOut = 3,
        kSineInOut = 4,
    };

    // Not running; the channels are disabled and the current values kept.
    void Reset();
    // The channel's current value, the start of its next SetTarget.
    void SetValue(int channel, double value);
    // Enables the channel towards the target from its current value.
    void SetTarget(int channel, int64_t easing, double target);
    void Start(double duration);
    void Update(double dt);
    // Every enabled channel lands on its target and the animator stops.
    void Finish();

    // Moves the channel's ends; its easing and the share played stay, and its value follows.
    void Rebase(int channel, double start, double target);

    bool IsRunning() const { return running; }
    double GetProgress() const { return elapsed / duration; }
    double GetValue(int channel) const;
    double GetStart(int channel) const { return valid(channel) ? channels[channel].start : 0; }
    double GetTarget(int channel) const { return valid(channel) ? channels[channel].target : 0; }
    double GetX() const;
    double GetY() const;

private:
    struct Channel {
        bool enabled = false;
        double start = 0;
        double target = 0;
        double delta = 0;
        int64_t easing = 0;
    };

    static bool valid(int channel) { return channel >= 0 && channel < kChannels; }

    bool running = false;
    double duration = 0;
    double elapsed = 0;
    Channel channels[kChannels];
    double values[kChannels] = {};
};
