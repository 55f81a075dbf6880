/*
 * Holds the game's shared state and runs start-up, the per-frame update, saving, item removal,
 * sound and effects. The progress lives in class-wide fields: reset_class_state gives them their
 * first values, then start() loads a save over them or writes a first one before it shows the
 * title. Item removals pass through a queue and a delayed call, and SaveGame writes the inventory
 * as it will be once the queue is empty. A save that can be neither read nor moved aside sets
 * saving_off_, which keeps later saves and resets away from the player's file.
 */
#include "core/global.h"

#include <algorithm>
#include <chrono>

#include "core/audio_manager.h"
#include "core/class_state.h"
#include "core/conditions.h"
#include "core/custom_script.h"
#include "core/device_interfaces.h"
#include "core/room_interfaces.h"
#include "core/save_data.h"
#include "core/scene_calls.h"
#include "core/scene_nodes.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/draw/canvas_scaler.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/services/device.h"
#include "platform/services/dialogs.h"
#include "platform/services/host_page.h"
#include "platform/tween/tween.h"

// Climbs to the root and looks only there, so a Global on a lower node is not found.
Global* find_global(const lk::Node& from) {
    const lk::Node* n = &from;
    while (n->parent()) n = n->parent();
    return n->get<Global>();
}

// The resets belong in the constructor: the class-wide fields must have their initial values
// before start() loads a save over them.
Global::Global() { run_program_start_resets(); }

// A new class-wide field needs its line here, or its value carries over into the next Global made
// in the same process.
void Global::reset_class_state() {
    current_bg = 1;
    left_bg_num = right_bg_num = 0;
    current_zoom = 1;
    zoom = inner_open = false;
    current_inner_num = 0;
    current_inner_box = lk::NodeRef();
    mouse_enabled.reset();
    menu_open = false;
    tween_val = remove_iobj = 0;
    pending_removals.clear();
    i_box_move = true;
    ibox_pos = {};
    vfx_sound = true;
    Score = 500;
    resume = false;
    ss_scale = 1.0f;
    screen_fit = 0.01f;
    Bg_Entered = popup_loaded = false;
    game_name = kDefaultGameName;
    current_version = "Current version 0.0.33";
    for (FlagTable* t : {&hit_arr, &obj_arr, &obj_eff_arr1, &seen_arr, &code_arr, &door_arr}) *t = empty_table();
    // Four entries of item 0, the empty slot picture, make up the bar of a new game; ResetData
    // sets the same list, so change both together.
    inv_arr = {0, 0, 0, 0};
    for (int k = 1; k <= 10; ++k) inner_arr(k)->clear();
    website_name.clear();
    web_package = "TVL_Tavlo";
    ad_json = ad_alert_val = false;
    popup_current_level = 2;
    my_ads_approved = my_Ita_ads_loaded = my_Bta_ads_loaded = false;
    myad_json_url.clear();
    popup_json_url.clear();
    Popup_allGames.clear();
}

namespace {
// Nothing reads this object: constructing it registers the reset.
const ProgramStartReset global_reset(&Global::reset_class_state);
}

std::vector<std::string>* Global::inner_arr(int k) {
    // Entry 0 is a filler so that k indexes directly: k = 3 gives &inner3. Outside 1..10 the
    // caller gets null and must test for it.
    static std::vector<std::string>* const lists[] = {nullptr, &inner1, &inner2, &inner3, &inner4, &inner5,
                                                      &inner6, &inner7, &inner8, &inner9, &inner10};
    return (k >= 1 && k <= 10) ? lists[k] : nullptr;
}

