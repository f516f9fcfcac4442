#pragma once
// The developer key that re-reads tweakable constants from changed source files.

namespace Gleam {

// True when constants were re-read. No source of this program declares such constants, so the
// call always warns that nothing changed and answers false.
bool ModValReparse();

}  // namespace Gleam
