// A scene without an optional node the game looks up: the step that needs it
// is skipped with a log line, and no input gate stays closed.
#include "tests/room/inventory_fixture.h"

namespace inventory_test {
namespace {

using MissingNodesTest = InventoryTest;

TEST_F(MissingNodesTest, CollectingWithoutBoxesStillOpensInputAgain) {
    std::string scene = inventory_scene(R"(
      {"name": "obj3", "position": [-200, 0, 0], "scale": [100, 100, 1], "components": [
        {"type": "BoxCollider2D"}, {"type": "Object_Collect"}]})");
    const std::string ref = R"("Boxes": "inventory/Boxes", )";
    ASSERT_NE(scene.find(ref), std::string::npos);
    scene.erase(scene.find(ref), ref.size());
    play(scene);
    tap("Bg1/obj3");
    EXPECT_FALSE(Global::mouse_enabled);
    runner->advance(1.1);
    EXPECT_TRUE(Global::mouse_enabled) << "the collection ended";
    EXPECT_EQ(Global::tween_val, 0);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0, 0, 3})) << "the item is held all the same";
    EXPECT_TRUE(lk::log().mentions("no Boxes node"));
}

}  // namespace
}  // namespace inventory_test