void Global::describe(lk::Fields<Global>& f) {
    f.field("Canvas", &Global::Canvas,
            {"the UI root, under which every canvas path is looked up: the node that carries Global (\".\")",
             lk::Need::required});
    f.field("zoom_container", &Global::zoom_container,
            {"parent of the close-up views \"zoom\" + n, the inner views and \"bg\", \"ibg\", \"zoom_close\", \"skip\"",
             lk::Need::required});
    f.field("Boxes", &Global::Boxes,
            {"\"inventory/Boxes\": parent of the slot boxes, one per inventory entry", lk::Need::required});
    f.field("iBox", &Global::iBox,
            {"the slot box template (copied for every slot): its child k, named k, is item k's picture; child 0 the "
             "empty slot",
             lk::Need::required});
    f.field("tween_mc", &Global::tween_mc,
            "the node that carries a collected object's picture to the bar: child n is item n's picture, plus a "
            "child \"effect\"");
    f.field("testing_mc", &Global::testing_mc,
            "the testing overlay (child \"view\", labels \"zoom\", \"clue\", \"i_remove\", \"hint\"); optional");
    f.field("obj_coll_eff", &Global::obj_coll_eff, "template copied for an object's appearance effect (Thunder)");
    f.field("BlueStar_eff", &Global::BlueStar_eff, "template copied for an object's appearance effect (BlueStar)");
    f.field("Move_effect_template", &Global::Move_effect_template,
            "template of the swap puzzles' motion trail; optional");
    f.field("Custom_Script", &Global::Custom_Script, "the art set: slot box pictures, cursors, effects");
    f.field("Zoom_Touch", &Global::Zoom_Touch,
            "any one hotspot: solved puzzles close their view through it (required once the room has hotspots)");
    f.field("box_add", &Global::box_add, {"the inventory bar manager (on \"inventory\")", lk::Need::required});
    f.field("EMP_Script", &Global::EMP_Script,
            "the phone build's advertisement manager; found in the scene when unset");
    f.field("MyScreenShot", &Global::MyScreenShot, "the room picture capture; found in the scene when unset");
    f.field("inst_txt", &Global::inst_txt, "text label that receives instruction at start; optional");
    f.field("instruction", &Global::instruction, "text of the title's instruction page");
    f.field("walkthrough", &Global::walkthrough, "address of the walkthrough page (browser build)");
    f.field("youtube", &Global::youtube, "address of the walkthrough video without its scheme (phone build)");
    f.field("android", &Global::android, "address of the phone app in the app store");
    f.field("testing", &Global::testing,
            "testing mode: the title's test button and the testing overlay; false to ship");
    f.field("game_type", &Global::game_type, "the five tab titles of the more-games popup");
    // Bound by the address of a class-wide field, unlike its neighbours, so the value is shared by
    // every Global and put back to kDefaultGameName by reset_class_state.
    f.field("game_name", &game_name,
            {"the game's name: its save file is game_name + \".txt\" and its default data folder is named by it"});
    f.method("SaveGame", &Global::SaveGame, "writes the flag tables, the inventory and resume to the save file");
    f.method("LoadGame", &Global::LoadGame, "replaces them with the save file's content, if there is one");
    f.method("ResetData", &Global::ResetData, "deletes the save file and clears the progress, if there is a save file");
    f.method("box_change_fun", &Global::box_change_fun,
             "gives \"Box\" and the slot box template one of the six box pictures at random");
    f.method("testing_disable", &Global::testing_disable, "leaves testing mode: hides the test button and the overlay");
    // iobj_remove_conditions schedules this method by the same text, so the two spellings must
    // stay alike.
    f.method("iobj_remove_global", &Global::iobj_remove_global,
             "removes the pending item of a removal list from the bar (0.5 s after its list was accepted)");
    f.method("shake_effect", &Global::shake_effect, "shakes the shown room background");
    f.method("mouse_enab_fun", &Global::mouse_enab_fun, "opens the global input gate again and hides \"blur_mc\"");
    f.method("down_arw_fun", &Global::down_arw_fun, "scrolls the inventory column one slot down");
    f.method("up_arw_fun", &Global::up_arw_fun, "scrolls the inventory column one slot up");
    f.method("i_box_move_enab_fun", &Global::i_box_move_enab_fun, "opens the inventory scroll gate again");
    f.method("popup_open", &Global::popup_open, "slides the more-games popup in");
    f.method("play_web_ad", &Global::play_web_ad, "browser build: chooses and starts the portal's advertisement");
    f.method("gd_ads_calling", &Global::gd_ads_calling,
             "browser build: asks the page for an advertisement (gd_ad_fun)");
}

namespace {
// Every component of `type` in the tree under `n`.
void collect(const lk::Node& n, const char* type, std::vector<const lk::Component*>& out) {
    for (const auto& c : n.components())
        if (c->type_name() == type) out.push_back(c.get());
    // A node's own components come before those of its children, so the findings follow the order
    // of the tree. The pointers collected are borrowed from it.
    for (std::size_t i = 0; i < n.child_count(); ++i) collect(*n.child(i), type, out);
}
}  // namespace

