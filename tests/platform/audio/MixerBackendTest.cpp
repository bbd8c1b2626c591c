// The mixer back end on SDL's dummy audio driver, which mixes in real time and throws the sound away;
// what reaches the speakers is read back through the mixer's post-mix hook.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/audio/MixerBackend.h"
#include "platform/engine/Engine.h"

namespace {

using audio::AudioClip;
using audio::MixerBackend;
using audio::StopReason;
using audio::VoiceId;
using audio::VoiceParams;
using audio::VoiceStart;
using Clock = std::chrono::steady_clock;

// Reads the steady clock, so a change of the system time during a test cannot stretch or shorten a
// measured wait.
double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Polls `done` until it holds or `seconds` of wall time pass.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto start = Clock::now();
    // The condition is tested before the deadline, so one that already holds succeeds even with
    // `seconds` at 0. After a timeout it is not tested again.
    while (!done()) {
        if (Since(start) > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A sine of `amplitude` on every channel.
std::unique_ptr<AudioClip> Tone(double seconds, int rate = 22050, int channels = 1, float amplitude = 0.5f) {
    // Rounds instead of truncating, so a product that lands just under a whole number does not
    // lose a frame. The pitch is fixed at 220 Hz: a 0.1 s tone holds exactly 22 cycles and loops
    // without a jump at the seam.
    const std::size_t frames = std::size_t(std::lround(seconds * rate));
    std::vector<float> samples(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * std::size_t(channels) + std::size_t(c)] =
                amplitude * float(std::sin(2.0 * 3.14159265358979 * 220.0 * double(i) / rate));
    auto made = AudioClip::FromSamples(std::move(samples), channels, rate);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return void and cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(made.Ok()) << made.Error();
    return std::move(made).ValueOr(nullptr);
}

// Sums of squares of what the mixer sends to a stereo S16 device.
struct Capture {
    // Atomic because the hook adds on SDL's audio thread while the test thread resets and reads.
    // 64 bits are needed: a full-scale S16 sample squares to about 1.07e9, so three of them
    // already overflow a signed 32-bit sum.
    std::atomic<std::int64_t> left{0}, right{0}, frames{0};
    void Reset() {
        left = 0;
        right = 0;
        frames = 0;
    }
    // Root of the mean square, in S16 units. With no frame counted yet it returns 0 rather than
    // dividing by zero.
    double Rms(const std::atomic<std::int64_t>& sum) const {
        return frames > 0 ? std::sqrt(double(sum.load()) / double(frames.load())) : 0.0;
    }
    // Matches the callback signature Mix_SetPostMix expects; `self` is the Capture passed at
    // registration. A stereo S16 frame is 4 bytes, so a 1024-byte block gives 256 frames, with
    // left at even and right at odd sample positions. The block is summed in locals first, so the
    // shared atomics are touched three times per block rather than once per sample.
    static void SDLCALL Hook(void* self, Uint8* stream, int len) {
        auto* c = static_cast<Capture*>(self);
        const auto* s = reinterpret_cast<const Sint16*>(stream);
        std::int64_t l = 0, r = 0;
        const int n = len / 4;
        for (int i = 0; i < n; ++i) {
            l += std::int64_t(s[2 * i]) * s[2 * i];
            r += std::int64_t(s[2 * i + 1]) * s[2 * i + 1];
        }
        c->left += l;
        c->right += r;
        c->frames += n;
    }
};

// Listens to the mixed output while it lives.
struct Listening {
    // Mix_SetPostMix keeps only a raw pointer to the capture, so the Capture must be declared
    // before this object. Reverse destruction order then removes the hook before the memory it
    // writes to goes away.
    explicit Listening(Capture& capture) { Mix_SetPostMix(&Capture::Hook, &capture); }
    ~Listening() { Mix_SetPostMix(nullptr, nullptr); }
};

// Gives each test its own back end, opened on the dummy driver, and a way to start voices on it.
// gtest builds a new fixture object per test, so ids begin at 1 again and the mixer is destroyed
// after each one. Derived fixtures override SetUp and call OpenWith with their own options, so the
// device is opened once, not twice.
class MixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override { OpenWith({}); }

    void OpenWith(MixerBackend::Options options) {
        // Must come before Open(), since SDL reads this variable when its audio starts. The last
        // argument overwrites a value already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = std::make_unique<MixerBackend>(std::move(options));
        // GTEST_SKIP returns from this function only. gtest then leaves out the test body, but a
        // derived SetUp carries on after the call and has to ask IsSkipped() before using the
        // mixer.
        if (!mixer->Open())
            GTEST_SKIP() << "even the dummy audio driver does not open here: " << mixer->Error();
    }

    // Hands out rising ids, so a higher id is a later start. The id comes back even when the voice
    // got no channel; callers ask ChannelOf, which gives -1 then. Only the clip's address is
    // passed on, so tests keep the clip in a local that lives as long as its voices.
    VoiceId Start(const AudioClip& clip, bool oneShot, VoiceParams params = {}) {
        VoiceStart s;
        s.id = nextId++;
        s.clip = &clip;
        s.oneShot = oneShot;
        s.source = "/Test";
        s.params = params;
        mixer->StartVoice(s);
        return s.id;
    }

    static VoiceParams Looping(float volume = 1.0f) {
        VoiceParams p;
        p.loop = true;
        p.volume = volume;
        return p;
    }

    static VoiceParams Volume(float volume) {
        VoiceParams p;
        p.volume = volume;
        return p;
    }

    std::unique_ptr<MixerBackend> mixer;
    VoiceId nextId = 1;
};

TEST_F(MixerBackendTest, AOneShotEndsAfterItsLengthALoopPlaysUntilStopped) {
    auto shortClip = Tone(0.15);
    const auto started = Clock::now();
    const VoiceId shot = Start(*shortClip, true);
    // The channel number is kept, because ChannelOf answers -1 once the pass is over and SDL could
    // then no longer be asked about the same channel.
    const int ch = mixer->ChannelOf(shot);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(Mix_Playing(ch));
    EXPECT_EQ(Mix_GetChunk(ch), mixer->ChunkFor(*shortClip)) << "plays the cached conversion";
    ASSERT_TRUE(WaitFor([&] { return !Mix_Playing(ch); }, 3.0)) << "a one-shot must end by itself";
    // The bound sits below 0.15 s because the mixer uses up samples a buffer ahead of the clock,
    // so the channel can go idle slightly before the full length has passed.
    EXPECT_GE(Since(started), 0.1) << "ended well before the clip's 0.15 s";
    EXPECT_EQ(mixer->ChannelOf(shot), -1) << "its pass is over";
    EXPECT_TRUE(mixer->IsLive(shot)) << "only the audio system ends a voice";
    mixer->StopVoice(shot, StopReason::Finished);
    EXPECT_FALSE(mixer->IsLive(shot));

    auto loopClip = Tone(0.05);
    const VoiceId loop = Start(*loopClip, false, Looping());
    const int loopCh = mixer->ChannelOf(loop);
    ASSERT_GE(loopCh, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // six passes
    EXPECT_EQ(mixer->ChannelOf(loop), loopCh);
    EXPECT_TRUE(Mix_Playing(loopCh));
    mixer->StopVoice(loop, StopReason::Stopped);
    EXPECT_FALSE(Mix_Playing(loopCh)) << "a stop is immediate";
    EXPECT_FALSE(mixer->IsLive(loop));

    // A loop told it finished (its loop switched off, last pass over) is halted, never left looping.
    const VoiceId again = Start(*loopClip, false, Looping());
    const int againCh = mixer->ChannelOf(again);
    ASSERT_GE(againCh, 0);
    // The reason matters for one-shots, which may sound to their end after Finished. A looping
    // chunk has no end of its own, so here Finished has to halt the channel just as Stopped does.
    mixer->StopVoice(again, StopReason::Finished);
    EXPECT_FALSE(Mix_Playing(againCh));
    EXPECT_EQ(mixer->LiveCount(), 0u);
}

TEST_F(MixerBackendTest, VolumeDistanceAndPanReachTheChannelAndTheOutput) {
    ASSERT_EQ(mixer->Spec().channels, 2);
    ASSERT_EQ(mixer->Spec().format, AUDIO_S16SYS);
    Capture capture;
    const Listening listening(capture);
    auto clip = Tone(0.1, 44100, 1, 0.5f);
    // A sine's RMS is its amplitude over the square root of 2, so this is about 11585 in S16
    // units.
    const double full = 0.5 / std::sqrt(2.0) * 32767.0;  // RMS of the tone at full level

    // SDL's channel volume runs from 0 to 128: 0.5 * 0.5 * 128 = 32. Pan leaves that number alone
    // and shows only in the captured output. At pan -0.5 the quarter-circle angle is 22.5 degrees;
    // scaled by the square root of 2 so that the centre is 1, the right side gets 1.414 *
    // sin(22.5°) = 0.541, while the left would be 1.307 and is held at 1.
    const struct {
        float volume, distanceGain, pan;
        int mixVolume;
        double left, right;  // expected RMS, as a share of `full`
    } cases[] = {
        {1.0f, 1.0f, 0.0f, 128, 1.0, 1.0},     // centred is as loud as flat
        {0.5f, 0.5f, 0.0f, 32, 0.25, 0.25},    // volume times distance gain
        {1.0f, 1.0f, 1.0f, 128, 0.0, 1.0},     // hard right
        {1.0f, 1.0f, -0.5f, 128, 1.0, 0.541},  // half left: the far side along the quarter circle
        {0.0f, 1.0f, 0.0f, 0, 0.0, 0.0},       // muted, still playing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume) + ", distance " + std::to_string(c.distanceGain) +
                     ", pan " + std::to_string(c.pan));
        VoiceParams p = Looping(c.volume);
        p.distanceGain = c.distanceGain;
        p.pan = c.pan;
        const VoiceId id = Start(*clip, false, p);
        const int ch = mixer->ChannelOf(id);
        ASSERT_GE(ch, 0);
        // Passing -1 to Mix_Volume reads the volume without changing it.
        EXPECT_EQ(Mix_Volume(ch, -1), c.mixVolume);
        // The first 40 ms let blocks mixed before this voice started drain away, and the reset
        // then drops whatever was counted. The 150 ms that follow hold about 33 cycles of the
        // tone, so a partly counted cycle hardly moves the RMS.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        capture.Reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_NEAR(capture.Rms(capture.left) / full, c.left, 0.03);
        EXPECT_NEAR(capture.Rms(capture.right) / full, c.right, 0.03);
        // The hook hears the sum of all channels, so each case has to be silent before the next
        // one is measured.
        mixer->StopVoice(id, StopReason::Stopped);
    }

    // Changes follow a playing voice; the pan effect is replaced, not stacked.
    const VoiceId id = Start(*clip, false, Looping(1.0f));
    const int ch = mixer->ChannelOf(id);
    // Volume 0.75 gives 0.75 * 128 = 96 on the channel. Full left pan adds no boost, so the left
    // output is 0.75 of full level and the right is silent.
    VoiceParams p = Looping(0.75f);
    p.pan = -1.0f;
    mixer->UpdateVoice(id, p);
    EXPECT_EQ(Mix_Volume(ch, -1), 96);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    capture.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_NEAR(capture.Rms(capture.left) / full, 0.75, 0.03);
    EXPECT_NEAR(capture.Rms(capture.right) / full, 0.0, 0.03);
    mixer->StopVoice(id, StopReason::Stopped);
}

// Same tests' footing with only four mixing channels, few enough to run out with a handful of
// voices. It replaces the base SetUp instead of extending it, and Busy asks SDL itself how many
// channels are playing, as a check that does not depend on the back end's own bookkeeping.
class SmallMixerTest : public MixerBackendTest {
protected:
    void SetUp() override {
        MixerBackend::Options o;
        o.channels = 4;
        OpenWith(o);
    }
    int Busy() const { return Mix_Playing(-1); }
};

TEST_F(SmallMixerTest, WhenChannelsRunOutTheQuietestOneShotGivesWay) {
    // One second is long enough that no voice should end by itself while the channels are being
    // counted.
    auto clip = Tone(1.0);
    std::vector<VoiceId> rising;
    // Volumes 0.1 to 0.4 fill the four channels, then each louder voice pushes out the quietest:
    // 0.5 replaces 0.1, 0.6 replaces 0.2, and so on. The last four, 0.7 to 1.0, remain, which are
    // indices 6 to 9.
    for (int i = 1; i <= 10; ++i) rising.push_back(Start(*clip, true, Volume(0.1f * float(i))));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(mixer->ChannelOf(rising[std::size_t(i)]) >= 0, i >= 6)
            << "voice at volume " << 0.1 * (i + 1);
    for (VoiceId id : rising) mixer->StopVoice(id, StopReason::Stopped);

    std::vector<VoiceId> equal;
    // With equal volumes age decides: the fifth voice takes the place of index 0 and the sixth
    // that of index 1, leaving 2 to 5 audible.
    for (int i = 0; i < 6; ++i) equal.push_back(Start(*clip, true));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mixer->ChannelOf(equal[std::size_t(i)]) >= 0, i >= 2) << "voice " << i;
    EXPECT_EQ(mixer->LiveCount(), 6u) << "dropped voices stay live, silent";

    // A quiet one-shot still takes the quietest (here: the oldest) one-shot's place.
    const VoiceId quiet = Start(*clip, true, Volume(0.05f));
    EXPECT_GE(mixer->ChannelOf(quiet), 0);
    // The newcomer's own low volume does not hold it back. Among the four equal voices still
    // playing, index 2 is the oldest, so it is the one to lose its channel.
    EXPECT_EQ(mixer->ChannelOf(equal[2]), -1);
    EXPECT_EQ(Busy(), 4);
    for (VoiceId id : equal) mixer->StopVoice(id, StopReason::Stopped);
    mixer->StopVoice(quiet, StopReason::Stopped);
    EXPECT_EQ(Busy(), 0);
}

TEST_F(SmallMixerTest, LoopsAreTakenFromOnlyByLouderLoopsAndComeBackWhenAChannelFrees) {
    auto clip = Tone(0.2);
    std::vector<VoiceId> loops;
    for (int i = 0; i < 4; ++i) loops.push_back(Start(*clip, false, Looping(0.5f)));
    const VoiceId shot = Start(*clip, true);
    EXPECT_EQ(mixer->ChannelOf(shot), -1) << "a one-shot never takes a looping voice's channel";
    // A loop must be strictly louder than a playing loop to displace it. If a tie were enough,
    // equally loud loops would keep taking channels from each other.
    const VoiceId same = Start(*clip, false, Looping(0.5f));
    EXPECT_EQ(mixer->ChannelOf(same), -1) << "as loud as the rest: it waits";
    const VoiceId louder = Start(*clip, false, Looping(0.9f));
    EXPECT_GE(mixer->ChannelOf(louder), 0);
    EXPECT_EQ(mixer->ChannelOf(loops[0]), -1) << "the oldest of the quietest gave way";
    for (int i = 1; i < 4; ++i) EXPECT_GE(mixer->ChannelOf(loops[std::size_t(i)]), 0);

    // The louder of the two waiting loops gets the next free channel, from its beginning.
    VoiceParams up = Looping(0.8f);
    // Two loops are without a channel at this point, loops[0] and `same`. Raising loops[0] to 0.8
    // puts it ahead of the other's 0.5, so it is served first, and `same` has to wait for the
    // second channel that is freed.
    mixer->UpdateVoice(loops[0], up);
    mixer->StopVoice(loops[1], StopReason::Stopped);
    EXPECT_GE(mixer->ChannelOf(loops[0]), 0);
    EXPECT_EQ(mixer->ChannelOf(same), -1);
    mixer->StopVoice(louder, StopReason::Stopped);
    EXPECT_GE(mixer->ChannelOf(same), 0);
    EXPECT_EQ(mixer->ChannelOf(shot), -1) << "a dropped one-shot does not come back";
}

TEST_F(SmallMixerTest, ASteadyStreamOfOneShotsStaysWithinTheChannels) {
    auto a = Tone(0.3), b = Tone(0.02, 8000);
    std::vector<VoiceId> live;
    for (int i = 0; i < 400; ++i) {
        VoiceParams p = Volume(float(i % 7) / 7.0f);
        // Steps through the pans -1, -0.5, 0, 0.5 and 1. Together with the changing volumes and
        // the two clips of different rates, this mixes voices that displace others with ones that
        // need a pan effect.
        p.pan = float(i % 5) / 2.0f - 1.0f;
        live.push_back(Start(i % 3 ? *a : *b, true, p));
        // Picks a voice from the middle of the list, which may have lost its channel or played out
        // by now, so updates also reach live voices that are silent.
        if (i % 2) mixer->UpdateVoice(live[live.size() / 2], Volume(0.3f));
        if (live.size() > 40) {  // the audio system ends voices in any order
            // The same index is worked out again for the erase below, so StopVoice must come
            // first, while live.size() is unchanged. Every fourth pass uses Stopped and the others
            // Finished, so some channels may still be sounding after their voice has ended.
            mixer->StopVoice(live[std::size_t(i) % live.size()],
                             i % 4 ? StopReason::Finished : StopReason::Stopped);
            live.erase(live.begin() + std::ptrdiff_t(std::size_t(i) % live.size()));
        }
        // No channel is ever counted for two voices.
        std::vector<int> owners(4, 0);
        for (VoiceId id : live)
            if (const int ch = mixer->ChannelOf(id); ch >= 0) {
                // The count is indexed by channel number, which relies on channels being numbered
                // from 0 to 3.
                ASSERT_EQ(++owners[std::size_t(ch)], 1) << "channel " << ch;
            }
    }
    EXPECT_EQ(mixer->LiveCount(), live.size());
    // 400 starts share two conversions, one per clip.
    EXPECT_EQ(mixer->CachedClips(), 2u);
    for (VoiceId id : live) mixer->StopVoice(id, StopReason::Shutdown);
    EXPECT_EQ(mixer->LiveCount(), 0u);
    mixer->StopVoice(12345, StopReason::Stopped);  // unknown ids are ignored
    mixer->UpdateVoice(12345, VoiceParams{});
}

TEST_F(MixerBackendTest, ClipsAreConvertedToTheDeviceFormatOnceEach) {
    const auto& spec = mixer->Spec();
    const struct {
        int rate, channels;
        double seconds;
        bool levelKept;  // a down-mix of more than two channels may change the level
    } cases[] = {
        {22050, 1, 0.5, true}, {48000, 2, 0.25, true}, {8000, 1, 0.3, true},
        {44100, 1, 0.2, true}, {11025, 6, 0.2, false}, {96000, 3, 0.1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        auto clip = Tone(c.seconds, c.rate, c.channels, 0.5f);
        const Mix_Chunk* chunk = mixer->ChunkFor(*clip);
        ASSERT_TRUE(chunk) << mixer->Error();
        EXPECT_EQ(mixer->ChunkFor(*clip), chunk) << "converted once";
        ASSERT_EQ(chunk->alen % Uint32(spec.bytesPerFrame), 0u);
        const double frames = double(chunk->alen) / spec.bytesPerFrame;
        // Allows 1% plus 32 frames; the fixed part keeps the bound from getting too tight for
        // short clips. At a device rate of 48000 Hz, a 0.5 s clip would have to give 24000 frames,
        // give or take 272.
        EXPECT_NEAR(frames, c.seconds * spec.frequency, 0.01 * c.seconds * spec.frequency + 32);
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        int peak = 0;
        for (std::size_t i = 0; i < chunk->alen / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
        if (c.levelKept) {
            // The tone peaks at half scale, about 16384, and may be off by about 1638. The other
            // branch only asks that a down-mix is clearly not silent.
            EXPECT_NEAR(peak, 0.5 * 32767, 0.05 * 32767);
        } else {
            EXPECT_GT(peak, 0.1 * 32767);
        }
    }

    // A clip whose sound is replaced is converted again; one that is destroyed leaves the cache.
    auto clip = Tone(0.1);
    // Keeps the length, not the chunk pointer, since the old chunk need not survive a new
    // conversion. The clip goes from 2205 frames to 22050 at the same rate, hence ten times the
    // bytes, although the AudioClip object and its address stay the same.
    const Uint32 before = mixer->ChunkFor(*clip)->alen;
    const engine::Result<void> set = clip->SetSamples(std::vector<float>(22050, 0.25f), 1, 22050);
    ASSERT_TRUE(set.Ok()) << set.Error();
    EXPECT_NEAR(double(mixer->ChunkFor(*clip)->alen), 10.0 * before, 0.02 * 10.0 * before);
    const std::size_t cached = mixer->CachedClips();
    clip.reset();
    auto other = Tone(0.1);
    mixer->ChunkFor(*other);
    EXPECT_EQ(mixer->CachedClips(), cached) << "the destroyed clip went, the new one came";

    // A clip that cannot become a chunk plays nothing and says why, once.
    std::vector<std::string> lines;
    mixer->SetErrorSink([&](const std::string& line) { lines.push_back(line); });
    // 4194304 frames at 1000 Hz take only 16 MiB as floats but last almost 70 minutes. As 44100 Hz
    // stereo S16 they would need about 740 MB, so the conversion is refused although the clip
    // itself is valid.
    auto made = AudioClip::FromSamples(std::vector<float>(std::size_t(1) << 22, 0.0f), 1, 1000);
    ASSERT_TRUE(made.Ok()) << made.Error();
    const std::unique_ptr<AudioClip> huge = std::move(made).Value();
    const VoiceId id = Start(*huge, true);
    EXPECT_EQ(mixer->ChannelOf(id), -1);
    EXPECT_TRUE(mixer->IsLive(id));
    // A second start of the same clip fails again but must not report again, so a sound triggered
    // often cannot flood the log.
    Start(*huge, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("too long"), std::string::npos) << lines[0];
    EXPECT_EQ(mixer->Error(), lines[0]);
}

TEST_F(MixerBackendTest, PitchResamplesTheVoiceAtItsStart) {
    // A rising ramp, so a backwards copy can be told apart.
    std::vector<float> ramp(11025);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
    auto made = AudioClip::FromSamples(ramp, 1, 22050);
    ASSERT_TRUE(made.Ok()) << made.Error();
    const std::unique_ptr<AudioClip> clip = std::move(made).Value();
    const double base = mixer->ChunkFor(*clip)->alen;

    const struct {
        float pitch;
        // Length relative to the unpitched chunk, which is 1 / |pitch|: 1.25 gives 0.8. The sign
        // only reverses the direction, so -1 keeps the length.
        double lengthRatio;
    } cases[] = {{2.0f, 0.5}, {0.5f, 2.0}, {1.25f, 0.8}, {-1.0f, 1.0}, {3.0f, 1.0 / 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch));
        VoiceParams p;
        p.pitch = c.pitch;
        const VoiceId id = Start(*clip, true, p);
        const int ch = mixer->ChannelOf(id);
        ASSERT_GE(ch, 0);
        const Mix_Chunk* chunk = Mix_GetChunk(ch);
        ASSERT_TRUE(chunk);
        // The pitched samples belong to this voice alone. Changing the cached chunk instead would
        // alter every other voice that plays the clip.
        EXPECT_NE(chunk, mixer->ChunkFor(*clip)) << "its own copy";
        EXPECT_NEAR(chunk->alen / base, c.lengthRatio, 0.01);
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        const std::size_t samples = chunk->alen / 2;
        // Compares points a tenth in from either end, about 0.1 and 0.9 on the ramp, clear of
        // resampling effects at the edges. Both output channels carry the same mono ramp, so it
        // does not matter which one an index falls on.
        const int early = s[samples / 10], late = s[samples - samples / 10];
        if (c.pitch < 0) {
            EXPECT_GT(early, late) << "backwards";
        } else {
            EXPECT_LT(early, late);
        }
        mixer->StopVoice(id, StopReason::Stopped);
    }

    // At pitch 0 the voice stands at its first sample: silent until the pitch rises.
    VoiceParams still;
    // Dividing the length by this pitch has no finite result, so there is no chunk to play and the
    // voice waits without a channel. It is started with oneShot false, which lets it get one
    // later.
    still.pitch = 0.0f;
    const VoiceId id = Start(*clip, false, still);
    EXPECT_TRUE(mixer->IsLive(id));
    EXPECT_EQ(mixer->ChannelOf(id), -1);
    still.pitch = 1.0f;
    mixer->UpdateVoice(id, still);
    EXPECT_GE(mixer->ChannelOf(id), 0);
    // At pitch 1 no copy is needed, so the voice plays the shared cached chunk.
    EXPECT_EQ(Mix_GetChunk(mixer->ChannelOf(id)), mixer->ChunkFor(*clip));
}

TEST_F(MixerBackendTest, CloseAndReopenBringBackTheLoopsAndOneDeviceHasOneOwner) {
    auto clip = Tone(0.2);
    const VoiceId loop = Start(*clip, false, Looping(0.5f));
    const VoiceId shot = Start(*clip, true);
    ASSERT_GE(mixer->ChannelOf(loop), 0);

    mixer->Close();
    EXPECT_FALSE(mixer->IsOpen());
    EXPECT_EQ(mixer->Spec().frequency, 0);
    EXPECT_EQ(mixer->ChannelOf(loop), -1);
    EXPECT_EQ(mixer->ChunkFor(*clip), nullptr);
    const VoiceId whileClosed = Start(*clip, true);  // accepted, silent
    EXPECT_TRUE(mixer->IsLive(whileClosed));
    // There is no channel to apply this to, so the back end has to remember it for the reopening:
    // 0.25 * 128 is the 32 expected below.
    mixer->UpdateVoice(loop, Looping(0.25f));
    mixer->Close();  // twice is fine

    {
        // Can open only because `mixer` was closed first. While it holds the device, `mixer` fails
        // to open with a reason, and the successful Open() after this block clears that error
        // again.
        MixerBackend other;
        ASSERT_TRUE(other.Open()) << other.Error();
        EXPECT_FALSE(mixer->Open()) << "the device is taken";
        EXPECT_NE(mixer->Error().find("another mixer"), std::string::npos) << mixer->Error();
    }  // its destructor closes it

    ASSERT_TRUE(mixer->Open()) << mixer->Error();
    EXPECT_TRUE(mixer->Error().empty());
    const int ch = mixer->ChannelOf(loop);
    ASSERT_GE(ch, 0) << "the loop comes back";
    EXPECT_EQ(Mix_Volume(ch, -1), 32) << "at the volume it was given while closed";
    EXPECT_EQ(mixer->ChannelOf(shot), -1) << "one-shots do not restart";
    EXPECT_EQ(mixer->ChannelOf(whileClosed), -1);
    EXPECT_TRUE(mixer->Open()) << "opening an open back end is a no-op";

    // Paused channels hold, new voices included, and carry on after Resume.
    mixer->Pause();
    const VoiceId pausedStart = Start(*clip, true);
    const int pausedCh = mixer->ChannelOf(pausedStart);
    ASSERT_GE(pausedCh, 0);
    EXPECT_TRUE(Mix_Paused(ch));
    EXPECT_TRUE(Mix_Paused(pausedCh));
    // Longer than the 0.2 s clip, so an unpaused one-shot would be over by now. Mix_Playing also
    // counts paused channels, which is why it can tell held from finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Mix_Playing(pausedCh)) << "a paused 0.2 s one-shot has not run out";
    mixer->Resume();
    EXPECT_FALSE(Mix_Paused(pausedCh));
    EXPECT_TRUE(WaitFor([&] { return !Mix_Playing(pausedCh); }, 3.0));
}

TEST(MixerBackendOptionsTest, OutOfRangeOptionsAndAMissingDeviceFailWithTheReason) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const struct {
        void (*change)(MixerBackend::Options&);
        const char* fragment;
    } cases[] = {
        {[](MixerBackend::Options& o) { o.frequency = 100; }, "rate 100 Hz"},
        {[](MixerBackend::Options& o) { o.outputChannels = 0; }, "0 output channels"},
        {[](MixerBackend::Options& o) { o.bufferFrames = 1000; }, "buffer of 1000 frames"},
        {[](MixerBackend::Options& o) { o.channels = 0; }, "0 mixer channels"},
        {[](MixerBackend::Options& o) { o.channels = 1000; }, "1000 mixer channels"},
    };
    for (const auto& c : cases) {
        // Starts from default options each time, so only the one changed value can be the cause of
        // the failure, and the message has to quote that value.
        MixerBackend::Options o;
        c.change(o);
        MixerBackend mixer(o);
        EXPECT_FALSE(mixer.Open());
        EXPECT_FALSE(mixer.IsOpen());
        EXPECT_NE(mixer.Error().find(c.fragment), std::string::npos) << mixer.Error();
    }

    // A driver that does not exist stands for a machine without sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        MixerBackend mixer;
        EXPECT_FALSE(mixer.Open());
        EXPECT_NE(mixer.Error().find("without sound"), std::string::npos) << mixer.Error();
        auto clip = Tone(0.1);
        VoiceStart s;
        s.id = 1;
        s.clip = clip.get();
        mixer.StartVoice(s);  // a back end that never opened stays silent
        EXPECT_EQ(mixer.ChannelOf(1), -1);
        mixer.StopVoice(1, StopReason::Stopped);
    }
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run afterwards.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Through the audio system: what a source does reaches the mixer's channels.
class MixerSystemTest : public MixerBackendTest {
protected:
    void SetUp() override {
        MixerBackendTest::SetUp();
        // Without this a skipped test would still install a mixer that never opened.
        if (IsSkipped()) return;
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        audio::RegisterTypes(world);
        // Taken before the move below, which hands ownership to the audio system and leaves
        // `mixer` null. Tests in this fixture therefore reach the back end through this pointer.
        backend = mixer.get();
        system = &audio::AudioSystem::Install(world, std::move(mixer));
    }

