#pragma once

#include "import/updateoutcome.h"

#include <QString>

namespace tessaly::ui {

// A short text for the window saying what failed, or that more data is waiting; empty after an
// update that reached the end of the data.
QString updateMessage(const importer::UpdateOutcome &outcome);

} // namespace tessaly::ui
