// Lines repeated within a minute: written once, then once more with their count when the minute is over.

#include <gtest/gtest.h>

#include "delivery/folded_log.h"

namespace varnel::delivery {
namespace {

using Lines = std::vector<std::string>;

TEST(FoldedLogTest, RepeatsWithinAMinuteAreCountedAndToldWhenItEnds) {
  Lines written;
  long long now = 0;
  {
    FoldedLog log([&](const std::string& line) { written.push_back(line); }, [&] { return now; });
    for (; now < kFoldMs; now += 1000) log.write("a");
    EXPECT_EQ(written, Lines{"a"});
    // The minute of "a" is over: its count comes first, and the next "a" begins a minute of its own.
    log.write("b");
    log.write("a");
    EXPECT_EQ(written, (Lines{"a", repeated_line("a", 59), "b", "a"}));
    now += kFoldMs;
    log.write("c");
    EXPECT_EQ(written.back(), "c");
    log.write("c");
  }
  // What was still counting is told at the end; a line said once is not told again.
  EXPECT_EQ(written, (Lines{"a", repeated_line("a", 59), "b", "a", "c", repeated_line("c", 1)}));
}

}  // namespace
}  // namespace varnel::delivery
