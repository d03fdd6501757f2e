// What the standard streams carry on Windows: the state of text typed on a
// console, which arrives in UTF-16 and goes on in UTF-8.
#pragma once

#include "console/console_text.hpp"

namespace console {

using platform_input = typed_text;

}  // namespace console
