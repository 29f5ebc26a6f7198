#pragma once

// Owning handle for one reference to a GObject.

#include <glib-object.h>

#include <memory>

namespace tavoru::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to `object`.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace tavoru::gtk
