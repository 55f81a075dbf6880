// MyScreenShot: keeps a picture of the room. The room view asks for a
// capture every frame (Bg_Enter); the latest capture is shown in
// `m_Texture`, scaled to the height of `m_ImageContainer`, and the scale is
// published in Global.ss_scale for the close-up backdrop.
#pragma once

#include "core/device_interfaces.h"
#include "platform/scene/component.h"

class Global;

namespace lk {
class Screenshots;
class Sprite;
}  // namespace lk

class MyScreenShot : public lk::Component, public ScreenCapture {
    LK_COMPONENT(MyScreenShot)
public:
    lk::ComponentRef<lk::Sprite> m_Texture;
    lk::NodeRef m_ImageContainer;

    static inline ::Global* Global = nullptr;
    static void reset_class_state() { Global = nullptr; }

    // One registration waits for the end of the next capture; requests made
    // meanwhile share it, so every registration is paired with one end.
    void Capture() override;
    void OnCaptureEndDelegate();
    // Writes the latest captures as PNG files into the facility's folder.
    void OnSaveCallback();
    void OnDiscardCallback() {}

    static void describe(lk::Fields<MyScreenShot>& f);

protected:
    void start() override;
    void on_destroy() override;

private:
    lk::Screenshots* facility_ = nullptr;
    int waiting_ = 0;  // id of the registered end-of-capture handler, 0 for none
    bool warned_ = false;
};
