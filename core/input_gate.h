// The global input gate (`Global::mouse_enabled`). It is opened and closed
// by assignment and read as a bool, as every tap handler does; on top of
// that, holds keep it reading closed. A solved (or skipped) puzzle holds it
// from the success or the skip press until its view has closed, so that no
// re-opener running meanwhile (the dispatcher's delayed mouse_enab_fun, an
// item landing in the bar, a failed check) lets a tap close the view or
// open another one under the solved view's delayed calls.
#pragma once

class InputGate {
public:
    InputGate& operator=(bool open) {
        open_ = open;
        return *this;
    }
    operator bool() const { return open_ && holds_ == 0; }

    void hold() { ++holds_; }
    void release() {
        if (holds_ > 0) --holds_;
    }
    bool held() const { return holds_ > 0; }
    // As at program start: open, no holds.
    void reset() {
        open_ = true;
        holds_ = 0;
    }

private:
    bool open_ = true;
    int holds_ = 0;
};
