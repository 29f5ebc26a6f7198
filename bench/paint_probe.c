/* Times how a hidden window comes back: runs COMMAND (a later start, a tray
 * click) and watches the top-level window of process PID titled TITLE on the
 * X display. The window is found before COMMAND runs and its maps (its own
 * and its frame's) come as events, so "mapped" is when the probe heard that
 * the server had made it viewable; from then on the probe samples the
 * window's pixels as fast as the server gives them, until it has been mapped
 * for SETTLE_MS. The last frame is the page as drawn; the report says when the
 * window was first viewable, when a sample (timed at its reply) first showed
 * that last frame, and how many other frames it showed in between (uniform
 * ones, a blank window, counted apart; a first frame may also be what lay
 * beneath). Times are milliseconds from the spawn of COMMAND. Prints one line
 * of JSON. With PAINT_PROBE_FRAMES naming a folder, each frame that differs
 * from the one before is written there as a PPM image, to look at.
 *
 *   paint_probe PID TITLE SETTLE_MS COMMAND [ARGUMENTS...]
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxSamples = 20000 };

typedef struct {
  double at;
  uint64_t hash;
  int uniform;
} Sample;

static Sample samples[kMaxSamples];

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int ignore_errors(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error;
  return 0;
}

static long window_pid(Display *display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  long pid = -1;
  Atom atom = XInternAtom(display, "_NET_WM_PID", False);
  if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1 && format == 32)
    pid = (long)*(unsigned long *)data;
  if (data) XFree(data);
  return pid;
}

static int has_title(Display *display, Window window, const char *title) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int same = 0;
  Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data)
    same = strlen(title) == count && memcmp(data, title, count) == 0;
  if (data) XFree(data);
  return same;
}

static int viewable(Display *display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

/* The client window (not the window manager's frame) of PID titled TITLE,
 * mapped or not. GDK gives its client leader window the program's name too:
 * that one takes no output. */
static Window find_window(Display *display, Window parent, long pid, const char *title) {
  Window root, up, *children = NULL;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; i++) {
    XWindowAttributes attributes;
    if (window_pid(display, children[i]) == pid && has_title(display, children[i], title) &&
        XGetWindowAttributes(display, children[i], &attributes) && attributes.class == InputOutput)
      found = children[i];
    else
      found = find_window(display, children[i], pid, title);
  }
  if (children) XFree(children);
  return found;
}

/* Waits up to TIMEOUT_MS for the next event; 1 when one came. */
static int next_event(Display *display, XEvent *event, double timeout_ms) {
  if (!XPending(display)) {
    struct pollfd ready = {.fd = ConnectionNumber(display), .events = POLLIN};
    if (poll(&ready, 1, (int)(timeout_ms > 0 ? timeout_ms : 0)) <= 0 || !XPending(display)) return 0;
  }
  XNextEvent(display, event);
  return 1;
}

static void save_frame(const char *folder, int index, double at, const XImage *image) {
  char path[4096];
  snprintf(path, sizeof path, "%s/frame-%03d-%.1fms.ppm", folder, index, at);
  FILE *file = fopen(path, "wb");
  if (!file) return;
  fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; y++) {
    const uint32_t *row = (const uint32_t *)(image->data + (size_t)y * image->bytes_per_line);
    for (int x = 0; x < image->width; x++) {
      const unsigned char rgb[3] = {(row[x] >> 16) & 0xff, (row[x] >> 8) & 0xff, row[x] & 0xff};
      fwrite(rgb, 1, 3, file);
    }
  }
  fclose(file);
}

/* The engine's overlay scrollbars fade in and out along the right and bottom
 * edges for a while after a page is shown: that strip is no part of the page
 * being drawn or not, and is left out. */
enum { kScrollbarStrip = 16 };

