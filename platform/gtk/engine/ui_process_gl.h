#pragma once

// Without a GPU the engine draws its pages in the web process and hands the
// UI process finished images in shared memory, so the UI process has no use
// for GL. Left alone, GDK (for its visuals) and the engine (for its display)
// would each load the software GL stack into it anyway: some 25 MiB of PSS
// and tens of milliseconds before the web process is even started. This
// keeps GL out of the UI process alone; whatever it starts later, the
// engine's web process and the user's browser among them, sees the
// environment as it was.

#include <optional>
#include <string>

namespace tavoru::gtk {

// The settings that keep GL out for the time GTK and the GL loader read
// them. Whoever set one of them on purpose keeps their choice, and then
// nothing is changed.
class UiProcessGlOptOut {
 public:
  // Hides the GL vendors from this process (the loader settles its list at
  // the first call, made here) and turns GDK's GL off until `finish`.
  static std::optional<UiProcessGlOptOut> begin();

  // Call once gtk_init has run: GDK read its setting there.
  void finish();

 private:
  UiProcessGlOptOut() = default;
};

}  // namespace tavoru::gtk
