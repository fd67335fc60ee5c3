#pragma once

#include <string>

namespace Platform {

// True when both paths name one existing file, through links (symbolic or
// hard) included: writing to one would overwrite the other.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace Platform
