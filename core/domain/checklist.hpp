#pragma once
// Checklist records as the logbook and the flight record carry them.
//
// The typed records (steps as they stood, overrides, runs) are not built yet:
// until they are, a checklist record and a run record are held as the JSON
// text they were read from and written back unchanged.

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::checklist {

// A vehicle's checklist as it stood when it armed, with every override.
using ChecklistRecord = encoding::json::RawJson;

// One checklist run as it stood when it ended, finished or left unfinished.
using RunRecord = encoding::json::RawJson;

}  // namespace tesmir_core::domain::checklist
