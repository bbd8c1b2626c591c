/*
 * Records a run of the game to a file, or plays such a file back and checks that the game reaches
 * the same states. A replay starts with PrepareReplay, which points the options at the recording's
 * seed and a scratch copy of its saved progress. RunTape::Open then hooks the tape into the world,
 * BeforeStep feeds inputs and picks the step ahead of a frame, and a ticker calls OnSecond to
 * write or compare hashes. Finish closes the recording and turns the collected differences into an
 * exit status.
 */
#include "app/RunTape.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "app/MissionReporter.h"
#include "mission/Controls.h"
#include "mission/GameUI.h"
#include "mission/LevelManager.h"
#include "platform/device/Device.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/settings/SettingsService.h"
#include "platform/ui/EventSystem.h"

namespace app {

namespace {
using Source = engine::TappedInput::Source;
}  // namespace

// The version is compared first, so the content folder is hashed only for a recording made by this
// version. Both must be equal, as a replay repeats inputs and expects identical state hashes.
std::string ReplayRefusal(const Recording& r, const std::string& path, const std::string& contentDir) {
    if (r.game != GameVersion())
        return "cannot replay " + path + ": it was recorded by version " + r.game +
               " of the game; this is version " + GameVersion();
    const std::uint64_t content = ContentHash(contentDir);
    if (r.content != content)
        return "cannot replay " + path + ": it was recorded on other content (content " +
               HashText(r.content) + "; " + contentDir + " is " + HashText(content) + ")";
    return {};
}

// The options are written only after the last step that can fail, so on an error the caller still
// has its own. On success options.dataDir names the folder owned by the result; keep the result
// until the run is over, since destroying it deletes that folder.
engine::Result<PreparedReplay> PrepareReplay(Options& options) {
    using Result = engine::Result<PreparedReplay>;
    engine::Result<Recording> read = ReadRecording(options.replay);
    if (!read) return Result::Fail(read.Error());
    const std::string refusal = ReplayRefusal(read.Value(), options.replay, options.contentDir);
    if (!refusal.empty()) return Result::Fail(refusal);
    PreparedReplay prepared{std::move(read).Value(), nullptr};
    engine::Result<std::unique_ptr<ReplaySaveFolder>> save = ReplaySaveFolder::Make(prepared.recording.save);
    if (!save) return Result::Fail(save.Error());
    prepared.save = std::move(save).Value();
    options.seed = prepared.recording.seed;
    options.offline = prepared.recording.offline;
    options.dataDir = prepared.save->Path();
    return prepared;
}

RunTape::RunTape(engine::World& w, const Setup& s) : world(w), setup(s), replay(s.replay) {}

engine::Result<std::unique_ptr<RunTape>> RunTape::Open(engine::World& world, const Setup& setup) {
    // The constructor is private, so make_unique cannot reach it. The callbacks below capture the
    // raw pointer, which stays valid when the unique_ptr is returned because the object itself
    // does not move.
    std::unique_ptr<RunTape> tape(new RunTape(world, setup));
    RunTape* t = tape.get();
    if (!setup.recordPath.empty()) {
        Recording header;
        header.game = GameVersion();
        header.content = ContentHash(setup.contentDir);
        header.seed = setup.seed;
        header.start = setup.start;
        header.window = setup.window;
        header.offline = setup.offline;
        header.step = world.FixedStep();
        if (setup.save)
            header.save = *setup.save;
        else if (auto* s = world.GetService<settings::SettingsService>())
            header.save = s->Store().Entries();
        engine::Result<std::unique_ptr<RecordingWriter>> writer =
            RecordingWriter::Open(setup.recordPath, header);
        if (!writer) return engine::Result<std::unique_ptr<RunTape>>::Fail(writer.Error());
        t->writer = std::move(writer).Value();
        world.input.tap.SetSink([t](const engine::TappedInput& in) { t->OnInput(in); });
        // The screen the run starts on, so that a replay on another (a window's) lays out the same.
        const ui::EventSystem& es = ui::EventSystem::Of(world);
        // Going through OnInput also fills screen, so a repeat of the same size is dropped later.
        // Before any frame has run, the frame count and completedFrames are both 0, so this entry
        // is recorded for frame 1.
        t->OnInput({Source::Screen, 0, 0, float(es.ScreenWidth()), float(es.ScreenHeight()), {}, false});
    }
    if (setup.replay) world.SetFixedStep(setup.replay->step);
    // OnInput tells a running frame from the gap between frames by this number: inside frame 42
    // the count is 42 and completedFrames still 41; after the hook both are 42.
    t->endHook = world.AddFrameHook(engine::FramePhase::EndOfFrame,
                                    [t] { t->completedFrames = t->world.time.FrameCount(); });
    t->ticker = std::make_unique<SecondTicker>(
        world, [t](int second, std::int64_t frame, std::uint64_t hash) { t->OnSecond(second, frame, hash); });
    return tape;
}

// The sink and the frame hook hold a raw pointer to this tape, so both must be gone before it is.
// After Finish the writer is null and the sink already cleared.
RunTape::~RunTape() {
    if (writer) world.input.tap.SetSink({});
    world.RemoveFrameHook(endHook);
}

void RunTape::Note(const std::string& line) {
    if (setup.notes) std::fprintf(setup.notes, "%s\n", line.c_str());
}

// ---------------------------------------------------------------- recording

void RunTape::OnInput(const engine::TappedInput& in) {
    if (!writer) return;
    const std::int64_t now = world.time.FrameCount();
    const bool inFrame = now > completedFrames;
    if (in.source == Source::Screen) {
        if (screen && screen->x == in.x && screen->y == in.y) return;
        screen = math::Vector2{in.x, in.y};
    }
    // A queued input belongs to the next frame even when it arrives inside one. While frame 42
    // runs, a key is recorded for 43 and a look movement for 42; once frame 42 has ended, both are
    // recorded for 43.
    writer->Input({in.queued || !inFrame ? now + 1 : now, in});
}

void RunTape::OnSecond(int second, std::int64_t frame, std::uint64_t hash) {
    if (setup.printHashes)
        std::fprintf(setup.out, "state at %d s, frame %lld: %s\n", second, static_cast<long long>(frame),
                     HashText(hash).c_str());
    if (writer) writer->Hash({second, frame, hash});
    if (!replay || firstDifferentSecond) return;
    // Finds the first recorded hash at or after this second. With 1, 2 and 4 recorded, second 3
    // lands on 4 and counts as missing from the recording, while second 5 lands on the end.
    const auto it = std::find_if(replay->hashes.begin(), replay->hashes.end(),
                                 [second](const RecordedHash& h) { return h.second >= second; });
    // The frame has to agree as well as the hash, so reaching a second one frame sooner or later
    // is a difference.
    if (it != replay->hashes.end() && it->second == second && it->frame == frame && it->hash == hash) return;
    if (it == replay->hashes.end() && !replay->frames) return;  // cut short before this second
    firstDifferentSecond = it != replay->hashes.end() && it->second < second ? it->second : second;
    if (it != replay->hashes.end() && it->second == second)
        difference = "frame " + std::to_string(frame) + ": state " + HashText(hash) + ", recorded " +
                     HashText(it->hash) + " at frame " + std::to_string(it->frame);
    else
        difference = "frame " + std::to_string(frame) + ": the recording has no state for this second";
}

// ---------------------------------------------------------------- replaying

double RunTape::BeforeStep(double seconds) {
    const std::int64_t frame = world.time.FrameCount() + 1;
    if (writer) {
        // Frames on the fixed step are left out of the file; a replay fills them in from the
        // recording's step.
        if (seconds != world.FixedStep()) writer->FrameTime(frame, seconds);
        if (setup.report) KeepReporter();
        return seconds;
    }
    if (setup.report) KeepReporter();
    if (!replay) return seconds;
    // The cursor only moves forward, so the inputs have to be sorted by frame. Several may share a
    // frame, and one with an earlier number is fed now rather than holding up the rest.
    while (nextInput < replay->inputs.size() && replay->inputs[nextInput].frame <= frame)
        Feed(replay->inputs[nextInput++]);
    // Puts the recorded size back if a resized window has changed it since, because recorded
    // pointer positions refer to that layout.
    if (screen) {
        ui::EventSystem& es = ui::EventSystem::Of(world);
        if (es.ScreenWidth() != int(screen->x) || es.ScreenHeight() != int(screen->y))
            es.SetScreenSize(int(screen->x), int(screen->y));
    }
    // Frames without an entry of their own use the recording's step. With a step of 0.02 and one
    // entry of 0.035 for frame 5, frame 5 returns 0.035 and frame 6 returns 0.02 again.
    double step = replay->step;
    while (nextFrameTime < replay->frameTimes.size() && replay->frameTimes[nextFrameTime].first <= frame) {
        if (replay->frameTimes[nextFrameTime].first == frame) step = replay->frameTimes[nextFrameTime].second;
        ++nextFrameTime;
    }
    return step;
}

bool RunTape::MissionDone() const {
    return reporter && reporter->IsDone();
}

bool RunTape::ReplayDone() const {
    return replay && world.time.FrameCount() >= replay->LastFrame();
}

void RunTape::Feed(const RecordedInput& r) {
    const engine::TappedInput& in = r.input;
    auto missing = [&](const char* what) {
        // Each lost input is counted, because Finish returns 1 when there are any, but only the
        // first five are written out.
        if (++missingTargets <= 5)
            Note("replay: frame " + std::to_string(r.frame) + ": no " + what + " at " + in.path + " for '" +
                 InputText(in) + "'");
    };
    switch (in.source) {
        case Source::Key:
            if (in.id)
                world.input.Press(engine::Key(in.code));
            else
                world.input.Release(engine::Key(in.code));
            break;
        case Source::Pointer: {
            ui::EventSystem& es = ui::EventSystem::Of(world);
            const math::Vector2 p{in.x, in.y};
            switch (ui::EventSystem::TapCode(in.code)) {
                case ui::EventSystem::TapCode::Down:
                    es.PointerDown(p, in.id);
                    break;
                case ui::EventSystem::TapCode::Up:
                    es.PointerUp(p, in.id);
                    break;
                case ui::EventSystem::TapCode::Move:
                    es.PointerMove(p, in.id);
                    break;
                case ui::EventSystem::TapCode::Release:
                    es.Release(in.id);
                    break;
                case ui::EventSystem::TapCode::PressPath:
                    es.PressPath(in.path, in.id);
                    break;
            }
            break;
        }
        case Source::Look: {
            engine::GameObject* go = world.Find(in.path);
            kit::InputLocks* locks = go ? go->GetComponent<kit::InputLocks>() : nullptr;
            // The code comes from a file, so it is clamped into the range of look sources before
            // the cast: -1 becomes 0, and kLookSources or more becomes the last one.
            if (locks)
                locks->FeedLook(in.x, in.y, kit::LookSource(std::clamp(in.code, 0, kit::kLookSources - 1)));
            else
                missing("input reader");
            break;
        }
        case Source::Touch: {
            engine::GameObject* go = world.Find(in.path);
            mission::Controls* controls = go ? go->GetComponent<mission::Controls>() : nullptr;
            if (controls)
                controls->Press(mission::Controls::TapCode(in.code));
            else
                missing("touch buttons");
            break;
        }
        case Source::Screen:
            screen = math::Vector2{in.x, in.y};
            ui::EventSystem::Of(world).SetScreenSize(int(in.x), int(in.y));
            if (auto* device = world.GetService<device::Device>())
                device->SetScreenSize(int(in.x), int(in.y));
            break;
        case Source::Pause:
            world.SetApplicationPaused(in.code != 0);
            break;
    }
}

// Runs before a frame and acts only when the level manager found is not the one last served. The
// reporter is then replaced, so MissionDone goes by the new level. While no manager is found, the
// old reporter is left as it is.
void RunTape::KeepReporter() {
    mission::LevelManager* manager = world.FindObjectOfType<mission::LevelManager>();
    if (!manager || manager == reportedManager.Get()) return;
    reportedManager = manager;
    if (!reporterHost) {
        engine::GameObject* host = world.CreateGameObject("Replay Reporter");
        world.DontDestroyOnLoad(host);
        reporterHost = host;
    }
    if (MissionReporter* old = reporter.Get()) world.Destroy(old);
    MissionReporter* r = reporterHost->AddComponent<MissionReporter>();
    r->out = setup.out;
    reporter = r;
}

// ---------------------------------------------------------------- the end

int RunTape::Finish() {
    const std::int64_t frames = world.time.FrameCount();
    const std::uint64_t hash = StateHash(world);
    std::fprintf(setup.out, "state at the end, frame %lld: %s\n", static_cast<long long>(frames),
                 HashText(hash).c_str());
    std::fflush(setup.out);
    int status = 0;
    if (writer) {
        writer->End(frames, hash);
        if (writer->Good()) {
            Note("recording written to " + setup.recordPath + " (" + std::to_string(frames) + " frames)");
        } else {
            Note("mission-fps: the recording " + setup.recordPath + " could not be written completely");
            status = 1;
        }
        world.input.tap.SetSink({});
        writer.reset();
    }
    if (!replay) return status;
    const std::string name = "replay of " + setup.replayPath;
    // Stopped before the recording's end (the window closed, --frames): only what ran is compared.
    const bool stoppedEarly = frames < replay->LastFrame();
    if (!firstDifferentSecond && !stoppedEarly) {
        // Seconds the recording reached and the replay did not.
        for (const RecordedHash& h : replay->hashes)
            if (h.frame > frames) {
                firstDifferentSecond = h.second;
                difference = "the replay ended at frame " + std::to_string(frames) + " before it";
                break;
            }
    }
    // A differing second is reported ahead of the end state and lost inputs, because it names the
    // earliest place where the runs part.
    if (firstDifferentSecond) {
        Note(name + ": the game differs from the recording from second " +
             std::to_string(*firstDifferentSecond) + " on (" + difference + ")");
        return 1;
    }
    // The recorded end hash belongs to the recording's last frame and cannot be compared here.
    // Stopped at frame 200 of 600, a run is judged by the seconds up to 200 and by lost inputs.
    if (stoppedEarly) {
        Note(name + ": the game matches the recording up to frame " + std::to_string(frames) +
             ", where the replay was stopped (the recording goes on to frame " +
             std::to_string(replay->LastFrame()) + ")");
        return missingTargets > 0 ? 1 : 0;
    }
    // A recording that was cut short has no end frame, so there is no end state to check and this
    // test is skipped.
    if (replay->frames && (*replay->frames != frames || replay->endHash != hash)) {
        Note(name + ": the game differs from the recording at the end (frame " + std::to_string(frames) +
             ": state " + HashText(hash) + ", recorded " + HashText(replay->endHash) + " at frame " +
             std::to_string(*replay->frames) + ")");
        return 1;
    }
    if (missingTargets > 0) {
        Note(name + ": " + std::to_string(missingTargets) + " input(s) found nothing to go to");
        return 1;
    }
    Note(name + ": the game matches the recording (" + std::to_string(replay->hashes.size()) + " second" +
         (replay->hashes.size() == 1 ? "" : "s") +
         (replay->frames
              ? " and the end"
              : "; the recording was cut short after frame " + std::to_string(replay->LastFrame())) +
         ")");
    return 0;
}

}  // namespace app

