// The screenshot facility: captures the screen at each of its active
// resolutions, keeps the latest captures, shows the first active one as a
// picture and writes captures to PNG files in its folder.
//
// Files: write_captures("Shot") writes "Shot_<width>x<height>.png" for every
// active resolution; save_screen("SomeLevel") captures and writes
// "SomeLevel.png" at the first active resolution.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/draw/draw_list.h"
#include "platform/services/services.h"

namespace lk {

class World;

struct CaptureResolution {
    int width = 0;
    int height = 0;
    bool active = true;
};

class Screenshots {
public:
    virtual ~Screenshots() = default;

    // Replaces the list and forgets earlier captures. Sizes outside
    // 1..16384 are logged and never captured.
    virtual void set_resolutions(std::vector<CaptureResolution> resolutions) = 0;
    virtual const std::vector<CaptureResolution>& resolutions() const = 0;

    // One list of end-of-capture handlers for the whole facility.
    virtual int add_capture_ended_handler(std::function<void()> handler) = 0;
    virtual void remove_capture_ended_handler(int id) = 0;

    // Captures at every active resolution once this frame is drawn, if what
    // is drawn differs from the latest capture; requests made within one
    // frame, or while a capture is in flight, share one capture. The handlers
    // are called on a later frame, after the next capture taken.
    virtual void capture() = 0;
    // Latest capture at resolutions()[index], or null.
    virtual std::shared_ptr<const Image> capture_image(std::size_t index) const = 0;
    // The latest capture at the first active resolution, or null.
    virtual Picture picture() const = 0;

    virtual void set_folder(std::string folder) = 0;
    virtual const std::string& folder() const = 0;
    // Writes the latest captures now; returns the files written (failures are logged).
    virtual std::vector<std::string> write_captures(const std::string& base_name) = 0;
    // Captures, then writes "<name>.png"; `on_saved` gets the file and
    // whether it was written, on a later frame.
    virtual void save_screen(const std::string& name,
                             std::function<void(const std::string& file, bool ok)> on_saved = nullptr) = 0;
};

// Pixels of the current screen at the given size, from the backend's renderer.
using CaptureRenderer = std::function<Image(int width, int height)>;

// The facility over a backend renderer; every backend uses this one.
class RenderedScreenshots : public Screenshots {
public:
    // Hooks the capture into the end of the world's frame.
    static std::shared_ptr<RenderedScreenshots> create(World& world, CaptureRenderer renderer);

    void set_renderer(CaptureRenderer renderer) {
        renderer_ = std::move(renderer);
        drawn_.valid = false;
    }

    void set_resolutions(std::vector<CaptureResolution> resolutions) override;
    const std::vector<CaptureResolution>& resolutions() const override { return resolutions_; }
    int add_capture_ended_handler(std::function<void()> handler) override { return handlers_.add(std::move(handler)); }
    void remove_capture_ended_handler(int id) override { handlers_.remove(id); }
    void capture() override { capture_requested_ = true; }
    std::shared_ptr<const Image> capture_image(std::size_t index) const override;
    Picture picture() const override { return picture_; }
    void set_folder(std::string folder) override { folder_ = std::move(folder); }
    const std::string& folder() const override { return folder_; }
    std::vector<std::string> write_captures(const std::string& base_name) override;
    void save_screen(const std::string& name, std::function<void(const std::string&, bool)> on_saved) override;

    std::size_t captures_taken() const { return captures_taken_; }
    // Requests that found the drawing unchanged since the latest capture.
    std::size_t captures_skipped() const { return captures_skipped_; }

    RenderedScreenshots(World& world, CaptureRenderer renderer);  // use create()

private:
    struct PendingSave {
        std::string name;
        std::function<void(const std::string&, bool)> on_saved;
    };
    // What the latest capture showed: the draw list as it stood, with the
    // revisions of its pictures.
    struct Drawn {
        bool valid = false;
        std::uint64_t rebuild = 0;
        DrawList list;
        std::vector<std::uint64_t> revisions;
    };
    void end_of_frame();
    bool drawing_changed();
    void remember_drawing();
    void take_capture();
    int first_active() const;
    static bool usable(const CaptureResolution& r);

    World* world_;
    ServiceQueue* queue_;
    CaptureRenderer renderer_;
    Drawn drawn_;
    bool in_flight_ = false;
    std::size_t captures_skipped_ = 0;
    std::vector<CaptureResolution> resolutions_{{1280, 720, true}};
    std::vector<std::shared_ptr<const Image>> captures_;
    Picture picture_;
    std::uint64_t revision_ = 0;
    std::size_t captures_taken_ = 0;
    HandlerList<> handlers_;
    bool capture_requested_ = false;
    std::vector<PendingSave> pending_saves_;
    std::string folder_;  // empty: no folder to write to (a run without a data folder)
    std::weak_ptr<RenderedScreenshots> self_;
};

}  // namespace lk
