#pragma once

// An owning reference to a COM object: AddRef on copy, Release on end.

#include <unknwn.h>

#include <utility>

namespace tavoru::win32 {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(T* pointer) : pointer_(pointer) {  // NOLINT: takes a new reference, as COM arguments do
    if (pointer_) pointer_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Adopts a reference the caller already owns (a creation function's result).
  static ComPtr adopt(T* pointer) {
    ComPtr result;
    result.pointer_ = pointer;
    return result;
  }

  void reset() {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For out-parameters: releases what is held first.
  T** put() {
    reset();
    return &pointer_;
  }
  // The same for functions that hand back any interface they are asked for.
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // The object's other interface `U`, or null when it has none.
  template <class U>
  ComPtr<U> as(const IID& iid) const {
    ComPtr<U> other;
    if (pointer_) pointer_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace tavoru::win32
