#pragma once
// Ownership of GObject references for the browser code: one reference, dropped when the
// holder goes. Kept in its own namespace so that it cannot meet another layer's helper.

#include <glib-object.h>

#include <utility>

namespace platform::webkit {

template <typename T>
class ObjectRef {
 public:
  ObjectRef() = default;
  // Takes over a reference that the caller owns (a "transfer full" result).
  static ObjectRef adopt(T* object) { return ObjectRef(object); }
  // Adds a reference of its own to an object that someone else owns.
  static ObjectRef share(T* object) {
    if (object) g_object_ref(object);
    return ObjectRef(object);
  }
  ~ObjectRef() { reset(); }
  ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectRef& operator=(ObjectRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;

  [[nodiscard]] T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  explicit ObjectRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

}  // namespace platform::webkit
