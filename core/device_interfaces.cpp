/*
 * Keeps one program-wide pointer to the portal, without owning it.
 */
#include "core/device_interfaces.h"

namespace {
WebPortal* the_web_portal = nullptr;
}

void set_web_portal(WebPortal* portal) { the_web_portal = portal; }

WebPortal* web_portal() { return the_web_portal; }
