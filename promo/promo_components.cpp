#include "promo/promo_components.h"

#include "platform/scene/scene_loader.h"
#include "promo/completion_screens.h"

void register_promo_components(lk::ComponentRegistry& registry) {
    registry.add<GameComplete>();
    registry.add<AndroidComplete>();
}
