#pragma once
#include "app/CommandLine.h"

namespace app {

/// `save show [--json]`: the effective value of every saved setting (what a read returns, absent keys
/// included), the unlocked and cleared levels and the owned weapons; with --json one JSON object of
/// the stored keys and values. An empty data folder shows the fresh-installation values and creates
/// nothing. Returns the exit status.
int RunSaveShow(const Options& options);

/// `save reset`: removes every saved key. Returns the exit status.
int RunSaveReset(const Options& options);
/// `mission-fps notifications`: lists the pending reminders with their next due time.
int RunNotifications(const Options& options);

/// Path of the settings file inside a data folder.
std::string SettingsFile(const std::string& dataDir);

}  // namespace app
