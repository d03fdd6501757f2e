// What the standard streams carry on POSIX systems: nothing, as a read of a
// file descriptor hands on its bytes as they are.
#pragma once

namespace console {

struct platform_input {};

}  // namespace console
