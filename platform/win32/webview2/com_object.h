#pragma once

// Reference counting and QueryInterface for objects of ours that the engine
// holds: option bags, completion handlers, event handlers. Not thread-safe
// beyond the counter: the engine calls them on the thread that made them.

#include <windows.h>
#include <unknwn.h>

#include <atomic>

namespace tavoru::win32::webview2 {

// The IID of an interface: mingw-w64 has no __uuidof for the SDK's
// interfaces, whose IIDs the header defines as IID_<name> constants.
template <class Interface>
struct InterfaceId;

#define TAVORU_COM_INTERFACE_ID(Interface)                  \
  template <>                                               \
  struct tavoru::win32::webview2::InterfaceId<Interface> {  \
    static const IID& get() { return IID_##Interface; }     \
  }

template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      ((IsEqualIID(iid, InterfaceId<Interfaces>::get()) && !*object
            ? (*object = static_cast<Interfaces*>(this), true)
            : false),
       ...);
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  template <class T, class...>
  struct FirstOf {
    using type = T;
  };
  using First = typename FirstOf<Interfaces...>::type;
  std::atomic<ULONG> references_{1};
};

}  // namespace tavoru::win32::webview2
