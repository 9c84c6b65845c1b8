// A simulate run keeps the facility calls only when its report asks for
// them; the summary's count of calls is the same either way, and so is
// everything else it prints.

#include <gtest/gtest.h>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

TEST(SimulateCalls, WithoutAReportTheSummaryCountsTheCallsTheReportWouldList) {
    TempDir dir;
    const std::string run =
        "simulate 0 --seconds 40 --input " + quoted(std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json");
    const auto report = dir / "report.json";
    const auto with =
        runThrong(run + " --data-dir " + quoted((dir / "a").string()) + " --report " + quoted(report.string()), dir);
    ASSERT_EQ(with.status, 0) << with.err;
    const auto without = runThrong(run + " --data-dir " + quoted((dir / "b").string()), dir);
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(without.out, with.out);
    const std::size_t calls = readJson(report)["calls"].size();
    EXPECT_GT(calls, 100u);  // a level won and the next one started
    EXPECT_NE(without.out.find(", " + std::to_string(calls) + " facility calls\n"), std::string::npos) << without.out;
}

}  // namespace
}  // namespace throng::test
