#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavoru::base {

// Outcome of a platform operation that can fail. Many failures are silent by
// design; callers that ignore one say so with drop().
class [[nodiscard]] Status {
 public:
  static Status success() { return Status{}; }
  static Status failure(std::string message) { return Status{std::move(message)}; }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return *error_; }

  // Deliberately ignores the outcome.
  void drop() const {}

 private:
  Status() = default;
  explicit Status(std::string message) : error_(std::move(message)) {}
  std::optional<std::string> error_;
};

// A value or the description of why it could not be obtained.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  static Result failure(std::string message) { return Result{Failure{std::move(message)}}; }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(state_).message; }
  Status status() const { return ok() ? Status::success() : Status::failure(error()); }

  void drop() const {}

 private:
  struct Failure {
    std::string message;
  };
  explicit Result(Failure f) : state_(std::in_place_index<1>, std::move(f)) {}
  std::variant<T, Failure> state_;
};

}  // namespace tavoru::base
