#pragma once
// The factory records of every stream with a header: a known name is its id, a new one the
// marker 0, its length and bytes.
#include "src/varok/Registry.h"

namespace varok::io {

class Registry2 : public BasicRegistry {
 public:
  bool write_factory(OStream& out, const char* name) override;
  AbstractFactory* read_factory(IStream& in, bool report_missing) override;
};

}  // namespace varok::io
