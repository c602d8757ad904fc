#pragma once

#include "acquisition/portdescription.h"

#include <QString>

// The rich text of the port information panel, in the language installed at the time of
// the call. Every value that comes from a device is escaped, so a device name cannot
// inject markup into the panel.
namespace PortInfoText {

// Plain text "No serial ports detected" when `ports` is empty, otherwise HTML.
QString build(const PortDescriptions &ports);

} // namespace PortInfoText
