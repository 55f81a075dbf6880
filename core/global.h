// Global: the one component on the scene root (the canvas). It holds the
// saved progress and all state that several components share as class-wide
// fields, writes and reads the save file, starts the game, and offers the
// shared operations (sounds, conditions, item removal, effects).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/device_interfaces.h"
#include "core/feed_records.h"
#include "core/flags.h"
#include "core/input_gate.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace lk {
class TextLabel;
class DataFolder;
}  // namespace lk

class Custom_Script;
class ZoomViews;
class InventoryBar;

class Global : public lk::Component {
    LK_COMPONENT(Global)
public:
    Global();

    // References set in the scene.
    lk::NodeRef Canvas;
    lk::NodeRef zoom_container;
    lk::NodeRef Boxes;
    lk::NodeRef iBox;
    lk::NodeRef tween_mc;
    lk::NodeRef testing_mc;
    lk::NodeRef obj_coll_eff;
    lk::NodeRef BlueStar_eff;
    lk::NodeRef Move_effect_template;
    lk::ComponentRef<::Custom_Script> Custom_Script;
    lk::ComponentRef<ZoomViews> Zoom_Touch;
    lk::ComponentRef<InventoryBar> box_add;
    // Set in the scene, or found at start-up when the scene leaves them unset.
    lk::ComponentRef<AdManager> EMP_Script;
    lk::ComponentRef<ScreenCapture> MyScreenShot;
    lk::ComponentRef<lk::TextLabel> inst_txt;
    std::string instruction;
    std::string walkthrough;
    std::string youtube;
    std::string android;
    bool testing = true;
    // The ad-controller JSON, once read (the browser build's web portal).
    std::vector<WebNames> web_names;
    std::vector<std::string> game_type = {"Popular Game", "Latest Game", "Today Game", "Yesterday Game",
                                          "Popular Game"};

    // Class-wide state (initial values at every program start).
    static inline int current_bg = 1;
    static inline int left_bg_num = 0;
    static inline int right_bg_num = 0;
    static inline int current_zoom = 1;
    static inline bool zoom = false;
    static inline bool inner_open = false;
    static inline int current_inner_num = 0;
    static inline lk::NodeRef current_inner_box;
    static inline InputGate mouse_enabled;
    static inline bool menu_open = false;
    static inline int tween_val = 0;
    static inline int remove_iobj = 0;
    // The first items of accepted removal lists, oldest first, each leaving
    // 0.5 s after its list (iobj_remove_global). Saves already leave them out.
    static inline std::deque<int> pending_removals;
    static inline bool i_box_move = true;
    static inline lk::Vec3 ibox_pos{};
    static inline bool vfx_sound = true;
    static inline int Score = 500;
    static inline bool resume = false;
    static inline float ss_scale = 1.0f;
    static inline float screen_fit = 0.01f;
    static inline bool Bg_Entered = false;
    static inline bool popup_loaded = false;
    // A setting of the scene; saves made before it was one carry this name.
    static constexpr const char* kDefaultGameName = "Tavlo_template_v33";
    // What the player is told when an unreadable save could not be kept aside.
    static constexpr const char* kSavingOffTitle = "Progress is not saved";
    static constexpr const char* kSavingOffMessage =
        "Your saved game could not be read or set aside. It is left as it was, and this game is not saved.";
    static inline std::string game_name = kDefaultGameName;
    static inline std::string current_version = "Current version 0.0.33";
    static inline FlagTable hit_arr = empty_table();
    static inline FlagTable obj_arr = empty_table();
    static inline FlagTable obj_eff_arr1 = empty_table();
    static inline FlagTable seen_arr = empty_table();
    static inline FlagTable code_arr = empty_table();
    static inline FlagTable door_arr = empty_table();
    static inline std::vector<int> inv_arr = {0, 0, 0, 0};
    static inline std::vector<std::string> inner1, inner2, inner3, inner4, inner5, inner6, inner7, inner8, inner9,
        inner10;
    // Entry k (1..10) is the list innerk; entry 0 stands for the integer 0.
    static std::vector<std::string>* inner_arr(int k);
    // Web portal, cross-promotion and skip notice.
    static inline std::string website_name;
    static inline std::string web_package = "TVL_Tavlo";
    static inline bool ad_json = false;
    static inline bool ad_alert_val = false;
    static inline int popup_current_level = 2;
    static inline bool my_ads_approved = false;
    static inline bool my_Ita_ads_loaded = false;
    static inline bool my_Bta_ads_loaded = false;
    static inline std::string myad_json_url;
    static inline std::string popup_json_url;
    static inline std::vector<Popup_Game> Popup_allGames;

    // Puts every class-wide field of the game back to its initial value, as
    // at program start.
    static void reset_class_state();

    // The save file.
    void SaveGame();
    void LoadGame();
    void ResetData();
    std::string save_file_name() const { return game_name + ".txt"; }

    // Start-up helpers and shared operations.
    void box_change_fun();
    void test_fun(const std::string& zoomnum, bool clue, const std::string& remove, int hint);
    void testing_disable();
    void Play_Sound(const std::string& snd_name);
    void Stop_Sound(const std::string& snd_name);
    bool condition_check(int val1, int val2);
    void iobj_remove_conditions(const std::string& cond_str, const std::string& iobj_str);
    void iobj_remove_fun(int remove_val);
    void iobj_remove_global();
    // inv_arr as it will be once the pending removals have run: what a save holds.
    static std::vector<int> decided_inventory();
    void shake_effect();
    void open_eff_fun(lk::Node& node);
    void obj_col_eff_fun(lk::Node& node);
    void mouse_enab_fun();
    // The web portal of the browser build (WebPortal): the advertisement
    // chosen for the site the page reported, and the distributor's.
    void play_web_ad();
    void gd_ads_calling();
    // The room gives way to the build's completion screen, which ends the game.
    void show_completion_screen();
    // A resumed game whose final goal is already done (the player quit during
    // the completion sequence) goes to the completion screen: true then.
    bool complete_if_final_goal_done();
    // The more-games popup (core/global_popup.cpp).
    void popup_open();
    // pos_set of the list's swipe, when the scene has one.
    void popup_list_pos_set();
    // Inventory scrolling (core/inventory_scroll.cpp).
    void down_arw_fun();
    void up_arw_fun();
    void i_box_move_enab_fun();

    // True when the condition list text holds against the flag tables.
    static bool conditions_hold(const std::string& text);

    static void describe(lk::Fields<Global>& f);
    void check_scene(lk::SceneFindings& findings) const override;

protected:
    void start() override;
    void update(float dt) override;
    void on_destroy() override;

private:
    lk::DataFolder* data_folder();
    // A save file that cannot be decoded is renamed out of the way, so the
    // player's data is never destroyed, and the game starts fresh.
    // False when it could not be moved: then saving is off for the run (the
    // player is told once), so the file is never written over.
    bool keep_unreadable_file_aside(const std::string& why);
    static constexpr int kMaxAsideNamesPerSecond = 1000;
    bool saving_off_ = false;
    void set_active(const char* path, bool active);
    void play_effect(lk::Node& at, bool opening);
    template <class T>
    void find_unset(lk::ComponentRef<T>& ref);
    bool load_failed_ = false;
    int page_handler_ = 0;  // the web portal's, while it listens to the page
};

// Every component reaches Global through its scene root.
Global* find_global(const lk::Node& from);
