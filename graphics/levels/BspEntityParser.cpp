/*
 * Turns the entity text of a level into point lights in a single forward pass. AddLights pulls
 * tokens from NextToken, which leaves its result in m_kind and m_token, and gathers the pairs of
 * the current block until a closing brace hands them to MakeLight. The position never moves back,
 * so a second AddLights call on the same parser finds nothing.
 */
#include "graphics/levels/BspEntityParser.h"

#include <cstring>

using namespace irr;

namespace {

const float kDefaultLightRadius = 200.0f;

// The first match wins when a key occurs twice. The result points into the vector and holds only
// until that changes.
const std::string* Find(const std::vector<std::pair<std::string, std::string>>& pairs, const char* key) {
  for (const auto& pair : pairs) {
    if (pair.first == key) return &pair.second;
  }
  return nullptr;
}

const char* SkipSpaces(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

CBspEntityParser::CBspEntityParser(const char* text, size_t length) : m_text(text) {
  // An empty text may come with a null pointer, which memchr must not be given even for a length
  // of zero.
  const void* nul = length > 0 ? std::memchr(text, '\0', length) : nullptr;
  m_length = nul ? static_cast<const char*>(nul) - text : length;
}

void CBspEntityParser::NextToken() {
  while (m_position < m_length &&
         (m_text[m_position] == ' ' || m_text[m_position] == '\t' || m_text[m_position] == '\n')) {
    ++m_position;
  }
  if (m_position >= m_length) {
    m_kind = kEnd;
    return;
  }
  char c = m_text[m_position++];
  m_token.clear();
  if (c == '"') {
    const void* quote = std::memchr(m_text + m_position, '"', m_length - m_position);
    if (!quote) {
      // A quote without a partner ends the text; moving to the end makes later calls give kEnd
      // too.
      m_position = m_length;
      m_kind = kEnd;
      return;
    }
    size_t end = static_cast<const char*>(quote) - m_text;
    m_token.assign(m_text + m_position, end - m_position);
    m_position = end + 1;
    m_kind = kString;
  } else if (c == '{') {
    m_kind = kOpen;
  } else if (c == '}') {
    m_kind = kClose;
  }
}

void CBspEntityParser::AddLights(core::array<video::SLight>& lights) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (NextToken(); m_kind != kEnd; NextToken()) {
    if (m_kind == kOpen) {
      pairs.clear();
    } else if (m_kind == kClose) {
      const std::string* classname = Find(pairs, "classname");
      if (classname && *classname == "light") lights.push_back(MakeLight(pairs));
    } else {
      std::string key = m_token;
      NextToken();
      pairs.emplace_back(std::move(key), m_kind == kEnd ? std::string() : m_token);
      if (m_kind == kEnd) break;
    }
  }
}

video::SLight CBspEntityParser::MakeLight(const std::vector<std::pair<std::string, std::string>>& pairs) {
  video::SLight light;
  light.AmbientColor = video::SColorf(0, 0, 0, 1);
  light.DiffuseColor = video::SColorf(1, 1, 1, 1);
  light.SpecularColor = video::SColorf(1, 1, 1, 1);
  light.Radius = kDefaultLightRadius;
  light.CastShadows = true;
  light.Type = video::ELT_POINT;
  if (const std::string* origin = Find(pairs, "origin")) {
    f32 x = 0, y = 0, z = 0;
    const char* p = SkipSpaces(origin->c_str());
    p = SkipSpaces(core::fast_atof_move(p, x));
    p = SkipSpaces(core::fast_atof_move(p, y));
    core::fast_atof_move(p, z);
    // An origin of "64 128 32" gives the position (64, 32, 128).
    light.Position = core::vector3df(x, z, y);
  }
  if (const std::string* radius = Find(pairs, "light")) light.Radius = core::fast_atof(radius->c_str());
  return light;
}
