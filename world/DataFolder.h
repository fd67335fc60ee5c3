#pragma once

#include <string>

// The folder handling the world and the scenario share: both live in a folder
// named directory "/" name and carry that folder along when saved elsewhere.

// folder "/" name with uniform "/" separators.
std::string JoinDataPath(const std::string& folder, const std::string& name);

// Makes `folder` ready before a save into it. When it differs from the
// previous folder, the previous folder's files are copied into it; without a
// previous folder of its own (`hadFolder` false) the previous path would be
// the root of the disk, so nothing is copied. Either way the folder exists
// afterwards when it can be made.
void CarryDataFolder(bool hadFolder, const std::string& previousFolder, const std::string& folder);
