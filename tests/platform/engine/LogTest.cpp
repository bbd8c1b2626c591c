// Log: lines and errors captured in order, echo and sink.

#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

TEST(LogTest, CapturesLinesAndErrorsInOrder) {
    // A new Log echoes until told otherwise, as the second test relies on, so the echo goes off
    // here before the first line.
    engine::Log log;
    log.SetEcho(false);
    log.Line("not kept: capture is off by default");
    EXPECT_TRUE(log.Entries().empty());

    log.SetCapture(true);
    log.Line("scene loaded");
    log.Error("missing field \"speed\"");
    log.Line("frame 1");
    // This is an ASSERT because the lines below index the entries; with fewer than three they
    // would read past the end.
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_FALSE(log.Entries()[0].isError);
    EXPECT_EQ(log.Entries()[0].text, "scene loaded");
    EXPECT_TRUE(log.Entries()[1].isError);
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(log.Contains("speed"));
    // Passing true narrows the search to errors: "speed" sits in the error text, while "frame"
    // occurs only in a plain line.
    EXPECT_TRUE(log.Contains("speed", true));
    EXPECT_FALSE(log.Contains("frame", true)) << "a plain line is no error";
    EXPECT_FALSE(log.Contains("nowhere"));

    log.ClearEntries();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST(LogTest, EchoPrintsAndTheSinkSeesEverything) {
    engine::Log log;
    std::vector<engine::Log::Entry> seen;
    log.SetSink([&seen](const engine::Log::Entry& e) { seen.push_back(e); });

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Both streams are captured before the first call, so the checks below can tell which stream
    // each text went to.
    log.Line("hello");
    log.Error("broken");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "hello\n");
    EXPECT_NE(err.find("broken"), std::string::npos);
    EXPECT_EQ(err.find("hello"), std::string::npos);

    log.SetEcho(false);
    testing::internal::CaptureStdout();
    log.Line("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The sink got all three entries, including "quiet", which was sent after the echo was turned
    // off.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].text, "broken");
    EXPECT_TRUE(seen[1].isError);
    EXPECT_EQ(seen[2].text, "quiet");
}

}  // namespace
