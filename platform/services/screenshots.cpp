/*
 * Collects capture and save requests during a frame and serves them together at its end, once the
 * screen is drawn. end_of_frame drops a plain request if the drawing matches the remembered one;
 * otherwise take_capture renders the active resolutions and remember_drawing stores what was
 * shown. Capture handlers and save callbacks then go out through the world's ServiceQueue on a
 * later frame. `captures_` runs parallel to `resolutions_`, so both must change together.
 */
#include "platform/services/screenshots.h"

#include <filesystem>
#include <system_error>

#include "platform/base/log.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/image_write.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

constexpr int kMaxSide = 16384;

bool write_png_file(const std::string& file, const Image& image) {
    std::string error;
    if (write_png(file, image, &error)) return true;
    log_error("screenshot not written: " + error);
    return false;
}

// Refuses separators and the two dot names, so the name joined to the folder is a file directly
// inside it.
bool plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

bool same_item(const DrawItem& a, const DrawItem& b) {
    // Pictures are compared by identity here; changes to their pixels are caught by the revision
    // test in same_drawing.
    if (a.picture != b.picture || a.u0 != b.u0 || a.v0 != b.v0 || a.u1 != b.u1 || a.v1 != b.v1 ||
        !(a.color == b.color) || a.clip != b.clip)
        return false;
    for (int k = 0; k < 4; ++k)
        if (a.corners[k].x != b.corners[k].x || a.corners[k].y != b.corners[k].y) return false;
    return true;
}

