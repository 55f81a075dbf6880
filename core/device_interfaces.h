// What the game core asks of the ad manager, the web portal and the
// screenshot capture, which live in the game folders built on it. Global
// holds them through these interfaces, so core/ never includes ads/ or
// device/.
#pragma once

class Global;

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

// The browser build's web portal (WebAdPortal, ads/web_portal.h): the
// ad-controller JSON read at start-up, the site the page reports through
// portal_call, the advertisement chosen for it. It keeps nothing itself:
// what it reads goes to Global (web_names, website_name, ad_json), which
// offers play_web_ad and gd_ads_calling under those names.
class WebPortal {
public:
    // Browser start-up: listens for the page's portal_call and reads the ad
    // controller; the page's message handler, which Global removes when it goes.
    virtual int start(Global& global) = 0;
    virtual void play_web_ad(Global& global) = 0;
    virtual void gd_ads_calling(Global& global) = 0;

protected:
    ~WebPortal() = default;
};

// ads/ gives the portal when its components are registered; null before.
void set_web_portal(WebPortal* portal);
WebPortal* web_portal();
