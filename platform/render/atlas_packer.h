// Where small pictures go on shared atlas pages: square pages cut into
// shelves (rows), each picture placed on the newest page as it arrives, so
// pictures first drawn together share a page and their quads one draw call.
// Pages start small and each new one is twice the size of the one before
// (up to the largest), since a page's texture costs its whole area at once
// while a scene's first screen shows only a few small pictures.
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
    AtlasPacker(int first_page_size, int max_page_size, int padding, int reserved = 0);

    struct Place {
        int page;
        int x, y;  // top-left texel of the rectangle itself (its padding lies around it)
    };

    int max_page_size() const { return max_page_size_; }
    int padding() const { return padding_; }
    // Whether a w x h rectangle belongs on a page at all: small pictures
    // only (a quarter of the largest page on either side), so one picture
    // never fills a page.
    bool fits(int w, int h) const;
    // A place for a w x h rectangle: on the newest page, or on a new one
    // when that page is full. Empty when the rectangle does not fit().
    std::optional<Place> place(int w, int h);
    // A page whose pictures have all gone: it is started again from empty
    // once the newest page is full (pages are never refilled while they
    // hold anything, which keeps pictures first drawn together together).
    void clear_page(int page);
    int page_count() const { return static_cast<int>(pages_.size()); }
    // Side of that page in texels (0 for a cleared one).
    int page_size(int page) const;
    // Pages made so far that still hold anything.
    int live_pages() const;

private:
    struct Shelf {
        int y, height, used_width;
    };
    struct Page {
        std::vector<Shelf> shelves;
        int size = 0;
        int used_height = 0;
        bool live = false;
    };
    std::optional<Place> place_on(int page, int w, int h);
    void start_page(int page, int size);

    int first_page_size_;
    int max_page_size_;
    int padding_;
    int reserved_;
    std::vector<Page> pages_;
    int current_ = -1;  // the page being filled
};

}  // namespace lk
