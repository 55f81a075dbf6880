// PopupView: a panel for trying the native dialogs out. Each button opens
// one kind of dialog; the answer is shown in `txtLog` and written to the log.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/component.h"

namespace lk {
class TextLabel;
}

class PopupView : public lk::Component {
    LK_COMPONENT(PopupView)
public:
    lk::ComponentRef<lk::TextLabel> txtLog;

    void DebugLog(const std::string& text);
    void OnDialogInfo();
    void OnDialogConfirm();
    void OnDialogConfirm1();
    void OnDialogNeutral();
    void OnDialogNeutral1();
    void OnDatePicker();
    void OnTimePicker();

    static void describe(lk::Fields<PopupView>& f);

private:
    // The action of a button that logs `text`.
    std::function<void()> logs(const char* text);
    void rating(const std::string& neutral_label);
    void confirm(const std::string& no_label);
};
