// The puzzle gallery as tools/gallery/make_scene.py writes it: what its
// close-up views draw.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/scene/node.h"

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box world_box(const lk::Node& n, const lk::LocalRect& r) {
    const lk::Affine2 m = n.world_matrix();
    const lk::Vec2 a = m.apply({r.x0, r.y0}), b = m.apply({r.x1, r.y1});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Box picture_box(const lk::Node& n) { return world_box(n, n.get<lk::PictureRenderer>()->local_rect()); }

std::string text(const Box& b) {
    return "(" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + ") - (" + std::to_string(b.x1) + ", " +
           std::to_string(b.y1) + ")";
}

void each_label(lk::Node& n, const std::function<void(lk::Node&, lk::TextLabel&)>& f) {
    if (auto* t = n.get<lk::TextLabel>()) f(n, *t);
    for (const auto& c : n.children()) each_label(*c, f);
}

// Every text of every view (its instruction line above all) lies inside
// the close-up frame's gilded line and clear of the close and skip buttons.
TEST(Gallery, EveryViewsTextsStayInsideTheFrame) {
    lk::HeadlessOptions o;
    o.http = false;
    lk::HeadlessRunner runner(o);
    runner.load_folder(LATCHKEY_SOURCE_DIR "/scenes/gallery");
    lk::Node* container = runner.find("zoom_container");
    ASSERT_NE(container, nullptr);
    // The frame picture (closeup_bg.png, 1000 x 600 pixels) has its gilded
    // line 42 pixels inside its edges, 50 at the bottom.
    const Box picture = picture_box(*container->find_child("bg"));
    const float px = (picture.x1 - picture.x0) / 1000;
    const Box frame{picture.x0 + 42 * px, picture.y0 + 50 * px, picture.x1 - 42 * px, picture.y1 - 42 * px};
    const Box buttons[] = {picture_box(*container->find_child("zoom_close")),
                           picture_box(*container->find_child("skip"))};
    int views = 0, labels = 0;
    for (const auto& zoom : container->children()) {
        if (zoom->name().rfind("zoom", 0) != 0 || zoom->name() == "zoom_close") continue;
        ++views;
        each_label(*zoom, [&](lk::Node& n, lk::TextLabel& t) {
            SCOPED_TRACE(n.path() + ": \"" + t.text() + "\"");
            const std::optional<lk::LocalRect> r = t.drawn_rect();
            ASSERT_TRUE(r.has_value());
            ++labels;
            const Box drawn = world_box(n, *r);
            EXPECT_TRUE(drawn.inside(frame)) << text(drawn) << " leaves the frame " << text(frame);
            for (const Box& b : buttons) EXPECT_FALSE(drawn.overlaps(b)) << text(drawn) << " covers " << text(b);
        });
    }
    EXPECT_GE(views, 15);
    EXPECT_GE(labels, views);
}

}  // namespace
