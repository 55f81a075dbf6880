#include "platform/render/atlas_packer.h"

#include <algorithm>

namespace lk {

bool AtlasPacker::fits(int w, int h) const {
    // A quarter of the page at most on either side.
    return w > 0 && h > 0 && w + 2 * padding_ <= page_size_ / 4 && h + 2 * padding_ <= page_size_ / 4;
}

void AtlasPacker::start_page(int page) {
    Page& p = pages_[static_cast<std::size_t>(page)];
    p = Page{};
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
    // The shelf that wastes the least height; a new shelf when none takes
    // it, or when the best one would waste more than half its height while
    // the page still has room below.
    Shelf* best = nullptr;
    for (Shelf& s : p.shelves) {
        if (s.height < ph || s.used_width + pw > page_size_) continue;
        if (!best || s.height < best->height) best = &s;
    }
    const bool room_below = p.used_height + ph <= page_size_;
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
    // The newest page is full: an emptied page, else a new one.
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
    start_page(next);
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
