/*
 * Registers both ad components and installs one portal in static storage, so its address stays
 * valid until exit.
 */
#include "ads/ad_manager_components.h"

#include "ads/banner_script.h"
#include "ads/emp_script.h"
#include "ads/web_portal.h"
#include "platform/scene/scene_loader.h"

void register_ad_manager_components(lk::ComponentRegistry& registry) {
    registry.add<EMP_Script>();
    registry.add<Banner_Script>();
    static WebAdPortal portal;
    set_web_portal(&portal);
}
