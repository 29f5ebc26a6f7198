#pragma once

#include "platform/api.h"
#include "state/state_file.h"

namespace tavoru::state {

// autostart.txt: "1" once a start has switched launch at login on. Absent
// or empty: this start is the first.
extern const StateFile<bool> kAutostartFile;

// Whether a start before this one recorded itself. A marker too large to
// read is still there: some start did.
bool first_start_recorded(platform::App& app);

// Records this start as the first; a failure says why.
base::Status record_first_start(platform::App& app);

}  // namespace tavoru::state
