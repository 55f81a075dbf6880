#include "platform/services/screenshots.h"

#include <filesystem>
#include <system_error>

#include "platform/draw/image_write.h"
#include "platform/base/log.h"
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

bool plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

std::shared_ptr<RenderedScreenshots> RenderedScreenshots::create(World& world, CaptureRenderer renderer) {
    auto s = std::make_shared<RenderedScreenshots>(world, std::move(renderer));
    s->self_ = s;
    std::weak_ptr<RenderedScreenshots> weak = s;
    // After the systems installed before it, so the frame is drawn first.
    world.add_system(SystemPhase::end_of_frame, [weak](World&, float) {
        if (auto self = weak.lock()) self->end_of_frame();
    });
    return s;
}

RenderedScreenshots::RenderedScreenshots(World& world, CaptureRenderer renderer)
    : queue_(&service_queue(world)), renderer_(std::move(renderer)) {
    captures_.resize(resolutions_.size());
}

bool RenderedScreenshots::usable(const CaptureResolution& r) {
    return r.width >= 1 && r.height >= 1 && r.width <= kMaxSide && r.height <= kMaxSide;
}

void RenderedScreenshots::set_resolutions(std::vector<CaptureResolution> resolutions) {
    for (const auto& r : resolutions)
        if (!usable(r)) log_warning("screenshot resolution " + size_text(r.width, r.height) + " is not usable; skipped");
    resolutions_ = std::move(resolutions);
    captures_.assign(resolutions_.size(), nullptr);
    picture_.reset();
}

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
        if (image.width != r.width || image.height != r.height ||
            image.rgba.size() != static_cast<std::size_t>(r.width) * r.height * 4) {
            log_warning("screenshot: renderer gave " + size_text(image.width, image.height) + " for " +
                        size_text(r.width, r.height) + "; capture skipped");
            continue;
        }
        auto shared = std::make_shared<const Image>(std::move(image));
        captures_[i] = shared;
        if (static_cast<int>(i) == first) {
            auto asset = std::make_shared<PictureAsset>();
            asset->name = "screenshot";
            asset->image = shared;
            asset->revision = ++revision_;
            picture_ = std::move(asset);
        }
    }
}

void RenderedScreenshots::end_of_frame() {
    if (!capture_requested_ && pending_saves_.empty()) return;
    capture_requested_ = false;
    take_capture();
    std::weak_ptr<RenderedScreenshots> weak = self_;
    queue_->post([weak] {
        if (auto self = weak.lock()) self->handlers_.call();
    });

    auto saves = std::move(pending_saves_);
    pending_saves_.clear();
    const int first = first_active();
    for (auto& s : saves) {
        const std::string file = (std::filesystem::path(folder_) / (s.name + ".png")).string();
        bool ok = false;
        if (first < 0 || !captures_[static_cast<std::size_t>(first)]) {
            log_error("screenshot " + file + " not written: no active resolution was captured");
        } else {
            std::error_code ec;
            std::filesystem::create_directories(folder_, ec);
            ok = write_png_file(file, *captures_[static_cast<std::size_t>(first)]);
        }
        if (s.on_saved) queue_->post([cb = std::move(s.on_saved), file, ok] { cb(file, ok); });
    }
}

std::vector<std::string> RenderedScreenshots::write_captures(const std::string& base_name) {
    std::vector<std::string> written;
    if (!plain_file_name(base_name)) {
        log_error("screenshot name '" + base_name + "' is not a plain file name");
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
        if (on_saved) queue_->post([cb = std::move(on_saved), name] { cb(name, false); });
        return;
    }
    pending_saves_.push_back({name, std::move(on_saved)});
}

}  // namespace lk
