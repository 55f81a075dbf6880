// Scene files: every field kind, and precise errors for broken files.
#include "platform/scene/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"
#include "platform/scene/component.h"

namespace {

// Loads scene texts into a headless runner and checks both the values that reach the fields and
// the error text for broken input. Everything holds one member per supported kind, and its
// describe() ties each JSON name to a member; SoundEntry does the same for objects nested in a
// list. The fixture writes small picture and sound files into a temporary folder, against which
// load_with() resolves file names. error_of() turns a thrown SceneError into its message, which
// the tables compare by prefix so that an expected text may stop early.
enum class Mode { Auto, ForceSoftware };

struct SoundEntry {
    std::string name;
    lk::SoundClip clip;
    float volume = 1;
    bool loop = false;
    // The order of these entries shows in messages: an unknown member is answered with "known:
    // name, clip, volume, loop".
    static void describe(lk::Fields<SoundEntry>& f) {
        f.field("name", &SoundEntry::name);
        f.field("clip", &SoundEntry::clip);
        f.field("volume", &SoundEntry::volume);
        f.field("loop", &SoundEntry::loop);
    }
};

// Has no fields of its own. It gives the `target` reference a component type to look for on the
// node it names.
struct Target : lk::Component {
    LK_COMPONENT(Target)
};

struct Everything : lk::Component {
    LK_COMPONENT(Everything)
public:
    std::string text;
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::vector<int> numbers;
    std::vector<std::string> words;
    lk::Vec2 hot_spot;
    lk::Vec3 scale{1, 1, 1};
    lk::Color tint;
    Mode mode = Mode::Auto;
    lk::NodeRef panel;
    std::vector<lk::NodeRef> arrows;
    lk::ComponentRef<Target> target;
    lk::Picture picture;
    std::vector<SoundEntry> sounds;
    // Shared by all instances, so a value loaded from a scene stays set after that scene is gone
    // and is seen by later tests in the same process.
    static inline bool class_wide = false;

    // The unknown-field message lists names in this order, and a test expects it to begin with
    // "text, count".
    static void describe(lk::Fields<Everything>& f) {
        f.field("text", &Everything::text);
        f.field("count", &Everything::count);
        f.field("speed", &Everything::speed);
        f.field("flag", &Everything::flag);
        f.field("numbers", &Everything::numbers);
        f.field("words", &Everything::words);
        f.field("hot_spot", &Everything::hot_spot);
        f.field("scale", &Everything::scale);
        f.field("tint", &Everything::tint);
        // These strings are the accepted spellings. They are also quoted in this order when a
        // scene gives another value.
        f.enum_field("mode", &Everything::mode, {{"Auto", Mode::Auto}, {"ForceSoftware", Mode::ForceSoftware}});
        f.field("panel", &Everything::panel);
        f.field("arrows", &Everything::arrows);
        f.field("target", &Everything::target);
        f.field("picture", &Everything::picture);
        f.field("sounds", &Everything::sounds);
        // For a static member this expression is a plain bool pointer, not a pointer to member, so
        // the call takes a different form of field() from the lines above.
        f.field("class_wide", &Everything::class_wide);
    }
};

// A 1x1 PNG.
const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                              0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both types must be registered before a scene is loaded, because the scene text refers to
        // them by name.
        lk::component_registry().add<Everything>();
        lk::component_registry().add<Target>();
        // The test name is part of the folder name, so differently named tests do not write into
        // or delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("lk_scene_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates the folder and its "art" child in one call. It has to come first, since opening
        // an ofstream does not create missing directories.
        std::filesystem::create_directories(dir / "art");
        // kPng is an array here, so sizeof gives its byte count. Binary mode keeps the 0x0A bytes
        // from being rewritten on platforms that translate line ends.
        std::ofstream(dir / "art/box.png", std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
        // Four bytes are enough, because the tests check that the clip is set and not what it
        // contains.
        std::ofstream(dir / "click.wav", std::ios::binary) << "RIFF";
        // This file exists but cannot be decoded, which must give a different message from a
        // missing file.
        std::ofstream(dir / "broken.png", std::ios::binary) << "not a picture";
    }
    // Symbolic links are removed as links and not followed, so the link loop made by one of the
    // tests is cleaned up too.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Loads a scene whose root holds one "Everything" with `fields` (JSON members).
    void load_with(const std::string& fields, const std::string& extra_children = "") {
        // `fields` is spliced in behind the type, with a comma only when it is not empty.
        // `extra_children` follows the "goal" object directly, so a non-empty value has to begin
        // with its own comma. The folder is passed along as the base for relative file names.
        runner.load_text(R"({"nodes": {"name": "Canvas", "children": [
            {"name": "Bg3", "components": [{"type": "Everything")" +
                             (fields.empty() ? "" : ", " + fields) + R"(}],
             "children": [{"name": "panel"}, {"name": "left_arw"}, {"name": "right_arw"}]},
            {"name": "goal", "components": [{"type": "Target"}]})" +
                             extra_children + R"(]}})",
                         dir.string());
    }
    // Gives the message of a failed load, or a fixed marker when the load succeeds, so an error
    // that fails to appear shows up as a text mismatch. Only SceneError is caught; another
    // exception type would escape and fail the test.
    std::string error_of(const std::string& fields, const std::string& extra = "") {
        try {
            load_with(fields, extra);
        } catch (const lk::SceneError& e) {
            return e.what();
        }
        return "(no error)";
    }

