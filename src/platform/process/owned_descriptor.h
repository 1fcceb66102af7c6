#pragma once
// A descriptor with one owner, closed once, when the owner closes it or goes: nothing is
// read from or written to its number afterwards, which may by then stand for another
// file.

#include <utility>

#include "platform/process/child.h"

namespace platform {

class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor) {}
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, kNoDescriptor)) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) {
      close();
      descriptor_ = std::exchange(other.descriptor_, kNoDescriptor);
    }
    return *this;
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  ~OwnedDescriptor() { close(); }

  // The descriptor; kNoDescriptor once closed, on which every call of child.h fails.
  [[nodiscard]] int get() const { return descriptor_; }
  [[nodiscard]] bool is_open() const { return descriptor_ != kNoDescriptor; }
  void close() { close_descriptor(std::exchange(descriptor_, kNoDescriptor)); }

 private:
  int descriptor_ = kNoDescriptor;
};

}  // namespace platform
