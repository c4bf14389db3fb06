// The record-size messages that the desktop application shows at start.
#pragma once

#include <string>
#include <vector>

namespace kb::bank {

// One message per record type whose compiled size differs from its file size, in the order
// the start-up check shows them; empty when every size is right (the normal case, since the
// sizes are also checked at compile time).
std::vector<std::string> RecordSizeMessages();

}  // namespace kb::bank
