#pragma once

#include <functional>
#include <string>

namespace TestSupport {

// How many times files in `folder` whose names hold `part`, or files made
// there unnamed, were opened while `work` ran, their creation included, as
// the kernel tells. A file a writer made and then
// opened again by its name may by then be another thing that a program put
// there: a pipe, which an open for writing waits on, or a link.
int CountOpens(const std::string& folder, const std::string& part, const std::function<void()>& work);

}  // namespace TestSupport
