/*
 * Checks and runs the script steps for the back key, advertisements, dialogs and opened links.
 * is_device_step claims a step by its words, check_device_step tests its shape, and
 * run_device_step carries it out on the headless runner. Running indexes the words without testing
 * their number, so a step has to pass the check first. Failures come back as text and an empty
 * string means success.
 */
#include "app/script_device_steps.h"

#include <algorithm>

#include "app/replay/outside_call.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/services/dialog_panel.h"
#include "platform/services/host_page.h"

namespace {

// The answers of dialogs and advertisements arrive a frame or two later;
// a step returns once they have.
constexpr int kAnswerFrames = 3;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The newest open alert of whichever dialog facility the run has.
const lk::Alert* newest_alert(lk::World& w, bool* picker) {
    *picker = false;
    lk::Dialogs* d = w.service<lk::Dialogs>();
    // Casting a null service gives null both times, so a run without dialogs ends at the final
    // return. In the headless case only the newest open dialog is looked at: a picker on top hides
    // an alert under it and sets the flag, which the failure message uses.
    if (auto* h = dynamic_cast<lk::HeadlessDialogs*>(d)) {
        const lk::DialogRecord* r = h->newest_open();
        if (r && r->kind != lk::DialogKind::alert) *picker = true;
        return r && r->kind == lk::DialogKind::alert ? &r->alert : nullptr;
    }
    if (auto* p = dynamic_cast<lk::DialogPanel*>(d)) {
        *picker = p->open_count() > 0 && !p->newest_alert();
        return p->newest_alert();
    }
    return nullptr;
}

std::string dialog_step(lk::HeadlessRunner& r, const std::vector<std::string>& w) {
    bool picker = false;
    const lk::Alert* alert = newest_alert(r.world(), &picker);
    if (!alert) return std::string("expected an open dialog, found ") + (picker ? "a picker" : "none");
    if (w[1] == "expect") {
        if (alert->title != w[2]) return "expected the dialog " + quoted(w[2]) + ", found " + quoted(alert->title);
        return "";
    }
    const auto& b = alert->buttons;
    // The button's position is the answer that is sent: with "Yes" and "No", pressing "No" sends
    // 1. When two buttons share a label the first is pressed.
    const auto it = std::find(b.begin(), b.end(), w[2]);
    if (it == b.end()) {
        std::string labels;
        for (const auto& l : b) labels += (labels.empty() ? "" : ", ") + quoted(l);
        return "expected a button " + quoted(w[2]) + " in " + quoted(alert->title) + ", found " + labels;
    }
    if (!answer_dialog_from_outside(r.world(), static_cast<int>(it - b.begin()))) return "the dialog took no answer";
    r.frames(kAnswerFrames);
    return "";
}

std::string ad_step(lk::HeadlessRunner& r, const std::vector<std::string>& w) {
    lk::HeadlessAds* ads = r.device_services().ads.get();
    // A run without simulated advertisements counts as one that shows none, so the checks below
    // need just one null test.
    const auto shown = ads ? ads->showing_slot() : nullptr;
    if (w[1] == "expect") {
        if (!shown) return "expected the advertisement " + quoted(w[3]) + " shown, found none shown";
        if (shown->name() != w[3])
            return "expected the advertisement " + quoted(w[3]) + " shown, found " + quoted(shown->name());
        return "";
    }
    if (!shown) return "expected an advertisement shown to " + w[1] + ", found none";
    // The script check lets through finish or close here, so anything but finish means the player
    // closed it early.
    end_ad_from_outside(r, w[1] == "finish");
    r.frames(kAnswerFrames);
    return "";
}

}  // namespace

// Needs at least one word. Of the expect steps just "opened" belongs here; the script player
// handles the others.
bool is_device_step(const std::vector<std::string>& w) {
    return w[0] == "back" || w[0] == "ad" || w[0] == "dialog" || (w[0] == "expect" && w.size() > 1 && w[1] == "opened");
}

std::string check_device_step(const std::vector<std::string>& w) {
    // Counts the words after the action. A quoted empty label is still a word, so dialog press ""
    // has two and is well formed.
    const std::size_t n = w.size() - 1;
    if (w[0] == "back") return n == 0 ? "" : "back takes nothing";
    if (w[0] == "ad") {
        if (n == 3 && w[1] == "expect" && w[2] == "shown") return "";
        if (n == 1 && (w[1] == "finish" || w[1] == "close")) return "";
        return "ad takes expect shown \"SLOT\", finish or close";
    }
    if (w[0] == "dialog") {
        if (n == 2 && (w[1] == "expect" || w[1] == "press")) return "";
        return "dialog takes expect \"TITLE\" or press \"LABEL\"";
    }
    return n == 2 ? "" : "expect opened URL";
}

std::string run_device_step(lk::HeadlessRunner& r, const std::vector<std::string>& w) {
    if (w[0] == "back") {
        lk::ScriptedPointer(r).back_key();
        return "";
    }
    if (w[0] == "ad") return ad_step(r, w);
    if (w[0] == "dialog") return dialog_step(r, w);
    // A phone or desktop build opens links with the device, the browser
    // build in a new tab of the page.
    std::vector<std::string> urls = r.device_services().device->opened_urls();
    // The page keeps the scripts it was given, not links, so each is compared with the script that
    // would open the wanted URL. A match joins the list; other page scripts do not show up in the
    // failure message.
    if (const auto& page = r.device_services().host_page)
        for (const std::string& script : page->scripts())
            if (script == lk::new_tab_script(w[2])) urls.push_back(w[2]);
    // The whole URL has to match, not a part of it, and it may have been opened at any time in
    // this run.
    if (std::find(urls.begin(), urls.end(), w[2]) != urls.end()) return "";
    std::string opened;
    for (const auto& u : urls) opened += (opened.empty() ? "" : ", ") + u;
    return "expected the link " + w[2] + " opened, found " + (urls.empty() ? "none opened" : opened);
}
