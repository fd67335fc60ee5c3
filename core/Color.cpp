/*
 * Turns numbers or text into colour channels and exchanges them with an archive. The value and
 * text constructors, the scaling operator and Read all end in Set, which runs each channel through
 * ApplyChannelRule. CColorValue puts its key in front of the same four channels.
 */
#include "core/Color.h"

#include <cstdio>

#include "core/ValueTypes.h"
#include "core/archive/Archive.h"

float CColor::ApplyChannelRule(float value) {
  // Exactly 1 is kept as full intensity, while 128 becomes about 0.502.
  if (value > 1) return value * (1.0f / 255.0f);
  // Comparisons with NaN are false, so the negated test catches it where `value < 0` would let it
  // through.
  if (!(value >= 0)) return 0;
  return value;
}

CColor::CColor(float r, float g, float b, float a) { Set(r, g, b, a); }

CColor::CColor(const std::string& text) : CColor(text.c_str()) {}

CColor::CColor(const char* text) {
  float c[4] = {0, 0, 0, 0};
  if (text) ReadValueText(text, c, 4);
  Set(c[0], c[1], c[2], c[3]);
}

CColor CColor::operator*(float factor) const {
  // The constructor applies the channel rule to each product: 0.5 times 4 gives 2, which is stored
  // as 2/255, about 0.008.
  return CColor(m_r * factor, m_g * factor, m_b * factor, m_a * factor);
}

void CColor::Set(float r, float g, float b, float a) {
  SetR(r);
  SetG(g);
  SetB(b);
  SetA(a);
}

void CColor::SetR(float r) { m_r = ApplyChannelRule(r); }
void CColor::SetG(float g) { m_g = ApplyChannelRule(g); }
void CColor::SetB(float b) { m_b = ApplyChannelRule(b); }
void CColor::SetA(float a) { m_a = ApplyChannelRule(a); }

std::string CColor::ToString() const {
  char text[256];
  snprintf(text, sizeof(text), "%.2f %.2f %.2f %.2f", m_r, m_g, m_b, m_a);
  return text;
}

bool CColor::Write(CArchive& archive) const {
  archive.Write(m_r);
  archive.WriteSpaces(1);
  archive.Write(m_g);
  archive.WriteSpaces(1);
  archive.Write(m_b);
  archive.WriteSpaces(1);
  archive.Write(m_a);
  return true;
}

bool CColor::Read(CArchive& archive) {
  float r = m_r, g = m_g, b = m_b, a = m_a;
  archive.Read(r);
  archive.Read(g);
  archive.Read(b);
  archive.Read(a);
  Set(r, g, b, a);
  return true;
}

CColorValue::CColorValue(float r, float g, float b, float a, const char* key)
    : CColor(r, g, b, a), m_key(key ? key : "") {}

CColorValue& CColorValue::operator=(const CColor& color) {
  // Assigns the channels alone; m_key stays, so the line keeps its key.
  CColor::operator=(color);
  return *this;
}

bool CColorValue::Write(CArchive& archive) const {
  archive.Write(m_key);
  archive.WriteSpaces(1);
  CColor::Write(archive);
  archive.NewLine(0);
  return true;
}

bool CColorValue::Read(CArchive& archive) {
  archive.Expect(m_key);
  return CColor::Read(archive);
}
