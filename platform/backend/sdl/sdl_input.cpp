/*
 * Turns SDL mouse, touch, window and key events into calls on the engine's input queue.
 * set_sizes() supplies the scale that handle() uses for each position, so it has to follow every
 * resize. The last position and whether it is over the window are kept here for the code that
 * draws the cursor.
 */
#include "platform/backend/sdl/sdl_input.h"

#include <SDL2/SDL.h>

#include "platform/input/input.h"

namespace lk {

void SdlInputTranslator::set_sizes(Vec2 window_size, Vec2 drawable_size) {
    // A zero size is ignored and the last good one stays, which also keeps to_pixels() from
    // dividing by zero.
    if (window_size.x > 0 && window_size.y > 0) window_size_ = window_size;
    if (drawable_size.x > 0 && drawable_size.y > 0) drawable_size_ = drawable_size;
}

Vec2 SdlInputTranslator::to_pixels(float x, float y) const {
    // With a 1280 wide window on a 2560 wide framebuffer, x = 100 becomes 200.
    return {x * drawable_size_.x / window_size_.x, y * drawable_size_.y / window_size_.y};
}

bool SdlInputTranslator::handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            pointer_ = to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            inside_ = true;
            if (e.type == SDL_MOUSEBUTTONDOWN) input.push_pointer_down(pointer_);
            else input.push_pointer_up(pointer_);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            pointer_ = to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            inside_ = true;
            input.push_pointer_move(pointer_);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const Vec2 p{e.tfinger.x * drawable_size_.x, e.tfinger.y * drawable_size_.y};
            const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // A second finger is dropped here, and its later moves and lift fail the id check
                // below.
                if (finger_down_) return false;
                finger_down_ = true;
                finger_ = id;
                pointer_ = p;
                inside_ = true;
                input.push_pointer_down(p);
                return true;
            }
            if (!finger_down_ || id != finger_) return false;
            pointer_ = p;
            if (e.type == SDL_FINGERMOTION) {
                input.push_pointer_move(p);
            } else {
                finger_down_ = false;
                inside_ = false;
                // The release goes in before the leave, so the engine gets the lift at its
                // position while the pointer is still present.
                input.push_pointer_up(p);
                input.push_pointer_leave();
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                inside_ = false;
                input.push_pointer_leave();
                return true;
            }
            return false;
        case SDL_KEYDOWN:
            // A held key sends repeated downs; only the first counts as a press.
            if (e.key.repeat) return false;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                input.push_back_key();
                return true;
            }
            return false;
        default: return false;
    }
}

}  // namespace lk
