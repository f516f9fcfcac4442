#pragma once
// While one of these lives, the platform has no Direct3D to give (Direct3DCreate8 answers null),
// as on a system without a 3D driver; the display then has to run in software.
#include "platform/D3D8.h"

namespace testing_support {

class NoDirect3D {
 public:
  NoDirect3D() {
    platform::set_d3d_test_hooks({[](platform::D3DCall call) {
                                    return call == platform::D3DCall::Create ? platform::D3DERR_NOTAVAILABLE
                                                                             : platform::D3D_OK;
                                  },
                                  {}});
  }
  ~NoDirect3D() { platform::set_d3d_test_hooks({}); }
  NoDirect3D(const NoDirect3D&) = delete;
  NoDirect3D& operator=(const NoDirect3D&) = delete;
};

}  // namespace testing_support
