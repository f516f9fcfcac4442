/*
 * Counts token shares with plain, non-atomic arithmetic, so the holders of one token need a common
 * thread or outside locking.
 */
#include "src/varok/VitalityInformer.h"

namespace varok {

VitalityInformer::~VitalityInformer() {
  if (m_token != nullptr) {
    // Cleared first, because the release may delete the token.
    m_token->alive = 0;
    release_token(m_token);
  }
}

VitalityToken* VitalityInformer::vitality_token() {
  if (m_token == nullptr) {
    m_token = new VitalityToken;
    m_token->use_count = 2;
  } else {
    ++m_token->use_count;
  }
  return m_token;
}

void VitalityInformer::release_token(VitalityToken* token) {
  if (token != nullptr && --token->use_count == 0) delete token;
}

}  // namespace varok
