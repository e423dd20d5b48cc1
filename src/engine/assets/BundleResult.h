#pragma once
// Outcome of a bundle operation: a value, or an error code with a readable message.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace engine {

enum class BundleErrc : uint8_t {
  None,
  NotFound,   // no such file or entry
  Io,         // the system refused a read or write
  BadMagic,   // not a bundle at all
  BadVersion, // a bundle of a format version we do not read
  Truncated,  // the file ends before what its table promises
  Corrupt,    // the table contradicts itself or the file
  BadName,    // an entry path or type name the container cannot hold
  Duplicate,  // two entries of the same path
  TooLarge,   // more than the container's fields can describe
};

const char* BundleErrcName(BundleErrc code);

struct BundleError {
  BundleErrc code = BundleErrc::None;
  std::string message;
};

// Success or an error, for operations without a value.
class BundleStatus {
 public:
  BundleStatus() = default;
  BundleStatus(BundleError error) : error_(std::move(error)) {}
  static BundleStatus Fail(BundleErrc code, std::string message) { return BundleError{code, std::move(message)}; }

  bool ok() const { return error_.code == BundleErrc::None; }
  explicit operator bool() const { return ok(); }
  const BundleError& error() const { return error_; }

 private:
  BundleError error_;
};

template <class T>
class BundleResult {
 public:
  BundleResult(T value) : value_(std::move(value)) {}
  BundleResult(BundleError error) : error_(std::move(error)) {}
  static BundleResult Fail(BundleErrc code, std::string message) { return BundleError{code, std::move(message)}; }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const BundleError& error() const { return error_; }
  BundleStatus status() const { return ok() ? BundleStatus() : BundleStatus(error_); }

 private:
  std::optional<T> value_;
  BundleError error_;
};

}  // namespace engine
