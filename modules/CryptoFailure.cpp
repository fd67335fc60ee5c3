#include "modules/CryptoFailure.h"

#include <cctype>

#include <cryptopp/cryptlib.h>

#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "platform/DebugOutput.h"

namespace CryptoFailure {
namespace {

// Texts of this Crypto++ version that scripts know by other words. In a
// library text "%s" stands for a part that is kept in the script's text and
// "#" for a number that is dropped.
struct TextMapping {
  const char* library;
  const char* script;
};

const TextMapping kTexts[] = {
    {"DataDecryptor: cannot decrypt message with this passphrase",
     "DefaultDecryptor: cannot decrypt message with this passphrase"},
    {"DataDecryptorWithMAC: MAC check failed", "DefaultDecryptorWithMAC: MAC check failed"},
    {"%s: message length of # exceeds the maximum of # for this public key",
     "%s: message too long for this public key"},
};

// Matches text against a library pattern from the given positions; on a
// match `kept` holds what "%s" stood for. The kept part is as short as
// possible, so it stops at the first place where the rest matches.
bool Match(const char* pattern, const std::string& text, size_t at, std::string& kept) {
  for (; *pattern != '\0'; ++pattern) {
    if (pattern[0] == '%' && pattern[1] == 's') {
      for (size_t end = at; end <= text.size(); ++end) {
        if (Match(pattern + 2, text, end, kept)) {
          kept = text.substr(at, end - at);
          return true;
        }
      }
      return false;
    }
    if (*pattern == '#') {
      const size_t start = at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      if (at == start) return false;
      continue;
    }
    if (at >= text.size() || text[at] != *pattern) return false;
    ++at;
  }
  return at == text.size();
}

void ToDebugger(const std::string& text) { Q47Platform::OutputDebugStringA((text + "\n").c_str()); }

}  // namespace

std::string ScriptText(const std::string& libraryText) {
  for (const TextMapping& mapping : kTexts) {
    std::string kept;
    if (!Match(mapping.library, libraryText, 0, kept)) continue;
    std::string result = mapping.script;
    const size_t slot = result.find("%s");
    if (slot != std::string::npos) result.replace(slot, 2, kept);
    return result;
  }
  return libraryText;
}

std::string TextOf(const CryptoPP::Exception& error) { return ScriptText(error.GetWhat()); }

void Report(const std::string& text) {
  ToDebugger(text);
  ReportQuietly(text);
}

void ReportQuietly(const std::string& text) { throw CQ47Error("[Cryptographic ERROR] %s", text.c_str()); }

void Log(const std::string& text) {
  ToDebugger(text);
  GetLogManagerInstance()->Write("[Cryptographic ERROR] %s", text.c_str());
}

}  // namespace CryptoFailure
