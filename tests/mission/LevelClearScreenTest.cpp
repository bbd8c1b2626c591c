// The mission-cleared screen: the count-ups on real time over a frozen game, their rounding, and
// the three ways out.
#include <cmath>
#include <vector>

#include "ScreensTestSupport.h"

namespace screens_test {
namespace {

/// What the three figures showed when a frame was drawn, and when (real seconds since SetRewards).
struct Shown {
    double at;
    std::string completion, headshots, total;
};

class LevelClearScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        LoadLevel();
        world->time.SetTimeScale(0.0f);  // as the end sequence leaves it
        engine::GameObject* go = Spawn("templates/LevelClearScreen");
        ASSERT_NE(go, nullptr);
        screen = go->GetComponent<mission::LevelClearScreen>();
        ASSERT_NE(screen, nullptr);
        // Marks that no write leaves in place.
        screen->completionCashTxt->text = "c";
        screen->headshotsCashTxt->text = "h";
        world->AddFrameHook(engine::FramePhase::Draw, [this] {
            if (const mission::LevelClearScreen* s = watched.Get())
                shown.push_back({world->time.RealTimeExact() - start, s->completionCashTxt->text,
                                 s->headshotsCashTxt->text, s->totalCashTxt->text});
        });
        watched = screen;
    }
    void SetRewards(int completion, int headshots, int count, int total) {
        start = world->time.RealTimeExact();
        screen->SetRewards(completion, headshots, count, total);
    }
    /// Real time of the first drawn frame in which `figure` showed `value`; -1 when none did.
    double FirstShown(std::string Shown::*figure, const std::string& value) const {
        for (const Shown& s : shown)
            if (s.*figure == value) return s.at;
        return -1.0;
    }
    /// Real time of the first drawn frame in which `figure` showed something else than `value`.
    double FirstChange(std::string Shown::*figure, const std::string& value) const {
        for (const Shown& s : shown)
            if (s.*figure != value) return s.at;
        return -1.0;
    }
    /// The values `figure` went through, each once, in order.
    std::vector<int> Values(std::string Shown::*figure) const {
        std::vector<int> out;
        for (const Shown& s : shown) {
            const std::string& v = s.*figure;
            if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-')) continue;
            if (out.empty() || out.back() != std::stoi(v)) out.push_back(std::stoi(v));
        }
        return out;
    }

    mission::LevelClearScreen* screen = nullptr;
    engine::Ref<mission::LevelClearScreen> watched;  // the screen the draw hook reads
    std::vector<Shown> shown;
    double start = 0.0;
};

bool Rising(const std::vector<int>& v) {
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] <= v[i - 1]) return false;
    return true;
}

