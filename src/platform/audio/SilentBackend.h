#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace audio {

/// The back end for headless runs and tests: makes no sound and records what would have played, at
/// what effective volume, and how each voice ended.
class SilentBackend : public AudioBackend {
public:
    /// One started voice, as it was at its start.
    struct Record {
        VoiceId id = 0;
        const AudioClip* clip = nullptr;
        std::string clipName;  // the clip's asset name, "" for one made in code without a name
        std::string source;    // the source's object path
        bool oneShot = false;
        std::int64_t frame = 0;
        VoiceParams params;
    };
    struct Stop {
        VoiceId id = 0;
        StopReason reason = StopReason::Stopped;
    };

    void StartVoice(const VoiceStart& start) override;
    void UpdateVoice(VoiceId id, const VoiceParams& params) override;
    void StopVoice(VoiceId id, StopReason reason) override;

    /// Every voice started, in order.
    const std::vector<Record>& Played() const { return played; }
    /// Every voice stopped, in order.
    const std::vector<Stop>& Stopped() const { return stopped; }
    /// The voices started and not yet stopped.
    std::size_t LiveCount() const { return live.size(); }
    bool IsLive(VoiceId id) const { return live.count(id) != 0; }
    /// The latest parameters of a live voice; nullptr when it is not live.
    const VoiceParams* LiveParams(VoiceId id) const;
    /// Forgets the records (live voices stay live).
    void ClearRecords();

private:
    std::vector<Record> played;
    std::vector<Stop> stopped;
    std::map<VoiceId, VoiceParams> live;
};

}  // namespace audio
