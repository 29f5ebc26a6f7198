#pragma once

// Shared by the resource script and the code that loads the resources.

// The application icon: the id the system's own default application icon
// uses, so that shell views and the window class pick it up.
#define TAVORU_APPLICATION_ICON 32512
