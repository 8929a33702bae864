#pragma once
// Objects whose address a window posts to itself in a message (a command
// line, a file name to open). They stay here until the message is handled;
// the handler takes one only by an address posted here, since the same
// message from another program carries an address that points nowhere in
// this process.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/SysUtils.h"

// The address a message carries for a posted object: a text's characters
// (the message's parameter is the name itself), any other object's own.
inline uintptr_t PostedAddress(const String& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }
template <class T>
uintptr_t PostedAddress(const T& object) {
  return reinterpret_cast<uintptr_t>(&object);
}

template <class T>
class TPostedObjects {
 public:
  // Keeps the object and hands its address to `post` (which may handle the
  // message at once, as a sent one is); a failed post (false) drops it.
  bool Post(std::unique_ptr<T> object, const std::function<bool(uintptr_t address)>& post) {
    const uintptr_t address = PostedAddress(*object);
    objects_.push_back(std::move(object));
    if (post(address)) return true;
    Take(address);
    return false;
  }
  // The object posted with this address, now the caller's; null for an
  // address not posted here or taken before.
  std::unique_ptr<T> Take(uintptr_t address) {
    const auto at = std::find_if(objects_.begin(), objects_.end(),
                                 [address](const std::unique_ptr<T>& o) { return PostedAddress(*o) == address; });
    if (at == objects_.end()) return nullptr;
    std::unique_ptr<T> object = std::move(*at);
    objects_.erase(at);
    return object;
  }
  bool Empty() const { return objects_.empty(); }

 private:
  std::vector<std::unique_ptr<T>> objects_;
};
