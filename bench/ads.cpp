// 1,000 simulated play sessions against the ad SDK at the shipped 90 % fill rate: how many
// interstitials a player sees per session, and the shortest gap between two, with the store's
// policies (pacing, first-level grace, the SDK's own retries) against the bare network where one failed
// load ends interstitials until one closes.
//
// A session is 30 missions of 60-240 s with a result screen of 3-15 s; the game asks for an
// interstitial at the end of each mission and again before the next level loads (60 chances), as the
// game's manager does, and the viewer closes each after 5 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "services/AdsManager.h"

namespace {

struct SessionFigures {
    int shown = 0;
    double shortestGap = 1e30;  // real seconds from a close to the next open
};

SessionFigures PlaySession(bool storePolicies, std::uint64_t seed) {
    engine::World world;
    world.log.SetEcho(false);
    world.SetFixedStep(1.0 / 3.0);  // the SDK works in real seconds; a coarse step keeps 1,000 sessions quick
    world.random.Seed(seed);
    ads::NetworkSettings net = storePolicies ? ads::NetworkSettings::Store() : ads::NetworkSettings{};
    net.interstitialRetry = storePolicies;
    net.seed = seed;
    ads::AdSdk& sdk = ads::AdSdk::Install(world, net);
    sdk.SetConsent(false);
    services::AdsManager::Register(world.types);
    engine::GameObject* go = world.CreateGameObject("Ads");
    go->SetActive(false);  // the key is set before the manager wakes and initialises the SDK
    go->AddComponent<services::AdsManager>()->appKey = "bench";
    go->SetActive(true);

    SessionFigures f;
    double lastClose = -1.0;
    sdk.interstitialAdOpened.Add([&] {
        ++f.shown;
        if (lastClose >= 0.0) f.shortestGap = std::min(f.shortestGap, world.time.RealTimeExact() - lastClose);
    });
    sdk.interstitialAdClosed.Add([&] { lastClose = world.time.RealTimeExact(); });
    auto chance = [&] {
        if (services::AdsManager* m = services::AdsManager::Instance()) m->ShowInterstitialAd();
        while (sdk.IsAdShowing()) world.Step();
    };
    for (int mission = 0; mission < 30; ++mission) {
        world.RunSeconds(60.0 + 180.0 * double(world.random.Value()));
        chance();  // the end of the mission
        world.RunSeconds(3.0 + 12.0 * double(world.random.Value()));
        chance();  // before the next level loads
    }
    world.Step();
    return f;
}

void Sessions(benchmark::State& state, bool storePolicies) {
    std::vector<int> shown;
    double shortest = 1e30;
    for (auto _ : state) {
        shown.clear();
        for (std::uint64_t s = 1; s <= 1000; ++s) {
            const SessionFigures f = PlaySession(storePolicies, s);
            shown.push_back(f.shown);
            shortest = std::min(shortest, f.shortestGap);
        }
    }
    std::sort(shown.begin(), shown.end());
    state.counters["sessions"] = double(shown.size());
    state.counters["shown_median"] = shown[shown.size() / 2];
    state.counters["shown_p10"] = shown[shown.size() / 10];
    state.counters["chances"] = 60;
    state.counters["shortest_gap_s"] = shortest < 1e29 ? shortest : -1.0;  // -1: never two in a session
    std::printf(
        "%s: interstitials per session median %d (10th percentile %d) of 60 chances; shortest gap %.1f s\n",
        storePolicies ? "store policies" : "bare network", shown[shown.size() / 2], shown[shown.size() / 10],
        shortest);
}

BENCHMARK_CAPTURE(Sessions, BareNetworkNoRetry, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sessions, StorePoliciesAndRetries, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
