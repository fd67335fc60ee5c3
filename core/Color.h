#pragma once

#include <string>

class CArchive;

// A colour of four channels from 0 to 1. Every channel passes the channel
// rule on its way in, so scripts may give either 0..1 or 0..255 values: a
// value above 1 is a byte value and is scaled by 1/255, a negative value (or
// one that is not a number) becomes 0. Copying keeps the channels as they are.
class CColor {
 public:
  CColor(float r = 0, float g = 0, float b = 0, float a = 0);
  // "%f %f %f %f"; channels the text does not give are 0.
  explicit CColor(const std::string& text);
  explicit CColor(const char* text);

  CColor operator*(float factor) const;

  void Set(float r, float g, float b, float a);
  void SetR(float r);
  void SetG(float g);
  void SetB(float b);
  void SetA(float a);
  float GetR() const { return m_r; }
  float GetG() const { return m_g; }
  float GetB() const { return m_b; }
  float GetA() const { return m_a; }

  // "%.2f %.2f %.2f %.2f"
  std::string ToString() const;

  // The four channels separated by blanks, without a line end.
  bool Write(CArchive& archive) const;
  bool Read(CArchive& archive);

  static float ApplyChannelRule(float value);

 private:
  float m_r, m_g, m_b, m_a;
};

// A keyed colour line, such as the fog's colour.
class CColorValue : public CColor {
 public:
  CColorValue(float r, float g, float b, float a, const char* key);
  CColorValue& operator=(const CColor& color);

  bool Write(CArchive& archive) const;
  bool Read(CArchive& archive);

  std::string m_key;
};