// Reports set-up mistakes that would otherwise show only in play, and changes nothing. Some
// references become required only through what the room contains, so describe() cannot mark them
// as required and they are tested here.
void Global::check_scene(lk::SceneFindings& findings) const {
    lk::Component::check_scene(findings);
    // check_name answers with the reason a name cannot be used, or an empty text when it can.
    // start() repeats the test and falls back to the default name.
    if (const std::string why = lk::DataFolder::check_name(game_name + ".txt"); !why.empty())
        findings.error("game_name", "'" + game_name + "' cannot name the save file: " + why);
    else if (lk::kKeepMeanings && game_name == kDefaultGameName)
        findings.warning("game_name", std::string("not set: the save is ") + kDefaultGameName +
                                          ".txt, shared with every scene that sets none, so each offers the "
                                          "others' progress to resume; give the game a name of its own");
    if (Canvas.get() && Canvas.get() != &node())
        findings.error("Canvas",
                       "must be the node that carries Global (\".\"): start-up looks up \"Box\" and "
                       "\"inventory\" under its own node, the rest under Canvas");
    // A room without objects passes with tween_mc unset, and one without hotspots passes with
    // Zoom_Touch unset.
    std::vector<const lk::Component*> objects, hotspots;
    collect(node().root(), "Object_Collect", objects);
    collect(node().root(), "Zoom_Touch", hotspots);
    if (!hotspots.empty() && !Zoom_Touch.get())
        findings.error("Zoom_Touch", "required once the room has hotspots: solved puzzles close their view through it");
    if (!objects.empty() && !tween_mc.get())
        findings.error("tween_mc", "required once the room has objects: collected objects fly to the bar on it");
    // The slot box shows child k for item k: its children must be 0, 1, 2, ... in order.
    const lk::Node* box = iBox.get();
    if (box) {
        for (std::size_t k = 0; k < box->child_count(); ++k) {
            const std::string& name = box->child(k)->name();
            if (name != std::to_string(k)) {
                findings.warning("iBox", "child " + std::to_string(k) + " is named '" + name +
                                             "': child k of the slot box must be named k (a slot shows child k for "
                                             "item k), so a gap or a misnumbering shows the wrong picture");
                // Only the first mismatch is reported. With children "0", "1", "3" the one at
                // index 2 is named; the children after a gap are shifted too and would just repeat
                // the warning.
                break;
            }
        }
    }
    // Every object needs its picture in the slot box and on the flying node.
    const lk::Node* flying = tween_mc.get();
    for (const lk::Component* c : objects) {
        const std::string& name = c->node().name();
        const std::string digits = name.size() > 3 && name.compare(0, 3, "obj") == 0 ? name.substr(3) : "";
        // "obj12" gives 12 and "box12" gives -1. The limit of three digits keeps std::stoi from
        // overflowing, and a number such as 200 is dropped by the range test that follows.
        const int n =
            !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 3
                ? std::stoi(digits)
                : -1;
        if (n < 0 || !valid_flag_index(n)) continue;  // Object_Collect reports its own name
        // Position and name must both fit: obj12 needs at least 13 children, with the one at index
        // 12 named "12".
        if (box && (box->child_count() <= static_cast<std::size_t>(n) ||
                    box->child(static_cast<std::size_t>(n))->name() != digits))
            findings.warning("iBox", "object '" + name + "' has no picture in the slot box: child " + digits +
                                         " named \"" + digits + "\"");
        // Only the number of children is compared here, not their names.
        if (flying && flying->child_count() <= static_cast<std::size_t>(n))
            findings.warning("tween_mc",
                             "object '" + name + "' has no flying picture: tween_mc has no child " + digits);
    }
}

// ---- the save file -------------------------------------------------------

lk::DataFolder* Global::data_folder() {
    // Gives null, after a log line, when there is no world or no folder service.
    lk::World* w = world();
    lk::DataFolder* folder = w ? w->service<lk::DataFolder>() : nullptr;
    if (!folder) lk::log_error("no persistent data folder: progress is not saved");
    return folder;
}

