// Process entry of the Linux build: the program on the GTK backend.

#include <string>
#include <vector>

#include "assembly/run_program.h"
#include "platform/gtk/launch/launcher.h"

int main(int argc, char** argv) {
  tavoru::gtk::Launcher launcher(std::vector<std::string>(argv, argv + argc));
  return tavoru::assembly::run_program(launcher);
}