// Whether two lists draw the same picture (the pointer's picture aside,
// which a capture leaves out).
bool same_drawing(const DrawList& now, const DrawList& then, const std::vector<std::uint64_t>& then_revisions) {
    // Equal counts are settled first, because the loops below index both lists with the same i.
    if (now.items.size() != then.items.size() || now.clips.size() != then.clips.size()) return false;
    if (!(now.clear_color == then.clear_color) || now.view.center.x != then.view.center.x ||
        now.view.center.y != then.view.center.y || now.view.half_height != then.view.half_height ||
        now.view.aspect != then.view.aspect)
        return false;
    for (std::size_t i = 0; i < now.clips.size(); ++i) {
        const ClipRect& a = now.clips[i];
        const ClipRect& b = then.clips[i];
        if (a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1) return false;
    }
    for (std::size_t i = 0; i < now.items.size(); ++i) {
        if (!same_item(now.items[i], then.items[i])) return false;
        // The same picture object can carry new pixels, which only its revision shows.
        if (now.items[i].picture && now.items[i].picture->revision != then_revisions[i]) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<RenderedScreenshots> RenderedScreenshots::create(World& world, CaptureRenderer renderer) {
    auto s = std::make_shared<RenderedScreenshots>(world, std::move(renderer));
    // Kept so that end_of_frame can give its queued callback a weak pointer.
    s->self_ = s;
    std::weak_ptr<RenderedScreenshots> weak = s;
    // After the systems installed before it, so the frame is drawn first.
    world.add_system(SystemPhase::end_of_frame, [weak](World&, float) {
        // The world holds only a weak pointer, so its system does not keep the facility alive and
        // does nothing once it is gone.
        if (auto self = weak.lock()) self->end_of_frame();
    });
    return s;
}

RenderedScreenshots::RenderedScreenshots(World& world, CaptureRenderer renderer)
    : world_(&world), queue_(&service_queue(world)), renderer_(std::move(renderer)) {
    captures_.resize(resolutions_.size());
}

bool RenderedScreenshots::usable(const CaptureResolution& r) {
    return r.width >= 1 && r.height >= 1 && r.width <= kMaxSide && r.height <= kMaxSide;
}

void RenderedScreenshots::set_resolutions(std::vector<CaptureResolution> resolutions) {
    for (const auto& r : resolutions)
        if (!usable(r))
            log_warning("screenshot resolution " + size_text(r.width, r.height) + " is not usable; skipped");
    // Unusable entries stay in the list, so indexes still match what the caller passed; later
    // steps skip them.
    resolutions_ = std::move(resolutions);
    captures_.assign(resolutions_.size(), nullptr);
    picture_.reset();
    // Forces the next request to capture even if the drawing is unchanged, since the old images
    // are gone.
    drawn_.valid = false;
}

// Picks the resolution that feeds both picture() and save_screen; -1 when no entry is active and
// usable.
int RenderedScreenshots::first_active() const {
    for (std::size_t i = 0; i < resolutions_.size(); ++i)
        if (resolutions_[i].active && usable(resolutions_[i])) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const Image> RenderedScreenshots::capture_image(std::size_t index) const {
    return index < captures_.size() ? captures_[index] : nullptr;
}

void RenderedScreenshots::take_capture() {
    ++captures_taken_;
    const int first = first_active();
    for (std::size_t i = 0; i < resolutions_.size(); ++i) {
        const CaptureResolution& r = resolutions_[i];
        if (!r.active || !usable(r)) continue;
        if (!renderer_) {
            log_warning("screenshot: no renderer");
            return;
        }
        Image image = renderer_(r.width, r.height);
        // The pixels must fill the size exactly at 4 bytes each: 1280x720 needs 3,686,400. On a
        // mismatch the slot is left as it was and the other resolutions are still tried.
        if (image.width != r.width || image.height != r.height ||
            image.rgba.size() != static_cast<std::size_t>(r.width) * r.height * 4) {
            log_warning("screenshot: renderer gave " + size_text(image.width, image.height) + " for " +
                        size_text(r.width, r.height) + "; capture skipped");
            continue;
        }
        // One immutable image is shared by the capture slot and the picture, so the pixels are not
        // copied.
        auto shared = std::make_shared<const Image>(std::move(image));
        captures_[i] = shared;
        if (static_cast<int>(i) == first) {
            // A fresh asset with a higher revision each time; whoever holds the previous picture
            // keeps the previous image.
            auto asset = std::make_shared<PictureAsset>();
            asset->name = "screenshot";
            asset->image = shared;
            asset->revision = ++revision_;
            picture_ = std::move(asset);
        }
    }
}

bool RenderedScreenshots::drawing_changed() {
    const DrawModel* dm = draw_model(*world_);
    if (!dm || !drawn_.valid) return true;
    // An equal rebuild count settles it without comparing the lists.
    if (dm->rebuild_count() == drawn_.rebuild) return false;
    // Rebuilt since: the list may still show the same (a change to a hidden node).
    const DrawList& now = dm->draw_list();
    if (!same_drawing(now, drawn_.list, drawn_.revisions)) return true;
    // Taking over the new count lets later calls use the short test above until the next rebuild.
    drawn_.rebuild = dm->rebuild_count();
    return false;
}

void RenderedScreenshots::remember_drawing() {
    const DrawModel* dm = draw_model(*world_);
    if (!dm) return;
    drawn_.valid = true;
    drawn_.rebuild = dm->rebuild_count();
    drawn_.list = dm->draw_list();
    drawn_.revisions.clear();
    // Items without a picture store 0, keeping the revisions aligned with the items by index.
    for (const DrawItem& i : drawn_.list.items) drawn_.revisions.push_back(i.picture ? i.picture->revision : 0);
}

void RenderedScreenshots::end_of_frame() {
    if (!capture_requested_ && pending_saves_.empty()) return;
    // One capture in flight at a time; a request meanwhile waits for its end.
    if (in_flight_ && pending_saves_.empty()) return;
    // Saves skip this comparison and always capture. A plain request for an unchanged drawing ends
    // here without calling the handlers.
    if (pending_saves_.empty() && !drawing_changed()) {
        capture_requested_ = false;
        ++captures_skipped_;
        return;
    }
    capture_requested_ = false;
    take_capture();
    remember_drawing();
    in_flight_ = true;
    std::weak_ptr<RenderedScreenshots> weak = self_;
    // The queue delivers on a later tick, so `in_flight_` spans at least until then and requests
    // made meanwhile share the next capture.
    queue_->post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->in_flight_ = false;
        self->handlers_.call();
    });

    // Moved out and cleared so each save is served once.
    auto saves = std::move(pending_saves_);
    pending_saves_.clear();
    const int first = first_active();
    for (auto& s : saves) {
        const std::string file = (std::filesystem::path(folder_) / (s.name + ".png")).string();
        bool ok = false;
        if (folder_.empty()) {
            log_error("screenshot " + s.name + ".png not written: no folder for screenshots (no data folder)");
        } else if (first < 0 || !captures_[static_cast<std::size_t>(first)]) {
            log_error("screenshot " + file + " not written: no active resolution was captured");
        } else {
            std::error_code ec;
            std::filesystem::create_directories(folder_, ec);
            ok = write_png_file(file, *captures_[static_cast<std::size_t>(first)]);
        }
        // Failures are reported too, with ok false, so a caller waiting for its save gets an
        // answer either way.
        if (s.on_saved) queue_->post([cb = std::move(s.on_saved), file, ok] { cb(file, ok); });
    }
}

// Writes the stored captures without taking a new one. Empty slots are passed over, and a failed
// file is logged and left out of the result.
std::vector<std::string> RenderedScreenshots::write_captures(const std::string& base_name) {
    std::vector<std::string> written;
    if (!plain_file_name(base_name)) {
        log_error("screenshot name '" + base_name + "' is not a plain file name");
        return written;
    }
    if (folder_.empty()) {
        log_error("screenshots '" + base_name + "' not written: no folder for screenshots (no data folder)");
        return written;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    for (std::size_t i = 0; i < resolutions_.size(); ++i) {
        if (!resolutions_[i].active || !captures_[i]) continue;
        const Image& image = *captures_[i];
        const std::string file =
            (std::filesystem::path(folder_) / (base_name + "_" + size_text(image.width, image.height) + ".png"))
                .string();
        if (write_png_file(file, image)) written.push_back(file);
    }
    return written;
}

void RenderedScreenshots::save_screen(const std::string& name, std::function<void(const std::string&, bool)> on_saved) {
    if (!plain_file_name(name)) {
        log_error("screenshot name '" + name + "' is not a plain file name");
        // Even a refused name is answered through the queue, so `on_saved` does not run inside
        // this call.
        if (on_saved) queue_->post([cb = std::move(on_saved), name] { cb(name, false); });
        return;
    }
    pending_saves_.push_back({name, std::move(on_saved)});
}

}  // namespace lk
