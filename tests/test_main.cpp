/*
 * Fills the component registry and turns log echo off before GoogleTest runs the first test.
 */
#include <gtest/gtest.h>

#include "app/game_registry.h"
#include "platform/base/log.h"
#include "platform/scene/scene_loader.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    register_all_components(lk::component_registry());
    lk::log().set_echo(false);
    return RUN_ALL_TESTS();
}
