// The JSON reader's rules: nesting depth, repeated members, finite numbers.
#include "platform/base/json.h"

#include <gtest/gtest.h>

#include "platform/base/settings.h"

namespace {

// Turns a parse into one comparable text, the error or "(accepted)", so that accepted and refused
// documents are checked the same way.
std::string refusal(const std::string& text, bool unique_keys) {
    lk::JsonRules rules;
    rules.unique_keys = unique_keys;
    lk::JsonParseError e;
    if (lk::JsonDocument::parse(text, rules, &e)) return "(accepted)";
    return e.text();
}

TEST(JsonRulesTest, RefusedDocumentsNameThePlace) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deep_in_comment = R"({"comment": )" + std::string(5000, '[') + std::string(5000, ']') + "}";
    struct Case {
        // Long paths are shortened in the middle: the first steps and the last two stay, so an
        // error 128 levels down still fits in a message.
        std::string text;
        bool unique_keys;
        std::string expected;
    } cases[] = {
        {deep, false, "[0][0][0][0][0][0][0][0][0][0][0][0]/...[0][0]: nested deeper than 128 levels"},
        {deep_in_comment, false, "/comment[0][0][0][0][0][0][0][0][0][0][0]/...[0][0]: nested deeper than 128 levels"},
        {R"({"a": {"b": 1, "b": 2}})", true, "/a/b: member \"b\" appears twice"},
        {R"({"a": [1, 1e400]})", false, "/a[1]: number 1e400 is out of range"},
        {R"({"a": -1e999})", false, "/a: number -1e999 is out of range"},
        {"{\"a\": ", false, "[json.exception.parse_error.101]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        // Compares as much as the expected text holds. The syntax error is thus pinned by the
        // library's error id and not by its full wording.
        EXPECT_EQ(refusal(c.text, c.unique_keys).substr(0, c.expected.size()), c.expected);
    }
    // Within the limits: accepted; repeated members only where they are allowed.
    EXPECT_EQ(refusal(std::string(128, '[') + std::string(128, ']'), true), "(accepted)");
    // 1e300 fits a double, whose largest value is about 1.8e308; 1e400 does not.
    EXPECT_EQ(refusal(R"({"a": {"b": 1, "b": 2}, "c": {"b": 3}, "big": 1e300})", false), "(accepted)");
    // Uniqueness is judged within one object: "b" may appear in both "a" and "c".
    EXPECT_EQ(refusal(R"({"a": {"b": 1}, "c": {"b": 3}})", true), "(accepted)");
}

// Settings ask for unique keys themselves, so a repeated key is refused rather than one value
// silently winning.
TEST(JsonRulesTest, SettingsRefuseARepeatedKey) {
    lk::Settings s;
    std::string why;
    EXPECT_FALSE(s.load_text(R"({"feed_url": "http://a", "feed_url": "http://b"})", &why));
    EXPECT_EQ(why, "/feed_url: member \"feed_url\" appears twice");
    EXPECT_TRUE(s.load_text(R"({"feed_url": "http://a", "big": 1e300})", &why)) << why;
}

}  // namespace

TEST(JsonRulesTest, ArraysPastTheirLimitKeepTheirFirstElementsAndCountTheRest) {
    lk::JsonRules rules;
    // The limit holds for each array separately, at any depth; object members are not limited.
    rules.max_array_elements = 2;
    lk::JsonParseError error;
    const auto doc = lk::JsonDocument::parse(
        R"({"a": [1, "two", 3, [4, 5, 6], {"x": [7]}], "b": [[1, 2, 3], {"k": [8, 9, 10]}, [0]], "c": {"d": 5}})",
        rules, &error);
    ASSERT_TRUE(doc) << error.text();
    EXPECT_EQ(doc->root().get("a").dump(), R"([1,"two"])");
    EXPECT_EQ(doc->root().get("b").dump(), R"([[1,2],{"k":[8,9]}])");
    EXPECT_EQ(doc->root().get("c").dump(), R"({"d":5})");
    // "a" drops 3, [4, 5, 6] and the object with "x", counted as three however much they hold. In
    // "b" the outer array drops [0], [1, 2, 3] drops 3, and "k" drops 10: six in all.
    EXPECT_EQ(doc->dropped_elements(), 3u + 1u + 1u + 1u);

    std::string zeros = "[0";
    for (int i = 1; i < 1000000; ++i) zeros += ",0";
    const auto big = lk::JsonDocument::parse(zeros + "]", rules, &error);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->root().size(), 2u);
    // One million elements less the two kept.
    EXPECT_EQ(big->dropped_elements(), 999998u);
    // A syntax error after the kept part is still an error.
    EXPECT_FALSE(lk::JsonDocument::parse("[1, 2, 3, }", rules, &error));
}