// Copies the progress into a SaveData and writes it by one of two routes: handed to the FileWriter
// service when the world has one, else written directly before returning. A failure is logged and
// not passed on, so callers cannot tell from the call whether the save succeeded.
void Global::SaveGame() {
    lk::DataFolder* folder = data_folder();
    if (!folder || saving_off_) return;
    SaveData d;
    d.hit_arr = hit_arr;
    d.obj_eff_arr1 = obj_eff_arr1;
    d.obj_arr = obj_arr;
    d.seen_arr = seen_arr;
    d.code_arr = code_arr;
    d.door_arr = door_arr;
    // A removal already decided is saved at once, so a quit before its
    // delayed call never keeps the used item.
    const std::vector<int> inv = decided_inventory();
    d.inv_arr.assign(inv.begin(), inv.end());
    d.resume = resume;
    if (auto* writer = world()->service<lk::FileWriter>()) {
        // Written off the frame; a failure shows at the next save point, which tries again.
        for (const std::string& why : writer->take_failures()) lk::log_error("save failed: " + why);
        writer->write(save_file_name(), encode_save_data(d));
        return;
    }
    const lk::FileStatus st = folder->atomic_write(save_file_name(), encode_save_data(d));
    if (!st.ok()) {
        // The game goes on; the next save point tries again.
        lk::log_error("save failed: " + st.error);
        return;
    }
    // Reached only after a direct write that succeeded; the queued route and a failed write have
    // both returned above.
    if (world()->platform() == lk::PlatformKind::browser) {
        if (auto* page = world()->service<lk::HostPage>()) page->call("SyncFiles");
    }
}

