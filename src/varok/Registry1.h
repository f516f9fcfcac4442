#pragma once
// The factory records of legacy streams (no header): a new name is its length and bytes, a
// known one the marker 0 and its id.
#include "src/varok/Registry.h"

namespace varok::io {

class Registry1 : public BasicRegistry {
 public:
  bool write_factory(OStream& out, const char* name) override;
  AbstractFactory* read_factory(IStream& in, bool report_missing) override;
};

}  // namespace varok::io
