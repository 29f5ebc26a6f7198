#include "state/autostart.h"

namespace tavoru::state {
namespace {

// Whatever the file holds, a start wrote it: the marker's content is not
// read back.
std::optional<bool> parse_marker(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return true;
}

std::string format_marker(const bool&) { return "1"; }

}  // namespace

constinit const StateFile<bool> kAutostartFile{"autostart.txt", parse_marker, std::nullopt, format_marker};

bool first_start_recorded(platform::App& app) {
  const StateFileText marker = inspect_state_file(app, kAutostartFile.name);
  return marker.over_limit || kAutostartFile.parse(marker.text);
}

base::Status record_first_start(platform::App& app) { return write_state(app, kAutostartFile, true); }

}  // namespace tavoru::state
