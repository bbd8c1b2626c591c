#pragma once
#include <cstdint>

namespace notifications {

/// Where the package's time comes from, in milliseconds since 1970-01-01 00:00 UTC. The package
/// schedules against wall-clock time, which the game's simulation never reads: the app passes a
/// `SystemClock`, tests a `ManualClock`.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() const = 0;
};

/// The system's wall clock.
class SystemClock final : public Clock {
public:
    std::int64_t NowMs() const override;
};

/// A clock that moves only when told to (tests, tools).
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startMs = 0) : nowMs(startMs) {}
    std::int64_t NowMs() const override { return nowMs; }
    void SetMs(std::int64_t ms) { nowMs = ms; }
    void AdvanceSeconds(double seconds) { nowMs += std::int64_t(seconds * 1000.0); }
    void AdvanceHours(double hours) { AdvanceSeconds(hours * 3600.0); }

private:
    std::int64_t nowMs;
};

}  // namespace notifications
