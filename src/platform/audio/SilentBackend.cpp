/*
 * Logs voices instead of sounding them: a start goes to the play log and the live map, later
 * updates touch only the live map, so the log keeps the parameters each voice started with.
 */
#include "platform/audio/SilentBackend.h"

#include "platform/audio/AudioClip.h"

namespace audio {

void SilentBackend::StartVoice(const VoiceStart& start) {
    Record r;
    r.id = start.id;
    r.clip = start.clip;
    r.clipName = start.clip ? start.clip->Name() : std::string();
    r.source = start.source;
    r.oneShot = start.oneShot;
    r.frame = start.frame;
    r.params = start.params;
    played.push_back(std::move(r));
    live[start.id] = start.params;
}

void SilentBackend::UpdateVoice(VoiceId id, const VoiceParams& params) {
    // An update for an id that is not live is dropped.
    if (auto it = live.find(id); it != live.end()) it->second = params;
}

void SilentBackend::StopVoice(VoiceId id, StopReason reason) {
    // An unknown id erases nothing, but its stop is still recorded.
    live.erase(id);
    stopped.push_back({id, reason});
}

const VoiceParams* SilentBackend::LiveParams(VoiceId id) const {
    auto it = live.find(id);
    return it == live.end() ? nullptr : &it->second;
}

void SilentBackend::ClearRecords() {
    played.clear();
    stopped.clear();
}

}  // namespace audio