namespace app {

engine::Result<std::unique_ptr<ReplaySaveFolder>> ReplaySaveFolder::Make(
    const std::vector<settings::Entry>& save) {
    using Result = engine::Result<std::unique_ptr<ReplaySaveFolder>>;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return Result::Fail("no temporary folder for the replay's saved progress: " + ec.message());
    std::random_device entropy;  // names the folder only; the game never sees it
    fs::path dir;
    for (int attempt = 0; attempt < 10; ++attempt) {
        dir = base / ("mission-fps-replay-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
        // create_directory returns false both for a name already taken and for an error, so either
        // leads to another random name. The cleared path tells the code below that no attempt
        // worked.
        if (fs::create_directory(dir, ec)) break;
        dir.clear();
    }
    if (dir.empty())
        return Result::Fail("cannot make a folder for the replay's saved progress under " + base.string());
    // Ownership is taken before the store is filled, so a failure return below also removes the
    // folder and its contents.
    std::unique_ptr<ReplaySaveFolder> folder(new ReplaySaveFolder(dir.string()));
    std::string problem;
    {
        // A line reported by the store counts as a failure, and the latest one is kept. The inner
        // block destroys the store before problem is read, so a line reported on closing is seen
        // too.
        auto store = settings::SettingsStore::Open((dir / "settings.db").string(),
                                                   [&problem](const std::string& line) { problem = line; });
        for (const settings::Entry& e : save) {
            if (e.isFloat)
                store->SetFloat(e.key, e.floatValue);
            else
                store->SetInt(e.key, e.intValue);
        }
        if (!store->IsWritable() && problem.empty()) problem = "the store is not writable";
    }
    if (!problem.empty())
        return Result::Fail("cannot store the replay's saved progress in " + dir.string() + ": " + problem);
    return folder;
}

// The error_code overload keeps a failed removal from throwing out of the destructor; what could
// not be removed is left behind.
ReplaySaveFolder::~ReplaySaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace app