TEST_F(LevelClearScreenTest, FiguresCountUpOneAfterTheOtherOnRealTimeWhileTheGameIsFrozen) {
    screen->SetTotalCashTxt("250");  // the balance before the mission, written by the end sequence
    const float gameTime = world->time.Now();
    SetRewards(100, 60, 3, 410);
    EXPECT_EQ(TextAt("/LevelClearScreen/Panel/HeadshotsTxt"), "HEADSHOTS (3)") << "written at once";
    world->RunSeconds(5.0);
    EXPECT_EQ(world->time.Now(), gameTime) << "no game time passed";
    const double frame = world->FixedStep();

    // Each count-up shows its start first, then rises to its end over one second.
    EXPECT_NEAR(FirstShown(&Shown::completion, "0"), 0.5, 1.5 * frame);
    EXPECT_NEAR(FirstShown(&Shown::completion, "100"), 1.5, 1.5 * frame);
    EXPECT_NEAR(FirstShown(&Shown::headshots, "0"), 2.0, 2.5 * frame);
    EXPECT_NEAR(FirstShown(&Shown::headshots, "60"), 3.0, 2.5 * frame);
    EXPECT_EQ(shown.front().total, "250");
    EXPECT_EQ(shown.front().headshots, "h");
    EXPECT_NEAR(FirstChange(&Shown::total, "250"), 3.5, 3.5 * frame) << "the total waits at the old balance";
    EXPECT_NEAR(FirstShown(&Shown::total, "410"), 4.5, 3.5 * frame);

    const std::vector<int> completion = Values(&Shown::completion), total = Values(&Shown::total);
    EXPECT_TRUE(Rising(completion));
    EXPECT_TRUE(Rising(total));
    EXPECT_GT(completion.size(), 30u) << "one value per frame at 60 frames a second";
    EXPECT_EQ(completion.front(), 0);
    EXPECT_EQ(total.front(), 250);
    EXPECT_EQ(total.back(), 410);
    EXPECT_EQ(screen->completionCashTxt->text, "100");
    EXPECT_EQ(screen->headshotsCashTxt->text, "60");
    EXPECT_EQ(screen->totalCashTxt->text, "410");
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(LevelClearScreenTest, AZeroHeadshotBonusIsNotWrittenAndTakesNoTime) {
    screen->SetTotalCashTxt("250");
    SetRewards(100, 0, 0, 350);
    world->RunSeconds(4.0);
    EXPECT_EQ(TextAt("/LevelClearScreen/Panel/HeadshotsTxt"), "HEADSHOTS (0)");
    EXPECT_EQ(screen->headshotsCashTxt->text, "h") << "keeps what it showed";
    const double done = FirstShown(&Shown::completion, "100");
    const double frame = world->FixedStep();
    EXPECT_NEAR(done, 1.5, 1.5 * frame);
    // Two pauses of half a second with nothing between them.
    EXPECT_NEAR(FirstChange(&Shown::total, "250") - done, 1.0, 3 * frame);
    EXPECT_EQ(screen->totalCashTxt->text, "350");
}

TEST_F(LevelClearScreenTest, HalfwayValuesRoundToTheEvenNeighbour) {
    // Frames of a quarter second: the count-up's elapsed time is exactly 0.5 s at its third frame.
    struct Case {
        int reward;
        std::vector<std::string> afterEachFrame;
    };
    for (const Case& c : {Case{25, {"6", "12", "19", "25"}}, Case{100, {"25", "50", "75", "100"}},
                          Case{3, {"1", "2", "2", "3"}}}) {
        SCOPED_TRACE(c.reward);
        screen->completionCashTxt->text = "c";
        shown.clear();
        screen->StopAllCoroutines();
        SetRewards(c.reward, 0, 0, 1000);
        world->Step(0.25);
        world->Step(0.25);  // the half-second wait ends: the start is drawn, the next value follows
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().completion, "0");
        std::vector<std::string> after{screen->completionCashTxt->text};
        for (int i = 0; i < 3; ++i) {
            world->Step(0.25);
            after.push_back(screen->completionCashTxt->text);
        }
        EXPECT_EQ(after, c.afterEachFrame);
    }
}

TEST_F(LevelClearScreenTest, ExtremeFiguresStayWithinTheirEnds) {
    screen->SetTotalCashTxt("0");
    SetRewards(2147483647, 0, 0, 2147483647);
    world->RunSeconds(2.0);
    for (int v : Values(&Shown::completion)) EXPECT_GE(v, 0);
    EXPECT_EQ(screen->completionCashTxt->text, "2147483647");
    EXPECT_EQ(screen->totalCashTxt->text, "0")
        << "the balance before was 0 and the count-up is still to come";
    world->RunSeconds(3.0);
    EXPECT_EQ(screen->totalCashTxt->text, "2147483647");
}

TEST_F(LevelClearScreenTest, ButtonsLeaveThroughTheLoaderEvenDuringTheCountUp) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case c :
         {Case{"HomeBtn", "MainMenu"}, Case{"RetryBtn", "L0"}, Case{"NextBtn", "LevelSelection"}}) {
        SCOPED_TRACE(c.button);
        LoadLevel();  // the screen of the last round went with its scene
        world->time.SetTimeScale(0.0f);
        engine::GameObject* go = Spawn("templates/LevelClearScreen");
        ASSERT_NE(go, nullptr);
        go->GetComponent<mission::LevelClearScreen>()->SetRewards(100, 60, 3, 410);
        world->RunSeconds(1.0);
        const int clicks = Clicks();
        Tap(std::string("/LevelClearScreen/Panel/") + c.button);
        EXPECT_EQ(SceneName(), c.scene) << "next goes to level selection, not into the next level";
        EXPECT_EQ(Clicks() - clicks, 1);
        EXPECT_EQ(RootsNamed("LevelClearScreen"), 0);
    }
    world->RunSeconds(5.0);  // the abandoned count-ups went with their screens
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

}  // namespace
}  // namespace screens_test
