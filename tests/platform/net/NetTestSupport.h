#pragma once
// The download tests' fixture: a fresh world and a loopback server per test, and frame stepping that
// waits for the network between frames, up to a frame cap.
#include <gtest/gtest.h>

#include <string>

#include "TestServer.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"

namespace nettest {

class NetTest : public ::testing::Test {
protected:
    /// Frames a download may take before the test gives up; with the 20 ms network wait per frame
    /// that is about 12 s, far above any limit used here.
    static constexpr int k_FrameCap = 600;

    NetTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
    }
    void SetUp() override { ASSERT_TRUE(server.IsRunning()) << server.Problem(); }

    /// Steps frames until `done` holds, blocking up to 20 ms for network activity after each frame.
    /// The number of frames stepped, or -1 when the cap was reached.
    template <class Pred>
    int StepUntil(Pred done) {
        for (int frame = 0; frame < k_FrameCap; ++frame) {
            if (done()) return frame;
            world.Step();
            net::HttpClient::Of(world).WaitForActivity(20);
        }
        return done() ? k_FrameCap : -1;
    }
    /// Downloads `url` and steps until it has finished.
    net::Response Fetch(const std::string& url, const net::Limits& limits = net::Limits{}) {
        net::Download download = net::HttpGet(world, url, limits);
        EXPECT_GE(StepUntil([&] { return download.IsDone(); }), 0) << url << " did not finish";
        return download.Result();
    }

    engine::World world;
    TestServer server;
};

}  // namespace nettest
