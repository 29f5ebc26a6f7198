#include "platform/page/page_behaviour.h"

namespace tavoru::page {

namespace {

// A Ctrl- or Shift-click on a link would make the engine treat it as an
// ordinary navigation. Sent through window.open it gets the same new-window
// handling as a target="_blank" link.
constexpr std::string_view kScript = R"js(
  const openWindow = window.open.bind(window);
  const webSchemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    if (!event.ctrlKey && !event.shiftKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.href);
    if (!anchor) return;
    let url;
    try { url = new URL(anchor.href); } catch (error) { return; }
    if (!webSchemes.includes(url.protocol)) return;
    event.preventDefault();
    openWindow(url.href, '_blank');
  });

  // Pages raise notifications through the program's commands; the standard
  // interface says so plainly instead of pretending to show them.
  class PageNotification extends EventTarget {
    constructor(title, options = {}) {
      super();
      this.title = String(title);
      this.body = options && options.body !== undefined ? String(options.body) : '';
      this.onerror = null;
      setTimeout(() => {
        const error = new Event('error');
        if (typeof this.onerror === 'function') this.onerror(error);
        this.dispatchEvent(error);
      }, 0);
    }
    static get permission() { return 'denied'; }
    static requestPermission(callback) {
      if (typeof callback === 'function') callback('denied');
      return Promise.resolve('denied');
    }
    close() {}
  }
  Object.defineProperty(window, 'Notification', { value: PageNotification, writable: true, configurable: true });
)js";

}  // namespace

std::string_view page_behaviour_script() { return kScript; }

}  // namespace tavoru::page