    std::filesystem::path dir;
    // As a member it is still alive during TearDown(), so the folder is deleted while the loaded
    // world exists.
    lk::HeadlessRunner runner;
};

TEST_F(SceneLoaderTest, ReadsEveryFieldKind) {
    // Mixes both path forms: "left_arw" is looked up from Bg3, the node holding the component,
    // while "/Bg3/right_arw" starts at the root.
    load_with(R"("text": "hello", "count": 3, "speed": 1.5, "flag": true, "numbers": [1, 2],
                 "words": ["a"], "hot_spot": [2, 3], "scale": [1, 2, 3], "tint": "#ff000080",
                 "mode": "ForceSoftware", "panel": "panel", "arrows": ["left_arw", "/Bg3/right_arw"],
                 "target": "/goal", "picture": "art/box.png", "class_wide": true,
                 "sounds": [{"name": "Bg_snd", "clip": "click.wav", "volume": 0.5, "loop": true}])");
    const Everything& e = *runner.find("Bg3")->get<Everything>();
    EXPECT_EQ(e.text, "hello");
    EXPECT_EQ(e.count, 3);
    EXPECT_FLOAT_EQ(e.speed, 1.5f);
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(e.hot_spot, (lk::Vec2{2, 3}));
    EXPECT_EQ(e.scale, (lk::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(e.tint.r, 1.0f);
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance around 0.5.
    EXPECT_NEAR(e.tint.a, 0.5f, 0.01f);
    EXPECT_EQ(e.mode, Mode::ForceSoftware);
    EXPECT_EQ(e.panel.get(), runner.find("Bg3/panel"));
    ASSERT_EQ(e.arrows.size(), 2u);
    EXPECT_EQ(e.arrows[1].get(), runner.find("Bg3/right_arw"));
    // The scene gives only a node path; the loader finds the Target component on that node.
    EXPECT_EQ(e.target.get(), runner.find("goal")->get<Target>());
    ASSERT_TRUE(e.picture);
    EXPECT_EQ(e.picture->width(), 1);
    ASSERT_EQ(e.sounds.size(), 1u);
    EXPECT_EQ(e.sounds[0].name, "Bg_snd");
    EXPECT_FLOAT_EQ(e.sounds[0].volume, 0.5f);
    EXPECT_TRUE(e.sounds[0].clip);
    EXPECT_TRUE(Everything::class_wide);
}

TEST_F(SceneLoaderTest, ErrorsNameThePathAndTheReason) {
    // A component's errors carry the node path followed by the component type, and then the field
    // name.
    const std::string at = "/nodes/Canvas/Bg3/components/Everything/";
    // `fields` holds JSON members for load_with(). A fault inside a list adds the zero-based
    // position to the path: in [1, "x"] the second element is wrong, so the path ends in
    // numbers/1.
    struct Case {
        std::string fields;
        std::string expected;
    } cases[] = {
        {R"("count": "3")", at + "count: expected int, found string"},
        {R"("count": 1.5)", at + "count: expected int, found 1.5"},
        {R"("flag": 1)", at + "flag: expected bool, found integer"},
        {R"("numbers": [1, "x"])", at + "numbers/1: expected int, found string"},
        {R"("hot_spot": [1])", at + "hot_spot: expected 2D vector [x, y], found 1 value"},
        {R"("hot_spot": 2)", at + "hot_spot: expected 2D vector [x, y], found integer"},
        {R"("scale": [1, 2, 3, 4])", at + "scale: expected 3D vector [x, y, z], found 4 values"},
        {R"("tint": [1, 0])", at + "tint: expected colour [r, g, b, a] or \"#rrggbb\", found 2 values"},
        {R"("tint": "red")", at + "tint: colour 'red' is not #rrggbb or #rrggbbaa"},
        {R"("mode": "Sometimes")", at + "mode: 'Sometimes' is not one of 'Auto' 'ForceSoftware'"},
        {R"("panel": "nothing/here")", at + "panel: no node at path 'nothing/here'"},
        {R"("arrows": ["left_arw", "up_arw"])", at + "arrows/1: no node at path 'up_arw'"},
        {R"("target": "panel")", at + "target: node 'panel' has no Target component"},
        {R"("picture": "art/none.png")", at + "picture: picture file 'art/none.png' not found"},
        {R"("picture": "broken.png")", at + "picture: picture file 'broken.png': cannot decode picture"},
        {R"("picture": "../outside.png")", at + "picture: picture path '../outside.png' leaves the scene folder"},
        {R"("sounds": [{"name": "a", "pitch": 2}])",
         at + "sounds/0/pitch: unknown field (known: name, clip, volume, loop)"},
        {R"("speeed": 2)", at + "speeed: unknown field of Everything (known: text, count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string err = error_of(c.fields);
        // Cuts the message to the expected length. A shorter message is returned whole by substr,
        // so it fails the comparison and does not throw.
        EXPECT_EQ(err.substr(0, c.expected.size()), c.expected);
    }
}

// A chain of `depth` nodes named "n", each the only child of the one before.
std::string nested_children(int depth) {
    // Each pass opens an object and a list, and the second loop closes them in pairs. Depth 1
    // gives {"nodes": {"name": "n", "children": [{"name": "leaf"}]}}. Depth 60 makes 1 + 60 * 2 +
    // 1 = 122 JSON levels, under the general limit of 128, so the separate limit of 48 node levels
    // is the one that reports.
    std::string text = R"({"nodes": )";
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    text += R"({"name": "leaf"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "}";
}

TEST_F(SceneLoaderTest, StructuralErrors) {
    // These cases hold whole file texts, not members of one component. Expected paths use node
    // names, as in /nodes/C/A, or list positions such as children[0], for example where the name
    // itself is refused. With siblings of equal name, b[2] counts all siblings and not just those
    // called b.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"{", "/: not valid JSON"},
        {"[]", "/: a scene file is a JSON object"},
        {R"({"nodes": {"name": "C"}, "extra": 1})", "/extra: unknown member"},
        {R"({"nodes": {"children": []}})", "/nodes: a node needs a \"name\""},
        {R"({"nodes": {"name": "C", "children": [{"name": "A", "colour": 1}]}})",
         "/nodes/C/A/colour: unknown node member"},
        {R"({"nodes": {"name": "C", "components": [{"type": "Nope"}]}})",
         "/nodes/C/components/Nope: unknown component type 'Nope'"},
        {R"({"nodes": {"name": "C", "components": [{"count": 1}]}})",
         "/nodes/C/components/0: a component needs a \"type\""},
        {R"({"nodes": {"name": "C", "position": [1, "y"]}})", "/nodes/C/position/1: expected number"},
        {R"({"nodes": {"name": "C", "position": [1, 2, 3, 4]}})",
         "/nodes/C/position: expected [x, y] or [x, y, z], found 4 values"},
        {R"({"nodes": {"name": "C", "scale": 100}})", "/nodes/C/scale: expected [x, y] or [x, y, z], found integer"},
        {R"({"nodes": {"name": "C", "rotation": [0, 90]}})",
         "/nodes/C/rotation: expected degrees [x, y, z], or one number for z, found 2 values"},
        {R"({"nodes": {"name": "C", "children": [{"name": "b"}, {"name": "b", "active": 2}]}})",
         "/nodes/C/b[1]/active: expected bool"},
        // The index counts every sibling; the first of a name has none, even in a reference read at the end.
        {R"({"nodes": {"name": "C", "children": [{"name": "b"}, {"name": "c"}, {"name": "b", "children": [{"name": "d", "tag": 1}]}]}})",
         "/nodes/C/b[2]/d/tag: expected text"},
        {R"({"nodes": {"name": "C", "children": [{"name": "b", "components": [{"type": "Button", "on_click": [{"target": "/nope", "component": "Title", "method": "play_fun"}]}]}, {"name": "b"}]}})",
         "/nodes/C/b/components/Button/on_click"},
        // Mistakes that used to pass unnoticed.
        {R"({"format": 2, "nodes": {"name": "C"}})", "/format: unsupported scene format 2 (this program reads 1)"},
        {R"({"format": "1", "nodes": {"name": "C"}})", "/format: unsupported scene format \"1\""},
        {R"({"nodes": {"name": "C", "children": [{"name": "a", "active": true, "active": false}]}})",
         "/nodes/children[0]/active: member \"active\" appears twice"},
        {R"({"nodes": {"name": "C", "children": [{"name": "a/b"}]}})",
         "/nodes/C/children[0]/name: node name 'a/b' cannot be reached by a path"},
        {R"({"nodes": {"name": "C", "children": [{"name": ".."}]}})", "/nodes/C/children[0]/name: node name '..'"},
        {R"({"nodes": {"name": "."}})", "/nodes/name: node name '.'"},
        {R"({"nodes": {"name": "C", "position": [1e300, 0]}})", "/nodes/C/position/0: number 1e+300 is out of range"},
        {R"({"nodes": {"name": "C", "rotation": -1e39}})", "/nodes/C/rotation: number -1e+39 is out of range"},
        {R"({"nodes": {"name": "C", "scale": [1, 1e400]}})", "/nodes/scale[1]: number 1e400 is out of range"},
        {R"({"nodes": {"name": "C", "comment": )" + std::string(100000, '[') + std::string(100000, ']') + "}}",
         "/nodes/comment[0][0][0][0][0][0][0][0][0][0]/...[0][0]: nested deeper than 128 levels"},
        {nested_children(60),
         "/nodes/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/"
         "n/n/n/children[0]: nodes nested deeper than 48 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset for each case, so a text that loads without complaint fails the comparison and
        // cannot pass on the previous case's message.
        std::string err = "(no error)";
        try {
            runner.load_text(c.text, dir.string());
        } catch (const lk::SceneError& e) {
            err = e.what();
        }
        EXPECT_EQ(err.substr(0, c.expected.size()), c.expected);
    }
}

// The start of a PNG file declaring `w` x `h` pixels (its header chunk only).
std::string png_header(std::uint32_t w, std::uint32_t h) {
    // The eight signature bytes contain a carriage return and line feeds, so the result has to be
    // written to a file in binary mode.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // Appends a number with its most significant byte first, as PNG stores it. 16000 is 0x3E80 and
    // becomes the bytes 00 00 3E 80.
    auto be32 = [&s](std::uint32_t v) {
        for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // The length of the header data: 4 bytes of width, 4 of height and the 5 bytes appended after
    // them.
    be32(13);
    s += "IHDR";
    be32(w);
    be32(h);
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after the first two.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // checksum (not read for the size)
    return s;
}

TEST_F(SceneLoaderTest, PicturesLargerThanTheLimitAreRefusedFromTheirHeader) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the scene refers to it.
    std::ofstream(dir / "huge.png", std::ios::binary) << png_header(16000, 16000);
    // Compares the full message and not just its start, so the wording, the sizes and the setting
    // name are all fixed here.
    EXPECT_EQ(error_of(R"("picture": "huge.png")"),
              "/nodes/Canvas/Bg3/components/Everything/picture: picture file 'huge.png': 16000 x 16000 pixels is "
              "beyond the limit of 8192 x 8192 (setting picture_max_side)");
    // Downloaded bytes are held to the same limit before any pixel is decoded.
    const std::string bytes = png_header(16000, 16000);
    lk::Image image;
    std::string why;
    // Failure is reported through the return value and `why`, not by an exception. The text lacks
    // the scene path and file name, which only a scene load can supply.
    EXPECT_FALSE(
        lk::decode_image_memory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, &why));
    EXPECT_EQ(why, "16000 x 16000 pixels is beyond the limit of 8192 x 8192 (setting picture_max_side)");
    // The setting moves the limit.
    std::string err;
    ASSERT_TRUE(runner.world().settings().load_text(R"({"picture_max_side": 16000})", &err)) << err;
    // A side equal to the limit is allowed. The file has a header and no pixel data, so the load
    // succeeding also shows that it does not need the pixels.
    EXPECT_EQ(error_of(R"("picture": "huge.png")"), "(no error)");
    // Going back to 8192 must bring the refusal back for the same file, so an earlier successful
    // load may not carry over.
    ASSERT_TRUE(runner.world().settings().load_text(R"({"picture_max_side": 8192})", &err)) << err;
    EXPECT_NE(error_of(R"("picture": "huge.png")"), "(no error)");
}

TEST_F(SceneLoaderTest, FilesThatCannotBeReachedAreErrorsNotCrashes) {
    // A symbolic link loop and a name longer than the file system allows.
    std::filesystem::create_symlink(dir / "loop_b.png", dir / "loop_a.png");
    std::filesystem::create_symlink(dir / "loop_a.png", dir / "loop_b.png");
    const std::string at = "/nodes/Canvas/Bg3/components/Everything/";
    // Only the beginning is compared, which leaves the text after "cannot be reached" open.
    EXPECT_EQ(error_of(R"("picture": "loop_a.png")")
                  .substr(0, (at + "picture: picture file 'loop_a.png' cannot be reached").size()),
              at + "picture: picture file 'loop_a.png' cannot be reached");
    // With ".png" the name has 304 characters, while common file systems allow 255 bytes.
    const std::string long_name(300, 'x');
    EXPECT_EQ(error_of(R"("picture": ")" + long_name + R"(.png")")
                  .substr(0, (at + "picture: picture file '" + long_name + ".png' cannot be reached").size()),
              at + "picture: picture file '" + long_name + ".png' cannot be reached");
    // Sound clips must report an unreachable file in the same way as pictures, with the list
    // position in the path.
    EXPECT_EQ(error_of(R"("sounds": [{"name": "a", "clip": "loop_b.png"}])")
                  .substr(0, (at + "sounds/0/clip: sound file 'loop_b.png' cannot be reached").size()),
              at + "sounds/0/clip: sound file 'loop_b.png' cannot be reached");
}

TEST_F(SceneLoaderTest, AFailedLoadLeavesTheWorldUntouched) {
    load_with(R"("count": 1)");
    EXPECT_NE(runner.find("Bg3"), nullptr);
    // The bad value sits in a scene that is otherwise the same as the loaded one, so a partial
    // replacement would show in the checks below.
    EXPECT_THROW(load_with(R"("count": "x")"), lk::SceneError);
    EXPECT_NE(runner.find("Bg3"), nullptr);
    // The count of 1 comes from the first load. It proves that the old component is still there,
    // not a new one with the default 0.
    EXPECT_EQ(runner.find("Bg3")->get<Everything>()->count, 1);
}

TEST_F(SceneLoaderTest, LoadsTheSampleSceneFolder) {
    // LATCHKEY_SOURCE_DIR is not defined here; the build has to supply it as a string.
    EXPECT_NO_THROW(runner.load_folder(std::string(LATCHKEY_SOURCE_DIR) + "/scenes/sample"));
    EXPECT_NE(runner.find("Bg1"), nullptr);
}

}  // namespace
