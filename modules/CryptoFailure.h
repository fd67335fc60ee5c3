#pragma once

#include <string>

namespace CryptoPP {
class Exception;
}

// How q47crypto reports what goes wrong in Crypto++. Every text here is one
// that did not come from the program: it goes through "%s", never as a
// format.
namespace CryptoFailure {

// The text scripts see for a library exception: the library's own, except
// where this version of Crypto++ words a failure differently from the texts
// scripts were written against.
std::string TextOf(const CryptoPP::Exception& error);
// Maps one library text (see TextOf).
std::string ScriptText(const std::string& libraryText);

// The text goes to the debugger output, then the script gets the error
// "[Cryptographic ERROR] <text>".
[[noreturn]] void Report(const std::string& text);
// The same error without the debugger line.
[[noreturn]] void ReportQuietly(const std::string& text);
// The text goes to the debugger output and to the log as
// "[Cryptographic ERROR] <text>"; the script goes on with nil or false.
void Log(const std::string& text);

}  // namespace CryptoFailure
