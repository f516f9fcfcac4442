#pragma once
// Lets observers learn whether an object still lives without holding it: the object hands out a
// shared token whose alive flag it clears when it goes. Observers hold a share of the token, not
// of the object; whoever releases the last share frees the token.
#include <cstdint>

namespace varok {

struct VitalityToken {
  int32_t use_count = 0;
  int32_t alive = 1;
};

class VitalityInformer {
 public:
  VitalityInformer() = default;
  // A copy is another object: it gets no share of this one's token.
  VitalityInformer(const VitalityInformer&) {}
  VitalityInformer& operator=(const VitalityInformer&) { return *this; }
  ~VitalityInformer();

  // Adds one share for the caller, creating the token (with the informer's own share) at first.
  VitalityToken* vitality_token();
  // Gives back a share obtained from vitality_token; frees the token with the last share.
  static void release_token(VitalityToken* token);
  static bool is_alive(const VitalityToken* token) { return token != nullptr && token->alive == 1; }

 private:
  VitalityToken* m_token = nullptr;
};

// One observer's share of a token, released when the handle goes.
class VitalityHandle {
 public:
  VitalityHandle() = default;
  explicit VitalityHandle(VitalityInformer& informer) : m_token(informer.vitality_token()) {}
  VitalityHandle(const VitalityHandle& other) : m_token(other.m_token) {
    if (m_token != nullptr) ++m_token->use_count;
  }
  VitalityHandle(VitalityHandle&& other) noexcept : m_token(other.m_token) { other.m_token = nullptr; }
  VitalityHandle& operator=(VitalityHandle other) noexcept {
    VitalityToken* held = m_token;
    m_token = other.m_token;
    other.m_token = held;
    return *this;
  }
  ~VitalityHandle() { VitalityInformer::release_token(m_token); }

  bool alive() const { return VitalityInformer::is_alive(m_token); }

 private:
  VitalityToken* m_token = nullptr;
};

}  // namespace varok
