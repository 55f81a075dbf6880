/*
 * Registers the six promotion and completion component classes with the given registry; a further
 * component of this group needs its own line here.
 */
#include "promo/promo_components.h"

#include "platform/scene/scene_loader.h"
#include "promo/android_game_popup.h"
#include "promo/completion_screens.h"
#include "promo/my_ads.h"
#include "promo/random_bta.h"
#include "promo/swipe.h"

void register_promo_components(lk::ComponentRegistry& registry) {
    registry.add<GameComplete>();
    registry.add<AndroidComplete>();
    registry.add<My_Ads>();
    registry.add<Random_Bta>();
    registry.add<Android_Game_Popup>();
    registry.add<swipe>();
}
