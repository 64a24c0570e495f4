// Hex is header-only (a borrowed view and its formatter); this unit checks that
// the header stands on its own.
#include "core/encoding/hex.hpp"
