/*
 * Checks how the log keeps its record small: runs of similar lines are folded into a count, long
 * lines are cut, and the oldest entries give way to new ones. Each test fills a log of its own
 * with echo off and reads the result back through entries(). A fold count appears when a different
 * line or a flush ends the run, so the tests end the run before looking for it.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>
#include <string>

namespace {

lk::Log quiet_log() {
    lk::Log log;
    log.set_echo(false);
    return log;
}

TEST(Log, ARunOfLinesOfOneShapeIsFoldedIntoOneLineThatCountsThem) {
    lk::Log log = quiet_log();
    for (int i = 0; i < 7000000; ++i)
        log.write(lk::LogLevel::warning, "feed: element " + std::to_string(i) + " is not a row");
    log.write(lk::LogLevel::info, "next");
    // The first kFoldAfter lines, the count line, and "next". With 6,999,990 of 7,000,000 folded,
    // ten were kept.
    ASSERT_EQ(log.entries().size(), lk::Log::kFoldAfter + 2);
    EXPECT_EQ(log.entries()[lk::Log::kFoldAfter].text, "\u2026 and 6,999,990 more like it");
    // The count line takes the level of the run it closes, not that of the info line that ended
    // it.
    EXPECT_EQ(log.entries()[lk::Log::kFoldAfter].level, lk::LogLevel::warning);
    EXPECT_EQ(log.entries().back().text, "next");
}

TEST(Log, LinesOfOtherShapesOrLevelsAreNotFolded) {
    lk::Log log = quiet_log();
    // Neighbours differ in wording here and in level in the next loop, so no run gets past one
    // line: 60 + 30 entries.
    for (int i = 0; i < 30; ++i) {
        log.write(lk::LogLevel::info, "tap " + std::to_string(i));
        log.write(lk::LogLevel::info, "release " + std::to_string(i));
    }
    for (int i = 0; i < 30; ++i)
        log.write(i % 2 ? lk::LogLevel::info : lk::LogLevel::warning, "slot " + std::to_string(i));
    EXPECT_EQ(log.entries().size(), 90u);
    EXPECT_FALSE(log.mentions("more like it"));
}

TEST(Log, AFoldedRunEndsWithItsCountOnFlush) {
    lk::Log log = quiet_log();
    for (int i = 0; i < 12; ++i) log.write(lk::LogLevel::info, "same");
    // The two lines beyond the tenth are counted but not yet visible; flush() writes their count.
    EXPECT_EQ(log.entries().size(), lk::Log::kFoldAfter);
    log.flush();
    EXPECT_EQ(log.entries().back().text, "\u2026 and 2 more like it");
}

TEST(Log, ALongLineIsCutAtACharacterBoundaryAndSaysHowMuchWasLeft) {
    lk::Log log = quiet_log();
    log.write(lk::LogLevel::info, "my_jsontext.." + std::string(3000000, 'x'));
    const std::string& t = log.entries().back().text;
    EXPECT_LT(t.size(), lk::Log::kMaxLineBytes + 40);
    EXPECT_NE(t.find("bytes more)"), std::string::npos);
    EXPECT_EQ(t.rfind("my_jsontext..", 0), 0u);

    // The letters fill all but one byte of the limit, so the first two-byte character straddles
    // it. The three-byte ellipsis must follow directly after them.
    log.write(lk::LogLevel::info, std::string(lk::Log::kMaxLineBytes - 1, 'a') + "\u00e9\u00e9");
    const std::string& u = log.entries().back().text;
    // The cut falls inside the first two-byte character: it goes whole.
    EXPECT_EQ(u.substr(lk::Log::kMaxLineBytes - 1, 3), "\u2026");
}

TEST(Log, TheRecordKeepsTheLastLinesAndMarksStayValid) {
    lk::Log log = quiet_log();
    log.write(lk::LogLevel::info, "first");
    // A mark is the number of lines written so far, which is the position of the next line: 1
    // here.
    const std::size_t mark = log.written();
    for (std::size_t i = 0; i < lk::Log::kMaxKeptEntries + 5; ++i)
        log.write(i % 2 ? lk::LogLevel::info : lk::LogLevel::warning, "line " + std::to_string(i));
    EXPECT_EQ(log.entries().size(), lk::Log::kMaxKeptEntries);
    // "first" plus kMaxKeptEntries + 5 lines. The total goes on counting dropped lines, which is
    // what keeps old marks meaningful.
    EXPECT_EQ(log.written(), lk::Log::kMaxKeptEntries + 6);
    EXPECT_FALSE(log.contains("first"));
    EXPECT_EQ(log.index_of(mark), 0u);  // lines since a dropped mark start at the oldest kept
    EXPECT_EQ(log.entries()[log.index_of(log.written() - 1)].text, log.entries().back().text);
}

}  // namespace
