#pragma once

#include <string>

class CArchive;

// Geometry values as they cross between scripts and the host: each has one
// text form, written with fixed decimals and read with scanf rules. A text
// that supplies fewer numbers leaves the other fields 0.

class CPoint2i {
 public:
  CPoint2i(int x = 0, int y = 0);
  // "%i" rules: 0x10 is 16 and 010 is 8.
  explicit CPoint2i(const std::string& text);
  std::string ToString() const;

  int x, y;
};

class CPoint2f {
 public:
  CPoint2f(float x = 0, float y = 0);
  explicit CPoint2f(const std::string& text);
  std::string ToString() const;

  // Component by component; a zero divisor gives the IEEE infinities.
  CPoint2f operator+(const CPoint2f& right) const;
  CPoint2f operator-(const CPoint2f& right) const;
  CPoint2f operator*(float s) const;
  CPoint2f operator/(float s) const;

  float x, y;
};

class CVector3f {
 public:
  // Inline: geometry and scene code make these by the million.
  CVector3f(float x = 0, float y = 0, float z = 0) : x(x), y(y), z(z) {}
  explicit CVector3f(const std::string& text);
  explicit CVector3f(const char* text);
  std::string ToString() const;

  float x, y, z;
};

// (x1, y1) is the upper-left corner, (x2, y2) the lower-right one.
class CRect4f {
 public:
  CRect4f(float x1 = 0, float y1 = 0, float x2 = 0, float y2 = 0);
  explicit CRect4f(const std::string& text);
  explicit CRect4f(const char* text);
  std::string ToString() const;

  CPoint2f GetUpperLeftPoint() const { return CPoint2f(x1, y1); }
  CPoint2f GetUpperRightPoint() const { return CPoint2f(x2, y1); }
  CPoint2f GetLowerLeftPoint() const { return CPoint2f(x1, y2); }
  CPoint2f GetLowerRightPoint() const { return CPoint2f(x2, y2); }

  float x1, y1, x2, y2;
};

// Three floats under a record key ("-Position", "-Rotation", "-Scale"). The
// owner writes the key and the line end around the value.
class CVectorValue {
 public:
  explicit CVectorValue(const std::string& key = std::string(), float x = 0, float y = 0, float z = 0);

  bool WriteValue(CArchive& archive) const;
  bool ReadValue(CArchive& archive);

  float x, y, z;
  std::string m_key;
};
