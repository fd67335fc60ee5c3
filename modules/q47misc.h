#pragma once

#include <cstdint>
#include <string>

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptModule.h"

class CVector3f;

namespace Q47 {

// A line or box argument: a script table, refused with "bad argument" when the
// script passes anything else.
struct ScriptTable {
  LuaHandle value;
};

// The script module q47misc: points, vectors, rectangles, lines, boxes,
// colours, rotations, hex text and UUIDs. Values travel as value strings (and
// lines and boxes as tables of two); every call reads its texts into fresh
// values and answers a new result, keeping nothing.
class q47misc : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // points
  std::string pointCreate(float x, float y);
  std::string pointSubtract(const char* a, const char* b);
  std::string pointAdd(const char* a, const char* b);
  std::string pointMultiply(const char* a, float s);
  std::string pointDivide(const char* a, float s);
  std::string pointNegative(const char* a);
  std::string pointAbs(const char* a);
  bool pointLessThan(const char* a, const char* b);
  bool pointLessThanEqual(const char* a, const char* b);
  bool pointGreaterThan(const char* a, const char* b);
  bool pointGreaterThanEqual(const char* a, const char* b);
  bool pointEqual(const char* a, const char* b);
  double pointGetX(const char* a);
  double pointGetY(const char* a);

  // vectors
  std::string vectorCreate(float x, float y, float z);
  std::string vectorSubtract(const char* a, const char* b);
  std::string vectorAdd(const char* a, const char* b);
  std::string vectorMultiply(const char* a, float s);
  std::string vectorDivide(const char* a, float s);
  std::string vectorNegative(const char* a);
  std::string vectorAbs(const char* a);
  bool vectorLessThan(const char* a, const char* b);
  bool vectorLessThanEqual(const char* a, const char* b);
  bool vectorGreaterThan(const char* a, const char* b);
  bool vectorGreaterThanEqual(const char* a, const char* b);
  bool vectorEqual(const char* a, const char* b);
  std::string vectorCrossProduct(const char* a, const char* b);
  double vectorDotProduct(const char* a, const char* b);
  double vectorGetDistanceFrom(const char* a, const char* b);
  float vectorGetDistanceFromFast(const char* a, const char* b);
  double vectorGetDistanceSquaredFrom(const char* a, const char* b);
  double vectorGetLength(const char* a);
  float vectorGetLengthFast(const char* a);
  double vectorGetLengthSquared(const char* a);
  double vectorMax(const char* a);
  double vectorMaxAbs(const char* a);
  double vectorGetX(const char* a);
  double vectorGetY(const char* a);
  double vectorGetZ(const char* a);
  std::string vectorNormalise(const char* a);
  std::string vectorNormaliseFast(const char* a);

  // rectangles
  std::string rectCreate(float x1, float y1, float x2, float y2);
  std::string rectSubtract(const char* r, const char* q);
  std::string rectAdd(const char* r, const char* q);
  std::string rectMultiply(const char* r, float s);
  std::string rectDivide(const char* r, float s);
  std::string rectNegative(const char* r);
  std::string rectAbs(const char* r);
  bool rectLessThan(const char* r, const char* q);
  bool rectLessThanEqual(const char* r, const char* q);
  bool rectGreaterThan(const char* r, const char* q);
  bool rectGreaterThanEqual(const char* r, const char* q);
  bool rectEqual(const char* r, const char* q);
  bool rectIsPointInside(const char* r, const char* p);
  double rectGetX1(const char* r);
  double rectGetY1(const char* r);
  double rectGetX2(const char* r);
  double rectGetY2(const char* r);
  std::string rectGetUpperLeftPoint(const char* r);
  std::string rectGetUpperRightPoint(const char* r);
  std::string rectGetLowerLeftPoint(const char* r);
  std::string rectGetLowerRightPoint(const char* r);

  // lines and boxes
  LuaHandle lineCreate(const char* a, const char* b);
  std::string lineClosestPoint(ScriptTable line, const char* p);
  LuaHandle boxCreate(const char* a, const char* b);
  LuaHandle boxExtendBox(ScriptTable box, ScriptTable other);
  LuaHandle boxExtendPoint(ScriptTable box, const char* p);
  std::string boxGetCentre(ScriptTable box);
  std::string boxGetExtents(ScriptTable box);
  bool boxIntersectsBox(ScriptTable box, ScriptTable other);
  bool boxIntersectsLine(ScriptTable box, ScriptTable line);
  bool boxPointInside(ScriptTable box, const char* p);

  // colours
  std::string colorCreate(float r, float g, float b, float a);
  double colorGetR(const char* c);
  double colorGetG(const char* c);
  double colorGetB(const char* c);
  double colorGetA(const char* c);

  // rotations, rays, hex text, UUIDs
  std::string getLookAtRotations(const char* a, const char* b);
  std::string rotateVector(const char* p, const char* c, const char* r);
  std::string getOrientation(const char* r);
  std::string getOrientationCross(const char* r);
  std::string createRay(float x, float y);
  std::string convertStringToHex(const char* s);
  std::string convertHexToString(const char* h);
  std::string getUuid();

 private:
  // A new table of two vector texts, made on the calling thread's stack.
  LuaHandle MakeVectorPair(const char* firstKey, const CVector3f& first, const char* secondKey,
                           const CVector3f& second) const;
};

// The pixel of a screen fraction: truncated toward zero, and defined for every
// number (not-a-number is 0, values beyond the int range stop at its ends).
int PixelFromFraction(uint32_t size, float fraction);

// The fast approximations, bit for bit: the square root that halves the
// float's exponent and mantissa together, and the inverse square root with
// one refinement step.
float FastSquareRoot(double sumOfSquares);
float FastInverseSquareRoot(float s);

}  // namespace Q47

template <>
struct ScriptArgument<Q47::ScriptTable> {
  static constexpr const char* kScriptType = "table";
  static const char* Check(lua_State* L, int i) { return ScriptCheckType(L, i, LUA_TTABLE); }
  static Q47::ScriptTable Get(lua_State* L, int i) { return Q47::ScriptTable{ScriptGetHandle(L, i)}; }
};

// Registers Q47::q47misc into the manager's script state (global "q47misc").
void RegisterMiscModule(CScriptManager* manager);
