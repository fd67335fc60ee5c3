#pragma once

#include <irrlicht.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Reads the entity text of a Quake-3 level and turns its "light" entities
// into point lights. The text is a list of blocks in braces, each holding
// quoted keys and values; keys and values may be of any length.
class CBspEntityParser {
 public:
  // The text ends at its length or at its first NUL byte.
  CBspEntityParser(const char* text, size_t length);

  // Appends one light per entity whose "classname" is exactly "light":
  // position from "origin" ("x y z", placed as (x, z, y) like the level's
  // vertices), radius from "light" or 200.
  void AddLights(irr::core::array<irr::video::SLight>& lights);

 private:
  enum TokenKind { kEnd, kString, kOpen, kClose };

  // Carriage returns are not white space: each becomes a token of its own
  // with an empty text, which keeps the kind of the token before it. Level
  // files written with them thus shift their keys and values, as they
  // always have.
  void NextToken();
  static irr::video::SLight MakeLight(const std::vector<std::pair<std::string, std::string>>& pairs);

  const char* m_text;
  size_t m_length;
  size_t m_position = 0;
  std::string m_token;
  // A stray character before the first brace must not read as the end.
  TokenKind m_kind = kOpen;
};
