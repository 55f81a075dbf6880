// EMP_Script: the ad manager of the phone build. It takes hold of the
// advertising service's interstitial slot "Interstitial Ad" and rewarded slot
// "Walkthrough Ad", shows the interstitial after certain puzzles (a 6 s
// loading overlay first, at most once per 240 s), runs the walkthrough offer
// (a rewarded advertisement unlocks the walkthrough video; without one the
// video opens directly), and shows the rating and exit dialogs.
//
// Nothing of it is saved: every run starts with the interstitial ready and
// the walkthrough locked.
#pragma once

#include <memory>

#include "core/device_interfaces.h"
#include "platform/scene/component.h"

class Global;

namespace lk {
class AdSlot;
struct AdReward;
class Dialogs;
}  // namespace lk

class EMP_Script : public lk::Component, public AdManager {
    LK_COMPONENT(EMP_Script)
public:
    std::shared_ptr<lk::AdSlot> MyinterstitialAd;
    std::shared_ptr<lk::AdSlot> Walkthrough_RV_Ad;

    static inline ::Global* Global = nullptr;
    static inline bool walkthrough_enabled = false;
    static inline bool Walthrough_Ad_Ready = false;
    static inline bool ad_value = true;
    static void reset_class_state();

    // The walkthrough offer, the rewarded slot's notifications.
    void ShowRewardedAds() override;
    void Walkthrough_Ad_Ready();
    void Show_Walkthrough_RewardedAds();
    void Walkthrough_Ad_Rewarded(const lk::AdReward& reward);
    void RV_Closed();
    // The interstitial schedule.
    void ita_mid_call() override;
    void final_app_ita();
    void final_ita_Ad();
    void ad_value_fun();
    void ShowInterestialAds();
    // The native dialogs.
    void Rating_Game() override;
    void Quit_fun() override;
    // Named entry points that do nothing.
    void ShowBannerAds() {}
    void Share_Game() {}
    void first_ita_Ad_call() {}
    void first_ita_Ad() {}

    static void describe(lk::Fields<EMP_Script>& f);

protected:
    void awake() override;
    void start() override;

private:
    bool on_phone() const;
    lk::Dialogs* dialogs(const char* who);
    void open_link(const std::string& url, const char* what);
    void set_loader_active(bool active);
    void open_walkthrough_video();
};
