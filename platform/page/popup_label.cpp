#include "platform/page/popup_label.h"

namespace tavoru::page {

std::string free_popup_label(unsigned& opened, const std::function<bool(std::string_view label)>& taken) {
  constexpr std::string_view kPrefix = "popup-";
  std::string label;
  do {
    label = kPrefix;
    label += std::to_string(++opened);
  } while (taken(label));
  return label;
}

}  // namespace tavoru::page
