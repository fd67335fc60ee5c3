/*
 * Turns points, vectors and rectangles into text and back. The float types share one reader, which
 * fills a zeroed array that is then copied into the fields, so missing components come out as 0.
 * Text output rounds to three decimals, so a value read back may differ slightly; the archive pair
 * hands the floats to the archive instead.
 */
#include "core/ValueTypes.h"

#include <cmath>
#include <cstdio>

#include "core/archive/Archive.h"

namespace {
// The longest finite float takes 44 characters with three decimals, so four with their spaces fit
// the buffer.
std::string Format(const char* format, double a, double b, double c = 0, double d = 0) {
  char text[256];
  snprintf(text, sizeof(text), format, a, b, c, d);
  return text;
}
}  // namespace

CPoint2i::CPoint2i(int x, int y) : x(x), y(y) {}

// sscanf leaves fields it does not reach untouched, so both start at 0.
CPoint2i::CPoint2i(const std::string& text) : x(0), y(0) { sscanf(text.c_str(), "%i %i", &x, &y); }

std::string CPoint2i::ToString() const {
  char text[64];
  snprintf(text, sizeof(text), "%i %i", x, y);
  return text;
}

CPoint2f::CPoint2f(float x, float y) : x(x), y(y) {}

bool ReadValueText(const char* text, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    float value = 0;
    int used = 0;
    // The %n gives the characters consumed, which moves the text on to the next number, and is not
    // counted in the result. With two numbers wanted, "5" ends in EOF and true, "5 x" in 0 and
    // false.
    const int read = std::sscanf(text, "%f%n", &value, &used);
    // EOF: nothing but white space is left, which ends the text early.
    if (read != 1) return read == EOF;
    out[i] = value;
    text += used;
  }
  return true;
}

CPoint2f::CPoint2f(const std::string& text) : x(0), y(0) {
  float c[2] = {0, 0};
  ReadValueText(text.c_str(), c, 2);
  x = c[0];
  y = c[1];
}

std::string CPoint2f::ToString() const { return Format("%.3f %.3f", x, y); }

CPoint2f CPoint2f::operator+(const CPoint2f& right) const { return CPoint2f(x + right.x, y + right.y); }

CPoint2f CPoint2f::operator-(const CPoint2f& right) const { return CPoint2f(x - right.x, y - right.y); }

CPoint2f CPoint2f::operator*(float s) const { return CPoint2f(x * s, y * s); }

CPoint2f CPoint2f::operator/(float s) const { return CPoint2f(x / s, y / s); }

CVector3f::CVector3f(const std::string& text) : CVector3f(text.c_str()) {}

CVector3f::CVector3f(const char* text) : x(0), y(0), z(0) {
  if (text) ReadVector(text, *this);
}

bool ReadVector(const char* text, CVector3f& out) {
  float c[3] = {0, 0, 0};
  const bool whole = ReadValueText(text, c, 3);
  // Assigned even on failure: "1 x 3" leaves (1, 0, 0) and returns false.
  out = CVector3f(c[0], c[1], c[2]);
  return whole;
}

std::string CVector3f::ToString() const { return Format("%.3f %.3f %.3f", x, y, z); }

bool IsFinite(const CVector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

CRect4f::CRect4f(float x1, float y1, float x2, float y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}

CRect4f::CRect4f(const std::string& text) : CRect4f(text.c_str()) {}

CRect4f::CRect4f(const char* text) : x1(0), y1(0), x2(0), y2(0) {
  if (!text) return;
  float c[4] = {0, 0, 0, 0};
  ReadValueText(text, c, 4);
  x1 = c[0];
  y1 = c[1];
  x2 = c[2];
  y2 = c[3];
}

std::string CRect4f::ToString() const { return Format("%.3f %.3f %.3f %.3f", x1, y1, x2, y2); }

CVectorValue::CVectorValue(const std::string& key, float x, float y, float z)
    : x(x), y(y), z(z), m_key(key) {}

bool CVectorValue::WriteValue(CArchive& archive) const {
  archive.Write(x);
  archive.WriteSpaces(1);
  archive.Write(y);
  archive.WriteSpaces(1);
  archive.Write(z);
  return true;
}

bool CVectorValue::ReadValue(CArchive& archive) {
  // Must keep the order of WriteValue, as the numbers carry no names.
  archive.Read(x);
  archive.Read(y);
  archive.Read(z);
  return true;
}
