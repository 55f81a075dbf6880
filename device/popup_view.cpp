/*
 * Opens the platform's dialogs and reports the answers through DebugLog, which writes them to the
 * log and to the txtLog label if one is set. Each handler gets the facility from dialogs_of, then
 * hands over its texts and callbacks. The callbacks are wrapped in while_alive because a dialog
 * may still be open when this component goes away.
 */
#include "device/popup_view.h"

#include "core/room_cover.h"
#include "platform/base/log.h"
#include "platform/draw/text.h"
#include "platform/scene/world.h"
#include "platform/services/dialogs.h"
#include "platform/services/services.h"

void PopupView::describe(lk::Fields<PopupView>& f) {
    f.field("txtLog", &PopupView::txtLog, "text label showing what the dialogs answered");
    f.method("OnDialogInfo", &PopupView::OnDialogInfo, "a one-button alert");
    f.method("OnDialogConfirm", &PopupView::OnDialogConfirm, "a two-button alert");
    f.method("OnDialogConfirm1", &PopupView::OnDialogConfirm1, "a two-button alert (second labels)");
    f.method("OnDialogNeutral", &PopupView::OnDialogNeutral, "a three-button rating alert");
    f.method("OnDialogNeutral1", &PopupView::OnDialogNeutral1, "a three-button rating alert (empty neutral label)");
    f.method("OnDatePicker", &PopupView::OnDatePicker, "a date picker");
    f.method("OnTimePicker", &PopupView::OnTimePicker, "a time picker");
}

void PopupView::DebugLog(const std::string& text) {
    if (lk::TextLabel* t = txtLog.get()) t->set_text(text);
    lk::log_info(text);
}

// Only the pointer is captured, so `text` must outlive the dialog; the callers here pass string
// literals.
std::function<void()> PopupView::logs(const char* text) {
    return lk::while_alive(*this, [this, text] { DebugLog(text); });
}

namespace {
// Fetching the facility also ends the gestures in progress in the room, so call this only when a
// dialog is about to open. Without a facility the room is left alone and the result is null.
lk::Dialogs* dialogs_of(lk::World& w) {
    auto* d = w.service<lk::Dialogs>();
    if (d) cover_room(w);
    else lk::log_warning("PopupView: no dialog facility");
    return d;
}
}  // namespace

void PopupView::OnDialogInfo() {
    if (lk::Dialogs* d = dialogs_of(*world()))
        d->one_button("Info popup", "Welcome To Native Popup", "Ok", logs("OK Button pressed"));
}

void PopupView::confirm(const std::string& no_label) {
    if (lk::Dialogs* d = dialogs_of(*world()))
        d->two_button("Confirm popup", "Do you wants about app?", "Yes", no_label, logs("Yes Button pressed"),
                      logs("No Button pressed"));
}

void PopupView::OnDialogConfirm() { confirm("No"); }
void PopupView::OnDialogConfirm1() { confirm("No1"); }

// Only the label varies; the neutral answer is logged as "Later Button pressed" under either one.
void PopupView::rating(const std::string& neutral_label) {
    if (lk::Dialogs* d = dialogs_of(*world()))
        d->three_button("Like this game?", "Please rate to support future updates!", "Rate app", neutral_label,
                        "No, thanks", logs("Rate Button pressed"), logs("Later Button pressed"),
                        logs("No Button pressed"));
}

void PopupView::OnDialogNeutral() { rating("later"); }
void PopupView::OnDialogNeutral1() { rating(""); }

void PopupView::OnDatePicker() {
    lk::Dialogs* d = dialogs_of(*world());
    if (!d) return;
    auto show =
        lk::while_alive<const lk::DateTime&>(*this, [this](const lk::DateTime& t) { DebugLog(lk::date_time_text(t)); });
    // The picker takes two callbacks and gets the same one for both, so whichever it calls, the
    // date it passes is logged.
    d->show_date_picker({1992, 5, 10, 0, 0, 0}, show, show);
}

void PopupView::OnTimePicker() {
    lk::Dialogs* d = dialogs_of(*world());
    if (!d) return;
    // The time arrives in a full DateTime as well, so it is logged through the same formatting as
    // a picked date.
    auto show =
        lk::while_alive<const lk::DateTime&>(*this, [this](const lk::DateTime& t) { DebugLog(lk::date_time_text(t)); });
    d->show_time_picker(show, show);
}
