#pragma once

// What every page-call path shares: who called, as the engine names the
// calling frame's origin, and the reply as the page's script reads it.

#include <string>

#include "platform/api.h"

namespace tavoru::gtk {

// `origin` is the engine's serialisation of the calling frame's origin.
platform::CallerFrame caller_of(const std::string& origin);

// {"ok":true,"value":…} or {"ok":false,"error":…}
std::string reply_body(const platform::PageReply& reply);

}  // namespace tavoru::gtk
