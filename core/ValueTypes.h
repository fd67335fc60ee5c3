#pragma once

#include <string>

class CArchive;

// Geometry values as they cross between scripts and the host: each has one
// text form, written with fixed decimals and read with scanf rules. A text
// that supplies fewer numbers leaves the other fields 0.

// The one reader of the float value texts (points, vectors, rectangles,
// colours): up to `count` numbers into `out` with scanf's "%f" rules, white
// space between them (also none), text after the last ignored. Components
// the text does not reach keep their values. False when the place of a
// component holds text that is no number ("1 x 3", "1 2 abc"): the
// components from there on keep their values too, as scanf leaves them.
bool ReadValueText(const char* text, float* out, int count);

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

  // Component by component, in float; a zero divisor gives the IEEE
  // infinities.
  CVector3f operator+(const CVector3f& right) const { return CVector3f(x + right.x, y + right.y, z + right.z); }
  CVector3f operator-(const CVector3f& right) const { return CVector3f(x - right.x, y - right.y, z - right.z); }
  CVector3f operator-() const { return CVector3f(-x, -y, -z); }
  CVector3f operator*(float s) const { return CVector3f(x * s, y * s, z * s); }
  CVector3f operator/(float s) const { return CVector3f(x / s, y / s, z / s); }
  CVector3f& operator+=(const CVector3f& right) { return *this = *this + right; }
  CVector3f& operator-=(const CVector3f& right) { return *this = *this - right; }

  float x, y, z;
};

// The vector of a text as the constructor reads it; false (with `out` as
// far as the numbers went) when a component's place holds a word.
bool ReadVector(const char* text, CVector3f& out);

inline float Dot(const CVector3f& a, const CVector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline CVector3f Cross(const CVector3f& a, const CVector3f& b) {
  return CVector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Whether no component is infinite or not a number.
bool IsFinite(const CVector3f& v);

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
