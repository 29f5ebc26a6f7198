#pragma once

// COM completion and event handlers made from C++ callables. The engine calls
// Invoke on the UI thread; no exception may cross back into it.

#include <exception>
#include <utility>

#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/com_object.h"

namespace tavoru::win32::webview2 {

namespace detail {
template <class Method>
struct InvokeSignature;
template <class Handler, class... Args>
struct InvokeSignature<HRESULT (STDMETHODCALLTYPE Handler::*)(Args...)> {
  template <class Function>
  class Object final : public ComObject<Handler> {
   public:
    explicit Object(Function function) : function_(std::move(function)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
      try {
        return function_(args...);
      } catch (...) {
        return E_UNEXPECTED;
      }
    }

   private:
    Function function_;
  };
};
}  // namespace detail

// A new `Handler` (an SDK handler interface) whose Invoke calls `function`
// with Invoke's arguments; `function` returns the HRESULT to answer.
template <class Handler, class Function>
ComPtr<Handler> make_handler(Function function) {
  using Object = typename detail::InvokeSignature<decltype(&Handler::Invoke)>::template Object<Function>;
  return ComPtr<Handler>::adopt(new Object(std::move(function)));
}

}  // namespace tavoru::win32::webview2
