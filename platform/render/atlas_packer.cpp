#include "platform/render/atlas_packer.h"

#include <algorithm>

namespace lk {

AtlasPacker::AtlasPacker(int first_page_size, int max_page_size, int padding, int reserved)
    : first_page_size_(std::min(first_page_size, max_page_size)),
      max_page_size_(max_page_size),
      padding_(padding),
      reserved_(reserved) {}

bool AtlasPacker::fits(int w, int h) const {
    return w > 0 && h > 0 && w + 2 * padding_ <= max_page_size_ / 4 && h + 2 * padding_ <= max_page_size_ / 4;
}

int AtlasPacker::page_size(int page) const {
    return page >= 0 && page < page_count() ? pages_[static_cast<std::size_t>(page)].size : 0;
}

void AtlasPacker::start_page(int page, int size) {
    Page& p = pages_[static_cast<std::size_t>(page)];
    p = Page{};
    p.size = size;
    p.live = true;
    if (reserved_ > 0) {
        // The reserved square opens the first shelf.
        p.shelves.push_back({0, reserved_ + 2 * padding_, reserved_ + 2 * padding_});
        p.used_height = reserved_ + 2 * padding_;
    }
}

std::optional<AtlasPacker::Place> AtlasPacker::place_on(int page, int w, int h) {
    Page& p = pages_[static_cast<std::size_t>(page)];
    const int pw = w + 2 * padding_, ph = h + 2 * padding_;
    if (pw > p.size) return std::nullopt;
    // The shelf that wastes the least height; a new shelf when none takes
    // it, or when the best one would waste more than half its height while
    // the page still has room below.
    Shelf* best = nullptr;
    for (Shelf& s : p.shelves) {
        if (s.height < ph || s.used_width + pw > p.size) continue;
        if (!best || s.height < best->height) best = &s;
    }
    const bool room_below = p.used_height + ph <= p.size;
    if (!best || (room_below && best->height > 2 * ph)) {
        if (!room_below) return std::nullopt;
        p.shelves.push_back({p.used_height, ph, 0});
        p.used_height += ph;
        best = &p.shelves.back();
    }
    const Place out{page, best->used_width + padding_, best->y + padding_};
    best->used_width += pw;
    return out;
}

std::optional<AtlasPacker::Place> AtlasPacker::place(int w, int h) {
    if (!fits(w, h)) return std::nullopt;
    if (current_ >= 0) {
        if (auto at = place_on(current_, w, h)) return at;
    }
    // The newest page is full: twice its size (or big enough for the
    // rectangle), on an emptied page if there is one, else a new one.
    int size = current_ >= 0 ? pages_[static_cast<std::size_t>(current_)].size * 2 : first_page_size_;
    while (size < std::max(w, h) + 2 * padding_) size *= 2;
    size = std::min(size, max_page_size_);
    int next = -1;
    for (int i = 0; i < page_count(); ++i) {
        if (!pages_[static_cast<std::size_t>(i)].live) {
            next = i;
            break;
        }
    }
    if (next < 0) {
        next = page_count();
        pages_.emplace_back();
    }
    start_page(next, size);
    current_ = next;
    return place_on(next, w, h);
}

void AtlasPacker::clear_page(int page) {
    if (page < 0 || page >= page_count()) return;
    pages_[static_cast<std::size_t>(page)] = Page{};
    if (current_ == page) current_ = -1;
}

int AtlasPacker::live_pages() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.live; }));
}

}  // namespace lk
