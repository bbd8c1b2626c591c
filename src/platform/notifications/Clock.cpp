/*
 * Gives wall-clock milliseconds, which can step backwards when the system time is set.
 */
#include "platform/notifications/Clock.h"

#include <chrono>

namespace notifications {

std::int64_t SystemClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace notifications
