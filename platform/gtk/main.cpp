// Process entry of the Linux build.

#include <string>
#include <vector>

#include "app/run_application.h"
#include "platform/gtk/launch_builder.h"

int main(int argc, char** argv) {
  tavoru::gtk::LaunchBuilder builder(std::vector<std::string>(argv, argv + argc));
  return tavoru::app::run_application(builder);
}