    audio::AudioSource* Source(const std::string& name, const AudioClip* clip) {
        auto* s = world.CreateGameObject(name)->AddComponent<audio::AudioSource>();
        // Turned off so that nothing sounds until the test calls Play() itself.
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    }

    engine::World world;
    MixerBackend* backend = nullptr;
    audio::AudioSystem* system = nullptr;
};

TEST_F(MixerSystemTest, MusicIgnoresTheListenerVolumeAndFinishedSoundsPlayOut) {
    auto song = Tone(0.5), blip = Tone(0.1);
    audio::AudioSource* music = Source("Music", song.get());
    music->loop = true;
    music->ignoreListenerVolume = true;
    music->volume = 0.5f;
    audio::AudioSource* effects = Source("Effects", blip.get());
    const auto started = Clock::now();
    music->Play();
    effects->Play();
    // Channels and ids are read right after Play(), because the blip loses its voice once the
    // world has run past its end.
    const int musicCh = backend->ChannelOf(system->MainVoice(*music));
    const VoiceId blipId = system->MainVoice(*effects);
    const int blipCh = backend->ChannelOf(blipId);
    ASSERT_GE(musicCh, 0);
    ASSERT_GE(blipCh, 0);
    EXPECT_EQ(Mix_Volume(musicCh, -1), 64);
    EXPECT_EQ(Mix_Volume(blipCh, -1), 128);

    system->SetListenerVolume(0.0f);  // the sound switch
    // The new listener volume is checked on the channels only after a step. The music keeps 0.5 *
    // 128 = 64, while the blip drops to 0 but goes on playing, muted.
    world.Step();
    EXPECT_EQ(Mix_Volume(musicCh, -1), 64);
    EXPECT_EQ(Mix_Volume(blipCh, -1), 0);

    // The world's clock runs far ahead of the wall clock here: the audio system has finished the
    // blip long before the mixer has played it, and the mixer lets it sound to its end.
    world.RunFrames(10);
    EXPECT_FALSE(effects->IsPlaying());
    EXPECT_FALSE(backend->IsLive(blipId));
    // The blip lasts 0.1 s of wall time. On a slow machine it could rightly be over already, so
    // the check runs only while less than half of that has passed.
    if (Since(started) < 0.05) {
        EXPECT_TRUE(Mix_Playing(blipCh)) << "cut instead of played out";
    }
    EXPECT_TRUE(WaitFor([&] { return !Mix_Playing(blipCh); }, 3.0));
    EXPECT_TRUE(Mix_Playing(musicCh));

    music->Stop();
    EXPECT_FALSE(Mix_Playing(musicCh));
    EXPECT_EQ(backend->LiveCount(), 0u);
}

}  // namespace