static uint64_t hash_pixels(const XImage *image, int *uniform) {
  uint64_t hash = 1469598103934665603ull;
  const uint32_t first = *(const uint32_t *)image->data;
  *uniform = 1;
  for (int y = 0; y < image->height - kScrollbarStrip; y++) {
    const uint32_t *row = (const uint32_t *)(image->data + (size_t)y * image->bytes_per_line);
    for (int x = 0; x < image->width - kScrollbarStrip; x++) {
      const uint32_t pixel = row[x] & 0xffffff;
      if (pixel != (first & 0xffffff)) *uniform = 0;
      hash = (hash ^ pixel) * 1099511628211ull;
    }
  }
  return hash;
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s PID TITLE SETTLE_MS COMMAND [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  const long pid = atol(argv[1]);
  const char *title = argv[2];
  const double settle = atof(argv[3]);
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "%s: no display\n", argv[0]);
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  Window window;

  /* Made before the command runs, so that the first sample comes as soon
   * as the window is viewable. */
  XShmSegmentInfo shm = {0};
  const int screen = DefaultScreen(display);
  XImage *image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, NULL, &shm,
                                  DisplayWidth(display, screen), DisplayHeight(display, screen));
  if (!image || image->bits_per_pixel != 32) {
    fprintf(stderr, "%s: needs a 24-bit screen with 32-bit pixels\n", argv[0]);
    return 1;
  }
  shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height, IPC_CREAT | 0600);
  shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, NULL); /* gone with the last detach */

  /* The window is found before the command runs and watched for maps (its
   * own and its frame's), so that the map is seen when the server makes it,
   * not when a search of the window tree next comes round. */
  window = find_window(display, root, pid, title);
  if (!window) {
    fprintf(stderr, "%s: no window of %ld titled %s\n", argv[0], pid, title);
    return 1;
  }
  XSelectInput(display, root, SubstructureNotifyMask);
  XSelectInput(display, window, StructureNotifyMask);
  XSync(display, False);
  /* Viewable before the command has run: there is no showing to time. */
  const int already = viewable(display, window);

  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  double exited = -1, mapped = -1;
  int count = 0;
  const double deadline = start + 10000;
  const char *frames = getenv("PAINT_PROBE_FRAMES");
  while (mapped < 0) {
    const double t = now_ms();
    if (exited < 0 && waitpid(child, NULL, WNOHANG) == child) exited = t - start;
    if (t > deadline) break;
    XEvent event;
    /* A short wait: the command's end is seen by polling. */
    if (!next_event(display, &event, 2) || event.type != MapNotify) continue;
    const double seen = now_ms();
    if (viewable(display, window)) mapped = seen - start;
  }
  while (mapped >= 0) {
    const double t = now_ms();
    if (exited < 0 && waitpid(child, NULL, WNOHANG) == child) exited = t - start;
    if (t > deadline || t - start - mapped > settle || count == kMaxSamples) break;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) break;
    if (attributes.width > image->width || attributes.height > image->height || attributes.depth != 24) break;
    /* The segment was made for the whole screen: this frame takes its start. */
    image->width = attributes.width;
    image->height = attributes.height;
    image->bytes_per_line = attributes.width * 4;
    if (!XShmGetImage(display, window, image, 0, 0, AllPlanes)) continue;
    samples[count].at = now_ms() - start;
    samples[count].hash = hash_pixels(image, &samples[count].uniform);
    if (frames && (count == 0 || samples[count].hash != samples[count - 1].hash))
      save_frame(frames, count, samples[count].at, image);
    count++;
  }
  if (exited < 0 && waitpid(child, NULL, 0) == child) exited = now_ms() - start;
  if (count == 0) {
    printf("{\"exited\": %.2f, \"mapped\": %.2f, \"painted\": null}\n", exited, mapped);
    return 0;
  }
  /* The first sample of the final frame, after which the frame held. */
  const uint64_t last = samples[count - 1].hash;
  int first_final = count - 1;
  while (first_final > 0 && samples[first_final - 1].hash == last) first_final--;
  int other = 0, uniform = 0;
  for (int i = 0; i < first_final; i++) {
    if (i == 0 || samples[i].hash != samples[i - 1].hash) {
      other++;
      uniform += samples[i].uniform;
    }
  }
  printf("{\"exited\": %.2f, \"mapped\": %.2f, \"painted\": %.2f, \"other_frames\": %d, \"blank_frames\": %d, "
         "\"blank_until\": %.2f, \"first_sample\": %.2f, \"samples\": %d, \"final_uniform\": %d, \"already_shown\": %d}\n",
         exited, mapped, samples[first_final].at, other, uniform, first_final > 0 ? samples[first_final - 1].at : -1.0,
         samples[0].at, count, samples[count - 1].uniform, already);
  if (image) {
    XShmDetach(display, &shm);
    XDestroyImage(image);
    shmdt(shm.shmaddr);
  }
  XCloseDisplay(display);
  return 0;
}
