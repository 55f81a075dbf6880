// Where small pictures go on shared atlas pages: square pages cut into
// shelves (rows), each picture placed on the newest page as it arrives, so
// pictures first drawn together share a page and their quads one draw call.
// Pure bookkeeping; the renderer owns the textures.
#pragma once

#include <optional>
#include <vector>

namespace lk {

class AtlasPacker {
public:
    // Rectangles are `padding` texels apart from each other and from the
    // page's edges, so linear filtering never reaches a neighbour. Every
    // page starts with a `reserved` x `reserved` square at (padding,
    // padding) kept for the owner (the renderer's white texels).
    AtlasPacker(int page_size, int padding, int reserved = 0)
        : page_size_(page_size), padding_(padding), reserved_(reserved) {}

    struct Place {
        int page;
        int x, y;  // top-left texel of the rectangle itself (its padding lies around it)
    };

    int page_size() const { return page_size_; }
    int padding() const { return padding_; }
    // Whether a w x h rectangle belongs on a page at all: small pictures
    // only, so a page holds many and one large picture never fills it.
    bool fits(int w, int h) const;
    // A place for a w x h rectangle: on the newest page, or on a new one
    // when that page is full. Empty when the rectangle does not fit().
    std::optional<Place> place(int w, int h);
    // A page whose pictures have all gone: it is filled again from empty
    // once the newest page is full (pages are never refilled while they
    // hold anything, which keeps pictures first drawn together together).
    void clear_page(int page);
    bool page_live(int page) const { return page >= 0 && page < page_count() && pages_[page].live; }
    int page_count() const { return static_cast<int>(pages_.size()); }
    // Pages made so far that still hold anything.
    int live_pages() const;

private:
    struct Shelf {
        int y, height, used_width;
    };
    struct Page {
        std::vector<Shelf> shelves;
        int used_height = 0;
        bool live = false;
    };
    std::optional<Place> place_on(int page, int w, int h);

    void start_page(int page);

    int page_size_;
    int padding_;
    int reserved_;
    std::vector<Page> pages_;
    int current_ = -1;  // the page being filled
};

}  // namespace lk
