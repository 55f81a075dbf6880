#include "core/simple_rectangle.h"

#include <memory>

#include "platform/base/log.h"
#include "platform/draw/sprite.h"

void SimpleRectangle::describe(lk::Fields<SimpleRectangle>& f) {
    f.field("m_Texture", &SimpleRectangle::m_Texture, "picture given to the node's sprite whole, pivot at its centre");
}

void SimpleRectangle::on_enable() {
    lk::Sprite* sprite = node().get<lk::Sprite>();
    if (!sprite) {
        lk::log_warning("SimpleRectangle on '" + node().path() + "': the node has no Sprite");
        return;
    }
    if (!m_Texture) {
        lk::log_warning("SimpleRectangle on '" + node().path() + "': no m_Texture");
        return;
    }
    // The texture's own picture may carry another pivot or scale; this one
    // shares its pixels with the fixed ones.
    auto picture = std::make_shared<lk::PictureAsset>(*m_Texture);
    picture->pivot = {0.5f, 0.5f};
    picture->pixels_per_unit = 100.0f;
    sprite->set_picture(std::move(picture));
}