namespace {

// The length of the game name in a second try at keeping an unreadable save
// aside: cut, at a whole UTF-8 character, so that the whole name is no
// longer than the save's own (which the file system took); 0 when no cut
// makes it so.
std::size_t shorter_stem(const std::string& game_name, std::size_t save_name_size, std::size_t longest_suffix) {
    // Example: a game name of 200 bytes has a save name of 204. With a longest suffix of 31 the
    // cut is 173, and 173 + 31 is 204 again. The test comes first because the unsigned subtraction
    // would wrap around.
    if (save_name_size <= longest_suffix) return 0;
    std::size_t cut = save_name_size - longest_suffix;
    // A cut at or past the end would shorten nothing, and game_name[cut] below must stay inside
    // the string.
    if (cut >= game_name.size()) return 0;
    while (cut > 0 && (static_cast<unsigned char>(game_name[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

// Renames the save to a time-stamped name, first with the full game name and then once more with a
// shorter one, in case the length was the obstacle. Returns true once the file is moved. If both
// tries fail the file stays in place, saving is switched off and the player is told.
bool Global::keep_unreadable_file_aside(const std::string& why) {
    // Used without a null test: LoadGame calls this after it has found the folder and the file in
    // it.
    lk::DataFolder* folder = data_folder();
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string suffix = ".unreadable-" + std::to_string(stamp);
    std::string error;
    // At most two passes: after the first, stem becomes the shorter length, or 0 if there is none,
    // and after the second it becomes 0 and ends the loop.
    for (std::size_t stem = game_name.size(); stem > 0;) {
        // A second bad file within the same second gets a counter: a file kept
        // aside is never replaced.
        const std::string base = game_name.substr(0, stem) + suffix;
        std::string aside = base + ".txt";
        for (int n = 2; folder->exists(aside) && n <= kMaxAsideNamesPerSecond; ++n)
            aside = base + "-" + std::to_string(n) + ".txt";
        const lk::FileStatus st = folder->rename(save_file_name(), aside);
        if (st.ok()) {
            lk::log_warning("save file unreadable (" + why + "); kept as " + aside + ", starting a new game");
            return true;
        }
        error = st.error;
        // The longest suffix: the counter at its most (four digits), and ".txt".
        static_assert(kMaxAsideNamesPerSecond < 10000);
        stem = stem < game_name.size() ? 0 : shorter_stem(game_name, save_file_name().size(), suffix.size() + 9);
    }
    // Writing a fresh save would destroy the player's file: play on without saving.
    saving_off_ = true;
    lk::log_error("save file unreadable (" + why + ") and could not be kept aside (" + error +
                  "); it is left as it was and this game is not saved");
    if (auto* dialogs = world()->service<lk::Dialogs>())
        dialogs->show_alert({kSavingOffTitle, kSavingOffMessage, {"OK"}}, nullptr);
    return false;
}

// Decodes into a separate SaveData and copies it over only when the whole file was read, so a file
// that breaks off halfway leaves the current progress untouched. load_failed_ tells start() that
// there was a file but no usable content.
void Global::LoadGame() {
    load_failed_ = false;
    // SaveGame may have handed over a write that is not on disk yet; draining first lets the read
    // below see it.
    if (auto* writer = world()->service<lk::FileWriter>()) writer->drain();
    lk::DataFolder* folder = data_folder();
    if (!folder || !folder->exists(save_file_name())) {
        lk::log_info("There is no save data!");
        return;
    }
    const lk::FileResult<lk::Bytes> bytes = folder->read(save_file_name(), lk::kSaveFile);
    SaveData d;
    // Starts as the read error and is replaced by the decoder's reason or the exception's text, so
    // one failure path serves all three cases.
    std::string why = bytes.error;
    bool decoded = false;
    if (bytes.ok() && bytes.value) {
        // Whatever goes wrong while decoding (memory too), the file is unreadable.
        try {
            decoded = decode_save_data(*bytes.value, d, &why);
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    if (!decoded) {
        load_failed_ = true;
        keep_unreadable_file_aside(why);
        return;
    }
    inv_arr.assign(d.inv_arr.begin(), d.inv_arr.end());
    hit_arr = d.hit_arr;
    code_arr = d.code_arr;
    door_arr = d.door_arr;
    seen_arr = d.seen_arr;
    obj_arr = d.obj_arr;
    resume = d.resume;
    obj_eff_arr1 = d.obj_eff_arr1;
}

// Clears what the save file holds and leaves the rest, such as Score or the shown view, alone. No
// fresh file is written here; that happens at the next SaveGame.
void Global::ResetData() {
    lk::DataFolder* folder = data_folder();
    // A new game starts from nothing even when the file has gone missing
    // since start-up; only deleting and the log line depend on the file.
    const bool had_file = folder && folder->exists(save_file_name());
    // An unreadable save that could not be kept aside stays where it is.
    if (had_file && !saving_off_) folder->remove(save_file_name());
    for (FlagTable* t : {&hit_arr, &obj_arr, &obj_eff_arr1, &seen_arr, &code_arr, &door_arr}) *t = empty_table();
    inv_arr = {0, 0, 0, 0};
    // A delayed removal call that finds the queue empty returns, so one still under way cannot
    // take an item from the cleared list.
    pending_removals.clear();
    resume = false;
    if (had_file) lk::log_info("Data reset complete!");
}

// ---- start-up and every frame ---------------------------------------------

void Global::set_active(const char* path, bool active) { set_active_at(&node(), path, active, "Global"); }

// The order matters: the file name is settled before the save is looked for, because a bad
// game_name changes which file that is, and the progress is loaded before the title is shown.
void Global::start() {
    lk::World& w = *world();
    const bool phone = w.platform() == lk::PlatformKind::phone;
    find_unset(EMP_Script);
    find_unset(MyScreenShot);
    // The name becomes a file name; one that cannot be keeps the saves under
    // the name every scene had before it was a setting.
    if (const std::string why = lk::DataFolder::check_name(game_name + ".txt"); !why.empty()) {
        lk::log_error("game_name '" + game_name + "' cannot name the save file (" + why + "); saving as " +
                      kDefaultGameName + ".txt");
        game_name = kDefaultGameName;
    }
    if (auto* scaler = node().get<lk::CanvasScaler>()) scaler->set_match(phone ? 1.0f : 0.0f);

    if (lk::Node* box = node().find_child("Box")) {
        ibox_pos = box->local_position();
        box->set_active(false);
    }
    set_active("inventory", false);
    if (lk::TextLabel* t = inst_txt.get()) t->set_text(instruction);

    lk::DataFolder* folder = data_folder();
    if (folder && folder->exists(save_file_name())) {
        LoadGame();
        lk::log_info("load game");
        // If the bad file was moved aside this writes a fresh one; if not, saving_off_ makes the
        // call return without touching it.
        if (load_failed_) SaveGame();  // as on a first start
    } else {
        lk::log_info("save file not exist");
        SaveGame();
    }
    if (testing) set_active("Title/Test_Btn", true);
    if (lk::Node* v = node().find("Title/version"))
        if (auto* label = v->get<lk::TextLabel>()) label->set_text(current_version);
    set_active("black", false);
    set_active("Title", true);
    box_change_fun();

    if (w.platform() == lk::PlatformKind::browser) {
        // The handler number is kept for on_destroy. Without a portal page_handler_ is not set
        // here, and on_destroy then has nothing to remove.
        if (WebPortal* portal = web_portal()) page_handler_ = portal->start(*this);
        return;
    }
    if (phone) {
        set_active("inventory/Web_logo", false);
        set_active("inventory/Android_link", false);
        if (lk::Node* banner = node().find("Title/Android_Title Banner")) banner->set_active(false);
    }
}

// Sets the buttons from the flags on every frame, so code that changes zoom, inner_open or
// popup_loaded need not touch them. Anything else that shows or hides these nodes is overruled on
// the next frame.
void Global::update(float) {
    lk::Node* container = zoom_container.get();
    lk::Node* close = container ? container->find_child("zoom_close") : nullptr;
    lk::Node* popup_btn = node().find("inventory/pop_up_btn");
    if (zoom || inner_open) {
        if (popup_btn) popup_btn->set_active(false);
        if (close) {
            close->set_local_scale({100, 100, 1});
            close->set_active(true);
        }
    } else {
        if (popup_btn) popup_btn->set_active(Bg_Entered && popup_loaded && !testing);
        if (close) close->set_active(false);
    }
    if (auto* input = world()->service<lk::Input>(); input && input->back_key_went_down_this_frame()) {
        if (AdManager* ads = EMP_Script.get()) ads->Quit_fun();
        else lk::log_info("Quit_fun: the scene has no EMP_Script; skipped");
    }
}

// Takes the message handler off the page so that it cannot call into a Global that is gone.
// Clearing the number makes a second call do nothing.
void Global::on_destroy() {
    if (!page_handler_) return;
    if (auto* page = world() ? world()->service<lk::HostPage>() : nullptr) page->remove_message_handler(page_handler_);
    page_handler_ = 0;
}

// Passes this Global along because the portal stores what it reads here; without a portal the call
// does nothing.
void Global::play_web_ad() {
    if (WebPortal* portal = web_portal()) portal->play_web_ad(*this);
}

void Global::gd_ads_calling() {
    if (WebPortal* portal = web_portal()) portal->gd_ads_calling(*this);
}

// A reference set in the scene wins over the search. The component is found by its type name, so
// its class need not be known here; if it does not implement T, the cast gives null and the
// reference stays empty.
template <class T>
void Global::find_unset(lk::ComponentRef<T>& ref) {
    if (ref.get()) return;
    if (lk::Component* c = find_component_by_type(node().root(), T::component_type_name)) ref.set(dynamic_cast<T*>(c));
}

// The member Custom_Script hides the class of that name inside this class, hence the leading :: on
// the type below.
void Global::box_change_fun() {
    ::Custom_Script* art = Custom_Script.get();
    if (!art) {
        lk::log_warning("box_change_fun: no art set");
        return;
    }
    // One draw serves both targets, so the flying \"Box\" and the slot template get the same
    // picture.
    const int n = world()->random().range(1, 7);
    const lk::Picture pic = art->box_sprite(n);
    for (lk::Node* target : {node().find_child("Box"), iBox.get()}) {
        if (!target) continue;
        if (auto* s = target->get<lk::Sprite>()) s->set_picture(pic);
    }
}

// ---- testing overlay ------------------------------------------------------

void Global::test_fun(const std::string& zoomnum, bool clue, const std::string& remove, int hint) {
    lk::Node* overlay = testing_mc.get();
    if (!overlay) return;
    if (!testing) {
        overlay->set_active(false);
        return;
    }
    // A label the overlay lacks is skipped, so a scene may carry only some of them.
    auto label = [overlay](const char* name, const std::string& text) {
        if (lk::Node* n = overlay->find_child(name))
            if (auto* t = n->get<lk::TextLabel>()) t->set_text(text);
    };
    lk::Node* view = overlay->find_child("view");
    // The meaning of zoomnum depends on this branch: in a close-up it follows "Zoom-", otherwise
    // it is shown as the hint text and the other three arguments are ignored.
    if (zoom) {
        if (view) view->set_active(true);
        label("zoom", "Zoom-" + zoomnum);
        label("clue", std::string("Clue-") + lk::bool_text(clue));
        label("i_remove", "Remove-" + remove);
        label("hint", "Hint-" + std::to_string(hint));
    } else {
        label("zoom", "");
        label("clue", "Hint Showing-" + zoomnum);
        label("i_remove", "");
        label("hint", "");
        if (view) view->set_active(false);
    }
    overlay->set_active(true);
}

// Clearing the flag matters beyond the two nodes: test_fun then keeps the overlay hidden, and
// update() may show the popup button again.
void Global::testing_disable() {
    set_active("Title/Test_Btn", false);
    testing = false;
    if (lk::Node* overlay = testing_mc.get()) overlay->set_active(false);
}

// ---- sound ----------------------------------------------------------------

namespace {
// Searched afresh on each call, so no pointer is kept that could outlive the manager.
AudioManager* scene_audio_manager(lk::Node& root) { return root.get_in_children<AudioManager>(); }
}  // namespace

// The vfx_sound switch silences effects only: "Bg_snd" passes even while it is off.
void Global::Play_Sound(const std::string& snd_name) {
    if (snd_name != "Bg_snd" && !vfx_sound) return;
    if (AudioManager* am = scene_audio_manager(node().root())) am->Play_Sound(snd_name);
    else lk::log_warning("Play_Sound: the scene has no AudioManager");
}

// Not gated by vfx_sound, so a sound that began before the switch went off can still be stopped.
void Global::Stop_Sound(const std::string& snd_name) {
    if (AudioManager* am = scene_audio_manager(node().root())) am->Stop_Sound(snd_name);
    else lk::log_warning("Stop_Sound: the scene has no AudioManager");
}

// ---- conditions and item removal --------------------------------------------

bool Global::conditions_hold(const std::string& text) {
    // The order must match the members of ProgressTables. All four have the same type, so the
    // compiler would accept two swapped tables without a word.
    return condition_list_holds(text, ProgressTables{obj_arr, seen_arr, code_arr, door_arr});
}

// val1 is the first index and val2 the number of entries that must be set. Indexes outside the
// table do not count, so (103, 3) reaches 2 at most and fails. A val2 of 0 or less is true at
// once, as the loop does not run.
bool Global::condition_check(int val1, int val2) {
    int count = 0;
    for (int i = val1; i < val1 + val2; ++i)
        if (valid_flag_index(i) && hit_arr[i]) ++count;
    return count >= val2;
}

// An absent removal list does nothing, while an absent condition list counts as met. With "7,9"
// item 9 is removed at once and item 7 half a second later; numbers after the second are ignored.
void Global::iobj_remove_conditions(const std::string& cond_str, const std::string& iobj_str) {
    if (list_absent(iobj_str)) return;
    const std::vector<int> items = parse_removal_list(iobj_str);
    if (items.empty()) return;
    if (!list_absent(cond_str) && !conditions_hold(cond_str)) return;
    remove_iobj = items[0];
    // Queued, not a single slot: a second list within the 0.5 s keeps the first.
    pending_removals.push_back(items[0]);
    // The first item must already be queued here, because a save made by either branch leaves
    // queued items out through decided_inventory.
    if (items.size() > 1) iobj_remove_fun(items[1]);
    else SaveGame();
    invoke("iobj_remove_global", 0.5);
}

// Works on a copy: inv_arr and the bar keep a queued item until its delayed call. Each queued
// entry takes out one match, so {7, 7, 9} with 7 pending gives {7, 9}, and an item that is not
// held is passed over.
std::vector<int> Global::decided_inventory() {
    std::vector<int> inv = inv_arr;
    for (int item : pending_removals) {
        auto it = std::find(inv.begin(), inv.end(), item);
        if (it != inv.end()) inv.erase(it);
    }
    return inv;
}

// Removes the first entry equal to remove_val, closes its place in the bar and saves. If the item
// is not held it logs an error and returns before the sound, the bar and the save.
void Global::iobj_remove_fun(int remove_val) {
    auto it = std::find(inv_arr.begin(), inv_arr.end(), remove_val);
    if (it == inv_arr.end()) {
        lk::log_error("inventry obj remove problem...." + std::to_string(remove_val));
        return;
    }
    Play_Sound("iobj_remove_snd");
    // The entry's index is also the index of its slot box. Both it and the box must be fetched
    // before the erase, which invalidates the iterator and moves the later entries down by one.
    const auto i = static_cast<std::size_t>(it - inv_arr.begin());
    lk::Node* boxes = Boxes.get();
    lk::Node* box = boxes ? boxes->child(i) : nullptr;
    // The bar places boxes by their index, so the entry leaves first.
    inv_arr.erase(it);
    InventoryBar* bar = box_add.get();
    if (!bar) {
        lk::log_warning("iobj_remove_fun: no inventory bar (box_add); box left as is");
    } else if (box) {
        bar->i_remove(*box);
    } else {
        // An item still flying into the bar has no box yet: its room closes.
        if (tween_val == 0) lk::log_warning("iobj_remove_fun: no slot box " + std::to_string(i));
        bar->arrange();
    }
    // Saved in each of the three cases above, since the entry has left inv_arr even when the bar
    // could not be updated.
    SaveGame();
}

void Global::iobj_remove_global() {
    // Every delayed call takes the oldest pending item: all wait the same 0.5 s.
    if (pending_removals.empty()) return;
    const int item = pending_removals.front();
    // Must leave the queue before the removal, which saves: with {7, 7} held and 7 still queued,
    // the saved list would lose both copies instead of one.
    pending_removals.pop_front();
    iobj_remove_fun(item);
}

// ---- effects and the input gate --------------------------------------------

void Global::shake_effect() {
    // The node shaken is the one that carries Global, so what hangs under it moves along. The
    // vibration is skipped where the world has no device service.
    lk::shake_position(node(), 0.5f, {0.1f, 0.1f, 0}, 10, 90, false, true);
    if (auto* device = world()->service<lk::Device>()) device->vibrate();
}

// The art set has one emitter for openings and one for collected objects, and it is moved rather
// than copied. A second effect of the same kind therefore takes the emitter away from the first
// spot.
void Global::play_effect(lk::Node& at, bool opening) {
    ::Custom_Script* art = Custom_Script.get();
    lk::ParticleEmitter* eff = art ? (opening ? art->open_eff.get() : art->obj_col_eff.get()) : nullptr;
    if (!eff) {
        lk::log_warning(opening ? "open_eff_fun: no open_eff in the art set"
                                : "obj_col_eff_fun: no obj_col_eff in the art set");
        return;
    }
    eff->play();
    eff->node().set_position(at.position());
}

void Global::open_eff_fun(lk::Node& at) { play_effect(at, true); }
void Global::obj_col_eff_fun(lk::Node& at) { play_effect(at, false); }

// Swaps the room for the end screen of the platform. With current_bg at 3 it hides "Bg3", so
// current_bg must still name the shown room when this runs. The input gate is opened at the end,
// as it may have been closed when the last goal was reached.
void Global::show_completion_screen() {
    lk::Node& root = node().root();
    for (const char* name : {"Box", "complete", "inventory"}) set_active_at(&root, name, false, "completion");
    // With Canvas unset the background is looked up from the root instead.
    lk::Node* canvas = Canvas.get() ? Canvas.get() : &root;
    set_active_at(canvas, "Bg" + std::to_string(current_bg), false, "completion");
    const bool phone = world()->platform() == lk::PlatformKind::phone;
    set_active_at(&root, phone ? "AndroidComplete" : "GameComplete", true, "completion");
    mouse_enabled = true;
}

// Walks the whole scene with its own stack and asks each component that implements FinalGoal,
// whatever its type. One finished goal is enough: the screen is shown, the search stops and true
// tells the caller that the game is over.
bool Global::complete_if_final_goal_done() {
    std::vector<lk::Node*> todo{&node().root()};
    while (!todo.empty()) {
        lk::Node* n = todo.back();
        todo.pop_back();
        for (const auto& c : n->components()) {
            const auto* goal = dynamic_cast<const FinalGoal*>(c.get());
            if (!goal || !goal->final_goal_done()) continue;
            lk::log_info("final goal " + n->name() + " already done: the completion screen");
            show_completion_screen();
            return true;
        }
        // The stack gives back the child pushed last first, so with several finished goals the one
        // named in the log need not be the first in the tree.
        for (const auto& child : n->children()) todo.push_back(child.get());
    }
    return false;
}

// The gate opens even when the scene has no "blur_mc" to hide.
void Global::mouse_enab_fun() {
    if (lk::Node* cover = node().find_child("blur_mc")) cover->set_active(false);
    mouse_enabled = true;
}
