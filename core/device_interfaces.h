// What the game core asks of the ad manager and the screenshot capture,
// which live in the game folders built on it. Global holds them through
// these interfaces, so core/ never includes ads/ or services/.
#pragma once

// The ad manager (EMP_Script).
class AdManager {
public:
    static constexpr const char* component_type_name = "EMP_Script";
    virtual void ShowRewardedAds() = 0;
    virtual void ita_mid_call() = 0;
    virtual void Rating_Game() = 0;
    virtual void Quit_fun() = 0;

protected:
    ~AdManager() = default;
};

// The room picture's capture (MyScreenShot).
class ScreenCapture {
public:
    static constexpr const char* component_type_name = "MyScreenShot";
    virtual void Capture() = 0;

protected:
    ~ScreenCapture() = default;
};
