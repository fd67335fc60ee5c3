#pragma once

#include <string>

// The text of a Windows Sockets error: the code's name, a colon and what it
// means; "Unknown socket error: %i" for a code without a text.
std::string GetSocketErrorText(int code);
// The text of the calling thread's last socket failure.
std::string GetSocketErrorText();
