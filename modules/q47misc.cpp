/*
 * Does arithmetic, comparison and geometry on values that scripts pass as text. A call parses its
 * texts into points, vectors, rectangles or colours, computes, and answers a new text, number or
 * truth value, so the inputs are never changed. Small templates split a value into an array of
 * floats and join it again, which lets one comparison or mapping rule serve the three shapes.
 * Lines and boxes arrive as Lua tables of two vector texts and leave the same way through
 * MakeVectorPair. The picking ray is the exception to plain value work: it reads the graphics
 * engine and the world's active camera, under the world lock. The registration function at the end
 * binds each method to its script name and help text.
 */
#include "modules/q47misc.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "core/ScreenFraction.h"
#include "host/script/ScriptManager.h"
#include "core/Color.h"
#include "core/Geometry.h"
#include "core/Uuid.h"
#include "core/ValueTypes.h"
#include "modules/HexText.h"
#include "world/WorldManager.h"

namespace {

// --- reading and writing value strings -------------------------------------------

CPoint2f ReadPoint(const char* text) { return CPoint2f(std::string(text)); }
// The readers have separate names instead of being overloads so that they can be handed to Add,
// Negate and the like as the read argument; the reader's return type is what tells the template
// which T it works on.
CVector3f ReadVector(const char* text) { return CVector3f(text); }
// Passing this reader, as in Add(r, q, ReadRect), makes T a CRect4f and so selects the
// four-component Split, Join and ToText.
CRect4f ReadRect(const char* text) { return CRect4f(text); }

// Scans over an existing vector: the components the text does not supply keep
// their values, which is how a line's end or a box's maximum inherits from the
// first text.
void ReadVectorOver(CVector3f& vector, const char* text) { sscanf(text, "%f %f %f", &vector.x, &vector.y, &vector.z); }

// Overloads under one name, so that the templates below can format a result without knowing which
// type they hold.
std::string ToText(const CPoint2f& p) { return p.ToString(); }
std::string ToText(const CVector3f& v) { return v.ToString(); }
std::string ToText(const CRect4f& r) { return r.ToString(); }

// --- component rules shared by points, vectors and rectangles ------------------------

template <size_t N>
using Components = std::array<float, N>;

// Split and Join must list the components in the same order; a mismatch would still compile and
// would silently swap coordinates in the results of Map and Combine.
Components<2> Split(const CPoint2f& p) { return {p.x, p.y}; }
Components<3> Split(const CVector3f& v) { return {v.x, v.y, v.z}; }
// A rectangle is four plain numbers here, so the component rules apply to both corners alike and
// know nothing of width or height.
Components<4> Split(const CRect4f& r) { return {r.x1, r.y1, r.x2, r.y2}; }

// The array length alone selects the overload: two floats make a point, three a vector, four a
// rectangle. A further type with one of these lengths could not be given its own Join by the same
// argument.
CPoint2f Join(const Components<2>& c) { return CPoint2f(c[0], c[1]); }
CVector3f Join(const Components<3>& c) { return CVector3f(c[0], c[1], c[2]); }
CRect4f Join(const Components<4>& c) { return CRect4f(c[0], c[1], c[2], c[3]); }

// Holds when the test holds for each pair of components, and stops at the first pair that fails. A
// not-a-number component fails <, > and == alike, so a value that contains one is neither less
// than, greater than nor equal to anything, itself included.
template <size_t N, class Test>
bool Every(const Components<N>& a, const Components<N>& b, Test test) {
  for (size_t i = 0; i < N; ++i)
    if (!test(a[i], b[i])) return false;
  return true;
}

// Less, greater and equal hold only when they hold for every component; the
// "or equal" forms are that test or exact equality, not the component-wise <=.
template <class T>
bool Less(const T& a, const T& b) {
  // With a = (1, 5) and b = (2, 3) the first pair passes and the second fails, so a is not less
  // than b; Greater fails at the first pair, so neither order holds.
  return Every(Split(a), Split(b), [](float l, float r) { return l < r; });
}
// Not the opposite of Less: two values can fail both tests and also be unequal, so code must not
// replace one test with the negation of the other.
template <class T>
bool Greater(const T& a, const T& b) {
  return Every(Split(a), Split(b), [](float l, float r) { return l > r; });
}
// Exact float comparison with no tolerance. The parsed numbers are compared, not the texts, and
// zero equals negative zero.
template <class T>
bool Equal(const T& a, const T& b) {
  return Every(Split(a), Split(b), [](float l, float r) { return l == r; });
}

// Applies the operation to one component at a time. Split returns an array by value, so the work
// is done on a copy and the argument stays as it was.
template <class T, class Operation>
T Map(const T& value, Operation operation) {
  auto c = Split(value);
  // The loop variable has to be a reference; by value the results would be dropped and Join would
  // return the input unchanged.
  for (float& component : c) component = operation(component);
  return Join(c);
}

// The two-operand counterpart of Map: component i of the result depends on component i of a and b
// and on nothing else.
template <class T, class Operation>
T Combine(const T& a, const T& b, Operation operation) {
  // This array is both the left operand and the result. That works because each element is read
  // before it is overwritten and no later step looks back at it.
  auto l = Split(a);
  const auto r = Split(b);
  // The left operand goes first, which subtraction relies on: (5, 7) with (2, 3) gives (3, 4).
  for (size_t i = 0; i < l.size(); ++i) l[i] = operation(l[i], r[i]);
  return Join(l);
}

// Negative zero is not below zero and keeps its sign.
float Abs(float v) { return v < 0 ? v * -1.0f : v; }

// Reads both texts with the given reader, combines them and formats the sum. Add, Subtract, Scale
// and Divide serve the rectangle functions; points and vectors use the operators of their own
// types.
template <class T>
std::string Add(const char* a, const char* b, T (*read)(const char*)) {
  return ToText(Combine(read(a), read(b), [](float l, float r) { return l + r; }));
}
template <class T>
std::string Subtract(const char* a, const char* b, T (*read)(const char*)) {
  return ToText(Combine(read(a), read(b), [](float l, float r) { return l - r; }));
}
// The factor is captured by value and applied to each component in float arithmetic.
template <class T>
std::string Scale(const char* a, float s, T (*read)(const char*)) {
  return ToText(Map(read(a), [s](float v) { return v * s; }));
}
// Follows floating-point division: with s = 0 a nonzero component becomes an infinity and a zero
// component becomes not-a-number. Nothing is thrown, so the script gets these as text.
template <class T>
std::string Divide(const char* a, float s, T (*read)(const char*)) {
  return ToText(Map(read(a), [s](float v) { return v / s; }));
}
// A zero component comes out as negative zero, because the sign bit is flipped whatever the
// magnitude.
template <class T>
std::string Negate(const char* a, T (*read)(const char*)) {
  return ToText(Map(read(a), [](float v) { return -v; }));
}
// Abs can be passed by its bare name because it has a single float overload; a second overload of
// it in this namespace would leave the template unable to tell which one is meant.
template <class T>
std::string Absolute(const char* a, T (*read)(const char*)) {
  return ToText(Map(read(a), Abs));
}

// The basis of the length and distance functions. One factor of each product is widened first, so
// the multiplication is done in double: the product of two floats is then exact and cannot
// overflow. A component of 1e20 squares to 1e40, which is beyond the range of float.
double SumOfSquares(const CVector3f& v) {
  return static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z;
}

// The largest of three as the comparisons fall: x when it beats y and z, else
// z, and so on; not-a-number values therefore land where the tests send them.
double LargestOf(float x, float y, float z) {
  // For (1, 5, 3), x does not beat y, so y meets z and 5 is returned. With not-a-number in y the
  // first test fails and so does the next, so (9, nan, 2) gives 2; with it in x, the larger of y
  // and z is returned.
  if (x > y) return x > z ? x : z;
  return y > z ? y : z;
}

// --- lines and boxes -------------------------------------------------------------------

struct VectorPair {
  // The start and end of a line, or the minimum and maximum corner of a box. Nothing here sorts
  // them, so first may be larger than second in some or all components.
  CVector3f first, second;
};

// Missing or non-string fields throw the handle layer's exception, which
// reaches the script call layer as any failure of a module function does.
VectorPair ReadPair(const Q47::ScriptTable& table, const char* firstKey, const char* secondKey) {
  // The braces fix the order of evaluation: the first key is read before the second, so when both
  // fields are missing the failure comes from the first. Other keys in the table are not looked
  // at.
  return VectorPair{CVector3f(table.value.GetByName(firstKey).GetString()),
                    CVector3f(table.value.GetByName(secondKey).GetString())};
}
// These key names must stay the same as those lineCreate writes, or a line made by this module
// could not be read back by it.
VectorPair ReadLine(const Q47::ScriptTable& table) { return ReadPair(table, "start", "end"); }
// The same pairing holds with boxCreate and the two extend functions. As the keys differ from a
// line's, a line table passed as a box fails on the missing "min" field.
VectorPair ReadBox(const Q47::ScriptTable& table) { return ReadPair(table, "min", "max"); }

}  // namespace

namespace Q47 {

// --- fast approximations -------------------------------------------------------------

float FastSquareRoot(double sumOfSquares) {
  // Halves the logarithm of the number by way of its bits. A positive float's bit pattern grows
  // roughly as its base-2 logarithm, offset by the pattern of 1.0, which is 0x3F800000; removing
  // the offset, halving and restoring it gives the pattern of a value near the root. The result
  // runs from about exact, at powers of four, to about 6 percent high.
  const float f = static_cast<float>(sumOfSquares);
  int32_t i;
  // Copying the bytes is the defined way to see a float's bits; reading it through an integer
  // pointer would break the language's aliasing rules. It relies on float being 32 bits wide.
  std::memcpy(&i, &f, sizeof i);
  // The subtraction wraps unsigned; the shift keeps the sign (an arithmetic
  // shift, as GCC and Clang define it for signed values).
  const int32_t biased = static_cast<int32_t>(static_cast<uint32_t>(i) - 0x3F800000u);
  // For 25 the pattern 0x41C80000 less the offset is 0x02480000, half of that is 0x01240000, and
  // adding the offset gives 0x40A40000, which is 5.125. For 0.25 the difference is negative, hence
  // the need for a shift that keeps the sign; it ends at 0x3F000000, exactly 0.5. The sum is
  // unsigned so that a negative half wraps instead of overflowing.
  const uint32_t bits = static_cast<uint32_t>(biased >> 1) + 0x3F800000u;
  float result;
  std::memcpy(&result, &bits, sizeof result);
  // An input of zero does not give zero: its pattern ends at 0x1FC00000, about 8.1e-20. A caller
  // that wants to know whether a vector is zero must test the components or the squared length.
  return result;
}

// Makes a first guess from the bits, as FastSquareRoot does, and then improves it with one
// correction step. Meant for positive input; vectorNormaliseFast passes a sum of squares, which
// cannot be negative.
float FastInverseSquareRoot(float s) {
  uint32_t u;
  std::memcpy(&u, &s, sizeof u);
  // The constant is three times the pattern of 1.0, because the logarithm of the inverse root is
  // minus half the logarithm of s: the pattern wanted is (3 * one - u) / 2. For s = 25 this is
  // (0xBE800000 - 0x41C80000) >> 1 = 0x3E5C0000, or 0.21484375, against the true 0.2.
  const uint32_t g = (0xBE800000u - u) >> 1;
  float y0;
  std::memcpy(&y0, &g, sizeof y0);
  // When the guess is exact, s * y0 * y0 is 1 and the factor is 1.47 - 0.47 = 1, so the two
  // constants must keep a difference of one. For s = 25 the product is about 1.154, the factor
  // about 0.9276 and the result about 0.1993. For s = 0 the guess is large but finite, so the
  // result is finite too.
  return y0 * (1.47f - 0.47f * s * y0 * y0);
}

// Turns a fraction of a size into a whole pixel position and gives a defined result for every
// float, including infinities and not-a-number. The fraction is not limited to 0 to 1, so the
// result may be negative or beyond the size.
int PixelFromFraction(uint32_t size, float fraction) {
  // Computed in double, which holds every 32-bit size exactly; a float would already round sizes
  // above 16777216.
  const double pixel = static_cast<double>(size) * fraction;
  // Has to be tested apart, because not-a-number fails both range tests below and would reach the
  // cast, where converting it to int is undefined.
  if (std::isnan(pixel)) return 0;
  // Converting a double that does not fit an int is undefined behaviour, so values at or past
  // either limit are clamped before the cast: a size of 4294967295 with fraction 1 gives INT_MAX.
  if (pixel >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (pixel <= static_cast<double>(INT_MIN)) return INT_MIN;
  // Truncates towards zero: size 3 at 0.5 is 1.5 and gives 1, and a product of -0.96 gives 0. A
  // fraction of 1 gives the size itself, one past the last pixel index when pixels count from 0.
  return static_cast<int>(pixel);
}

// --- points ----------------------------------------------------------------------------

std::string q47misc::pointCreate(float x, float y) { return CPoint2f(x, y).ToString(); }
// As in the other functions that answer text, the result is rounded to the printed decimals. A
// script that feeds one result into the next call therefore continues from the rounded value, not
// from the float computed here.
std::string q47misc::pointSubtract(const char* a, const char* b) { return (ReadPoint(a) - ReadPoint(b)).ToString(); }
std::string q47misc::pointAdd(const char* a, const char* b) { return (ReadPoint(a) + ReadPoint(b)).ToString(); }
std::string q47misc::pointMultiply(const char* a, float s) { return (ReadPoint(a) * s).ToString(); }
// The divisor is not checked, so zero goes through to the point's own division.
std::string q47misc::pointDivide(const char* a, float s) { return (ReadPoint(a) / s).ToString(); }
// Goes through the shared component rule, where the matching vector function uses the vector's own
// minus operator.
std::string q47misc::pointNegative(const char* a) { return Negate(a, ReadPoint); }
std::string q47misc::pointAbs(const char* a) { return Absolute(a, ReadPoint); }
bool q47misc::pointLessThan(const char* a, const char* b) { return Less(ReadPoint(a), ReadPoint(b)); }
bool q47misc::pointLessThanEqual(const char* a, const char* b) {
  // The texts are parsed again for the second test, and only when the first one fails. Testing
  // each component with <= would be a different rule: it would accept (1, 2) against (1, 3), which
  // this rejects.
  return Less(ReadPoint(a), ReadPoint(b)) || Equal(ReadPoint(a), ReadPoint(b));
}
bool q47misc::pointGreaterThan(const char* a, const char* b) { return Greater(ReadPoint(a), ReadPoint(b)); }
bool q47misc::pointGreaterThanEqual(const char* a, const char* b) {
  // Mirrors pointLessThanEqual, so a pair of points may fail both functions, as (1, 5) and (2, 3)
  // do.
  return Greater(ReadPoint(a), ReadPoint(b)) || Equal(ReadPoint(a), ReadPoint(b));
}
bool q47misc::pointEqual(const char* a, const char* b) { return Equal(ReadPoint(a), ReadPoint(b)); }
// The number getters hand back the stored float widened to double and skip the text step, so they
// are not rounded to the printed decimals.
double q47misc::pointGetX(const char* a) { return ReadPoint(a).x; }
double q47misc::pointGetY(const char* a) { return ReadPoint(a).y; }

// --- vectors ---------------------------------------------------------------------------

std::string q47misc::vectorCreate(float x, float y, float z) { return CVector3f(x, y, z).ToString(); }
std::string q47misc::vectorSubtract(const char* a, const char* b) { return (ReadVector(a) - ReadVector(b)).ToString(); }
std::string q47misc::vectorAdd(const char* a, const char* b) { return (ReadVector(a) + ReadVector(b)).ToString(); }
std::string q47misc::vectorMultiply(const char* a, float s) { return (ReadVector(a) * s).ToString(); }
std::string q47misc::vectorDivide(const char* a, float s) { return (ReadVector(a) / s).ToString(); }
// Uses the vector's own unary minus; the other sign-related function, vectorAbs, goes through the
// shared Map rule.
std::string q47misc::vectorNegative(const char* a) { return (-ReadVector(a)).ToString(); }
std::string q47misc::vectorAbs(const char* a) { return Absolute(a, ReadVector); }
bool q47misc::vectorLessThan(const char* a, const char* b) { return Less(ReadVector(a), ReadVector(b)); }
bool q47misc::vectorLessThanEqual(const char* a, const char* b) {
  // The same rule as for points, over three components: strictly less in x, y and z, or exactly
  // equal in them. Equality in one component and less in the others satisfies neither half.
  return Less(ReadVector(a), ReadVector(b)) || Equal(ReadVector(a), ReadVector(b));
}
bool q47misc::vectorGreaterThan(const char* a, const char* b) { return Greater(ReadVector(a), ReadVector(b)); }
bool q47misc::vectorGreaterThanEqual(const char* a, const char* b) {
  return Greater(ReadVector(a), ReadVector(b)) || Equal(ReadVector(a), ReadVector(b));
}
bool q47misc::vectorEqual(const char* a, const char* b) { return Equal(ReadVector(a), ReadVector(b)); }

std::string q47misc::vectorCrossProduct(const char* a, const char* b) {
  // The order of the operands matters: swapping a and b reverses the direction of a cross product.
  return Cross(ReadVector(a), ReadVector(b)).ToString();
}

// The number results keep the precision of the sum; only the fast forms are
// floats.
double q47misc::vectorDotProduct(const char* a, const char* b) {
  // Parsed once into locals because each vector is used three times in the sum.
  const CVector3f l = ReadVector(a), r = ReadVector(b);
  // Widened before multiplying, as in SumOfSquares, so the products are exact and large components
  // do not overflow: (1, 2, 3) with (4, 5, 6) gives 4 + 10 + 18 = 32.
  return static_cast<double>(l.x) * r.x + static_cast<double>(l.y) * r.y + static_cast<double>(l.z) * r.z;
}
double q47misc::vectorGetDistanceFrom(const char* a, const char* b) {
  // The difference is held in a CVector3f and so in floats; the double precision starts with the
  // squares. For points far from the origin the rounding of their coordinates decides how fine a
  // distance can be told.
  return std::sqrt(SumOfSquares(ReadVector(a) - ReadVector(b)));
}
float q47misc::vectorGetDistanceFromFast(const char* a, const char* b) {
  // The same sum of squares as the exact form, with just the root replaced. FastSquareRoot narrows
  // it to float first, so a sum beyond the range of float is not kept as it is in the exact form.
  return FastSquareRoot(SumOfSquares(ReadVector(a) - ReadVector(b)));
}
// Leaves out the root, which is enough for comparing distances as long as the limit is squared
// too: to test for less than 5, compare with 25.
double q47misc::vectorGetDistanceSquaredFrom(const char* a, const char* b) {
  return SumOfSquares(ReadVector(a) - ReadVector(b));
}
double q47misc::vectorGetLength(const char* a) { return std::sqrt(SumOfSquares(ReadVector(a))); }
// Because the approximation of zero is a tiny positive number, the zero vector does not answer
// exactly 0 here, while vectorGetLength does.
float q47misc::vectorGetLengthFast(const char* a) { return FastSquareRoot(SumOfSquares(ReadVector(a))); }
double q47misc::vectorGetLengthSquared(const char* a) { return SumOfSquares(ReadVector(a)); }
// Compares signed values: "-5 2 1" gives 2, where vectorMaxAbs gives 5.
double q47misc::vectorMax(const char* a) {
  const CVector3f v = ReadVector(a);
  return LargestOf(v.x, v.y, v.z);
}
double q47misc::vectorMaxAbs(const char* a) {
  const CVector3f v = ReadVector(a);
  // Zero and not-a-number both take the second branch, since neither is greater than zero. Zero
  // thus changes its sign bit, which Abs leaves alone, but it still compares equal to zero.
  auto magnitude = [](float c) { return c > 0 ? c : -c; };
  return LargestOf(magnitude(v.x), magnitude(v.y), magnitude(v.z));
}
double q47misc::vectorGetX(const char* a) { return ReadVector(a).x; }
double q47misc::vectorGetY(const char* a) { return ReadVector(a).y; }
double q47misc::vectorGetZ(const char* a) { return ReadVector(a).z; }

// The zero vector is not treated apart: its components become not-a-number.
std::string q47misc::vectorNormalise(const char* a) {
  const CVector3f v = ReadVector(a);
  // The root and the division are done in double and narrowed once at the end: "3 4 0" has the sum
  // 25 and the factor 0.2, giving 0.6, 0.8 and 0. For the zero vector the factor is infinite, and
  // zero times infinity is what makes the components not-a-number.
  const float inverse = static_cast<float>(1.0 / std::sqrt(SumOfSquares(v)));
  return (v * inverse).ToString();
}

std::string q47misc::vectorNormaliseFast(const char* a) {
  const CVector3f v = ReadVector(a);
  // The factor for a zero vector is finite, so its components stay zero, unlike in
  // vectorNormalise. For "3 4 0" the factor is about 0.1993 instead of 0.2, so the result is
  // slightly shorter than 1.
  const float k = FastInverseSquareRoot(static_cast<float>(SumOfSquares(v)));
  return (v * k).ToString();
}

// --- rectangles ------------------------------------------------------------------------

std::string q47misc::rectCreate(float x1, float y1, float x2, float y2) { return CRect4f(x1, y1, x2, y2).ToString(); }
// Subtracts corner from corner and does not cut one area out of another: "10 10 20 20" less "1 1 1
// 1" is "9 9 19 19".
std::string q47misc::rectSubtract(const char* r, const char* q) { return Subtract(r, q, ReadRect); }
std::string q47misc::rectAdd(const char* r, const char* q) { return Add(r, q, ReadRect); }
// Scales the corners about the origin, so the position moves along with the size: "10 10 20 20"
// times 2 is "20 20 40 40".
std::string q47misc::rectMultiply(const char* r, float s) { return Scale(r, s, ReadRect); }
std::string q47misc::rectDivide(const char* r, float s) { return Divide(r, s, ReadRect); }
// Flipping the signs also reverses the order of the corners: "1 2 3 4" becomes "-1 -2 -3 -4",
// whose first corner now has the larger coordinates. They are not sorted again, which matters to
// rectIsPointInside.
std::string q47misc::rectNegative(const char* r) { return Negate(r, ReadRect); }
std::string q47misc::rectAbs(const char* r) { return Absolute(r, ReadRect); }

// Rectangles order by one corner each: the upper-left for less, the
// lower-right for greater.
bool q47misc::rectLessThan(const char* r, const char* q) {
  // The lower-right corners play no part here, so the sizes of the rectangles do not affect the
  // answer.
  return Less(ReadRect(r).GetUpperLeftPoint(), ReadRect(q).GetUpperLeftPoint());
}
// The two halves look at different things: the first at one corner, the second at both. "0 0 5 5"
// against "0 0 9 9" is therefore false, since the upper-left corners are equal and not less, and
// the rectangles differ.
bool q47misc::rectLessThanEqual(const char* r, const char* q) { return rectLessThan(r, q) || rectEqual(r, q); }
bool q47misc::rectGreaterThan(const char* r, const char* q) {
  // As this looks at the other corner than rectLessThan, both can hold at once: "0 0 10 10" is
  // less than "1 1 5 5" by its upper-left corner and greater by its lower-right one.
  return Greater(ReadRect(r).GetLowerRightPoint(), ReadRect(q).GetLowerRightPoint());
}
bool q47misc::rectGreaterThanEqual(const char* r, const char* q) {
  return rectGreaterThan(r, q) || rectEqual(r, q);
}
// Unlike the two orderings, equality takes in both corners and asks for exact float equality.
bool q47misc::rectEqual(const char* r, const char* q) { return Equal(ReadRect(r), ReadRect(q)); }

// In the point sense: inside, or exactly on the upper-left or lower-right corner.
bool q47misc::rectIsPointInside(const char* r, const char* p) {
  const CRect4f rect = ReadRect(r);
  const CPoint2f point = ReadPoint(p), upperLeft = rect.GetUpperLeftPoint(), lowerRight = rect.GetLowerRightPoint();
  // For "0 0 10 10" the point "5 5" passes both halves and "0 0" passes through equality, but "0
  // 5" fails: its x is not greater than 0 and the point is not equal to the corner. With the
  // corners in reverse order, as in "10 10 0 0", no point passes both halves.
  return (Greater(point, upperLeft) || Equal(point, upperLeft)) && (Less(point, lowerRight) || Equal(point, lowerRight));
}

// The edge getters return the stored component as given; x1 is not made the smaller of the two.
double q47misc::rectGetX1(const char* r) { return ReadRect(r).x1; }
double q47misc::rectGetY1(const char* r) { return ReadRect(r).y1; }
double q47misc::rectGetX2(const char* r) { return ReadRect(r).x2; }
double q47misc::rectGetY2(const char* r) { return ReadRect(r).y2; }
std::string q47misc::rectGetUpperLeftPoint(const char* r) { return ReadRect(r).GetUpperLeftPoint().ToString(); }
// The mixed corners take one coordinate from each given corner, so for a rectangle with reversed
// corners the names upper, lower, left and right no longer match the positions.
std::string q47misc::rectGetUpperRightPoint(const char* r) { return ReadRect(r).GetUpperRightPoint().ToString(); }
std::string q47misc::rectGetLowerLeftPoint(const char* r) { return ReadRect(r).GetLowerLeftPoint().ToString(); }
std::string q47misc::rectGetLowerRightPoint(const char* r) { return ReadRect(r).GetLowerRightPoint().ToString(); }

// --- lines and boxes -------------------------------------------------------------------

LuaHandle q47misc::MakeVectorPair(const char* firstKey, const CVector3f& first, const char* secondKey,
                                  const CVector3f& second) const {
  // The table is built in the Lua state the manager gives for the current call, not in one kept by
  // this object.
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  // The new table lies on top of the stack. Pushing a key and a value puts it third from the top,
  // hence the index -3 below, and lua_settable pops both again, so the second pair finds the table
  // at the same place.
  lua_newtable(L);
  // Kept in named strings so that the pointers from c_str stay valid until Lua has made its own
  // copies in lua_pushstring.
  const std::string firstText = first.ToString(), secondText = second.ToString();
  lua_pushstring(L, firstKey);
  lua_pushstring(L, firstText.c_str());
  lua_settable(L, -3);
  lua_pushstring(L, secondKey);
  lua_pushstring(L, secondText.c_str());
  lua_settable(L, -3);
  // After the two assignments the table is on top again, so the top index is its index. The handle
  // is made while the table is still on the stack, because a return value is built before the
  // local stack guard is destroyed.
  return ScriptGetHandle(L, lua_gettop(L));
}

LuaHandle q47misc::lineCreate(const char* a, const char* b) {
  // The end starts as a full copy of the start, and this has to come before the scan below, which
  // overwrites just the components it finds.
  CVector3f start = ReadVector(a), end = start;
  // With a = "1 2 3" and b = "5" the scan sets x and stops, giving the end "5 2 3". Scanning stops
  // at the first piece that is not a number, so components can be inherited only from the end of
  // the list, never x alone.
  ReadVectorOver(end, b);
  return MakeVectorPair("start", start, "end", end);
}

std::string q47misc::lineClosestPoint(ScriptTable line, const char* p) {
  const VectorPair segment = ReadLine(line);
  // The stored ends are passed in the order start, end, and the free point last.
  return LineClosestPoint(segment.first, segment.second, ReadVector(p)).ToString();
}

LuaHandle q47misc::boxCreate(const char* a, const char* b) {
  CVector3f min = ReadVector(a), max = min;
  // The maximum inherits from the minimum, so a = "0 0 0" with b = "4" gives the maximum "4 0 0",
  // a box with no thickness in y and z.
  ReadVectorOver(max, b);
  return MakeVectorPair("min", min, "max", max);
}

LuaHandle q47misc::boxExtendBox(ScriptTable box, ScriptTable other) {
  // Not const, because the call below changes this pair in place and the result is read back from
  // it. It was parsed out of the table's texts, so the script's own box table keeps its values.
  VectorPair grown = ReadBox(box);
  const VectorPair taken = ReadBox(other);
  // The box that grows comes first and the one taken in second; the second pair is const, so a
  // swap of the two would not go unnoticed by the compiler if the parameters are plain references.
  BoxExtendBox(grown.first, grown.second, taken.first, taken.second);
  return MakeVectorPair("min", grown.first, "max", grown.second);
}

LuaHandle q47misc::boxExtendPoint(ScriptTable box, const char* p) {
  // The same scheme as boxExtendBox: change a local copy in place, then write it to a new table.
  VectorPair grown = ReadBox(box);
  BoxExtendPoint(grown.first, grown.second, ReadVector(p));
  return MakeVectorPair("min", grown.first, "max", grown.second);
}

std::string q47misc::boxGetCentre(ScriptTable box) {
  const VectorPair corners = ReadBox(box);
  return BoxGetCentre(corners.first, corners.second).ToString();
}

std::string q47misc::boxGetExtents(ScriptTable box) {
  const VectorPair corners = ReadBox(box);
  // These are full sizes along the axes, not half sizes measured from the centre: corners "0 0 0"
  // and "2 4 6" give "2 4 6".
  return BoxGetExtents(corners.first, corners.second).ToString();
}

bool q47misc::boxIntersectsBox(ScriptTable box, ScriptTable other) {
  // Both tables are read in full before the test, so a malformed second box fails the call
  // whatever the first one holds.
  const VectorPair a = ReadBox(box), b = ReadBox(other);
  return BoxIntersectsBox(a.first, a.second, b.first, b.second);
}

bool q47misc::boxIntersectsLine(ScriptTable box, ScriptTable line) {
  // The box is read before the line, and the two use different keys, so passing them in the wrong
  // order fails on a missing field instead of giving a wrong answer.
  const VectorPair corners = ReadBox(box), segment = ReadLine(line);
  return BoxIntersectsLine(corners.first, corners.second, segment.first, segment.second);
}

bool q47misc::boxPointInside(ScriptTable box, const char* p) {
  const VectorPair corners = ReadBox(box);
  // The box goes in as two corners and the point last, in the same order as for boxExtendPoint.
  return BoxPointInside(corners.first, corners.second, ReadVector(p));
}

// --- colours ---------------------------------------------------------------------------

std::string q47misc::colorCreate(float r, float g, float b, float a) { return CColor(r, g, b, a).ToString(); }
// A channel is answered as the unrounded float, but a colour text made by colorCreate has two
// decimals, so a red of 0.333 sent through colorCreate comes back as about 0.33.
double q47misc::colorGetR(const char* c) { return CColor(c).GetR(); }
double q47misc::colorGetG(const char* c) { return CColor(c).GetG(); }
double q47misc::colorGetB(const char* c) { return CColor(c).GetB(); }
double q47misc::colorGetA(const char* c) { return CColor(c).GetA(); }

// --- rotations, rays, hex text, UUIDs ---------------------------------------------------

std::string q47misc::getLookAtRotations(const char* a, const char* b) {
  // The target comes first and the viewer second; swapping them asks for the rotation that faces
  // the opposite way.
  return GetLookAtRotations(ReadVector(a), ReadVector(b)).ToString();
}

std::string q47misc::rotateVector(const char* p, const char* c, const char* r) {
  // The order is point, pivot, rotation. All three have the same text form, so a mix-up is not
  // detected and just gives another result.
  return RotateVector(ReadVector(p), ReadVector(c), ReadVector(r)).ToString();
}

std::string q47misc::getOrientation(const char* r) {
  return GetOrientation(ReadVector(r)).ToString();
}

std::string q47misc::getOrientationCross(const char* r) {
  // The product is not scaled back to length 1. As the orientation is a unit vector, the length is
  // the cosine of the pitch: 1 when level, 0.5 at a pitch of 60 degrees, and next to nothing when
  // facing straight up or down, where there is no sideways direction to find.
  return Cross(GetOrientation(ReadVector(r)), CVector3f(0, 1, 0)).ToString();
}

// A picking ray goes through the active camera's scene node, which needs the
// device and a world with an active camera; it ends on the camera's far
// plane. The world lock keeps the camera while the ray is made (under the
// graphics lock, which comes after it).
std::string q47misc::createRay(float x, float y) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // Checked before the world is touched, since the screen size and the ray below both come from
  // the engine. The help text at the registration quotes this message, so the two should change
  // together.
  if (!engine->HasDevice())
    throw CQ47Error("[q47misc::createRay] No graphics device: call q47graphics:init first", true);
  CWorldManager* world = GetWorldManagerInstance();
  // Taken before the camera is looked up and held until the function returns, so the pointer stays
  // usable through CreateRay. Code that took the graphics lock first and then waited for this one
  // could deadlock with this function.
  CScopedLock lock(world->GetLock());
  CCamera* camera = world->FindActiveCamera();
  // No active camera is an error for the script, not an empty result. The help text for createRay
  // quotes this message word for word.
  if (camera == nullptr) throw CQ47Error("[CWorldMap::GetUnit] Unit not found.", true);
  // The fractions become pixels at the current screen size on each call, so the same fraction
  // keeps its relative place after a change of size.
  const int32_t pixelX = ScreenPixel(x, engine->GetScreenWidth());
  const int32_t pixelY = ScreenPixel(y, engine->GetScreenHeight());
  // Both ends are filled in by CreateRay, but the script receives the far one alone.
  CVector3f start, end;
  engine->CreateRay(pixelX, pixelY, camera->GetGraphicalEntity(), start, end);
  return end.ToString();
}

// Takes a C string, so the input ends at its first zero byte: "AB" becomes "4142".
std::string q47misc::convertStringToHex(const char* s) { return HexText::Encode(s); }

// The result is a C string: it ends before the first zero byte decoded.
std::string q47misc::convertHexToString(const char* h) { return HexText::Decode(h).c_str(); }

// A new object is made for each call, and its text is copied into the returned string before the
// temporary goes away.
std::string q47misc::getUuid() { return CUuid().GetText(); }

}  // namespace Q47

// Makes the methods above callable from scripts. A method without an entry in the table is not
// reachable by name, however it is declared.
void RegisterMiscModule(CScriptManager* manager) {
  using Q47::q47misc;
  // Static, so the table is built on the first call, shared by the managers registered later and
  // still there after this function returns. An entry holds the script name, the method and a help
  // text whose parts are split by " | ": the parameters, the result, the description and, for
  // functions that can fail in a known way, the errors. A new entry has to keep that order.
  static const ScriptFunction<q47misc> functions[] = {
      {"pointCreate", &q47misc::pointCreate,
       "x: the x coordinate; y: the y coordinate | the point \"x y\" | Makes a point text."},
      {"pointSubtract", &q47misc::pointSubtract,
       "a: a point \"x y\"; b: a point \"x y\" | a - b | Subtracts two points component by component."},
      {"pointAdd", &q47misc::pointAdd,
       "a: a point \"x y\"; b: a point \"x y\" | a + b | Adds two points component by component."},
      {"pointMultiply", &q47misc::pointMultiply, "a: a point \"x y\"; s: the factor | a times s | Scales a point."},
      {"pointDivide", &q47misc::pointDivide,
       "a: a point \"x y\"; s: the divisor (0 gives infinities) | a divided by s | Divides a point."},
      {"pointNegative", &q47misc::pointNegative, "a: a point \"x y\" | -a | Flips both signs."},
      {"pointAbs", &q47misc::pointAbs,
       "a: a point \"x y\" | a with each negative component made positive | Takes the absolute value of each "
       "component."},
      {"pointLessThan", &q47misc::pointLessThan,
       "a: a point \"x y\"; b: a point \"x y\" | true when each component of a is below b's | Compares two points."},
      {"pointLessThanEqual", &q47misc::pointLessThanEqual,
       "a: a point \"x y\"; b: a point \"x y\" | true when a is less than b (every component) or equal to it | "
       "Compares two points; \"1 2\" against \"1 3\" is neither."},
      {"pointGreaterThan", &q47misc::pointGreaterThan,
       "a: a point \"x y\"; b: a point \"x y\" | true when each component of a is above b's | Compares two points."},
      {"pointGreaterThanEqual", &q47misc::pointGreaterThanEqual,
       "a: a point \"x y\"; b: a point \"x y\" | true when a is greater than b (every component) or equal to it | "
       "Compares two points."},
      {"pointEqual", &q47misc::pointEqual,
       "a: a point \"x y\"; b: a point \"x y\" | true when every component is equal | Compares two points."},
      {"pointGetX", &q47misc::pointGetX, "a: a point \"x y\" | x | Returns a point's x."},
      {"pointGetY", &q47misc::pointGetY, "a: a point \"x y\" | y | Returns a point's y."},
      {"vectorCreate", &q47misc::vectorCreate,
       "x: the x component; y: the y component; z: the z component | the vector \"x y z\" | Makes a vector text."},
      {"vectorSubtract", &q47misc::vectorSubtract,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | a - b | Subtracts two vectors."},
      {"vectorAdd", &q47misc::vectorAdd, "a: a vector \"x y z\"; b: a vector \"x y z\" | a + b | Adds two vectors."},
      {"vectorMultiply", &q47misc::vectorMultiply,
       "a: a vector \"x y z\"; s: the factor | a times s | Scales a vector."},
      {"vectorDivide", &q47misc::vectorDivide,
       "a: a vector \"x y z\"; s: the divisor (0 gives infinities) | a divided by s | Divides a vector."},
      {"vectorNegative", &q47misc::vectorNegative, "a: a vector \"x y z\" | -a | Flips every sign."},
      {"vectorAbs", &q47misc::vectorAbs,
       "a: a vector \"x y z\" | a with each negative component made positive | Takes the absolute value of each "
       "component."},
      {"vectorLessThan", &q47misc::vectorLessThan,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | true when each component of a is below b's | Compares two "
       "vectors."},
      {"vectorLessThanEqual", &q47misc::vectorLessThanEqual,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | true when a is less than b (every component) or equal to it "
       "| Compares two vectors."},
      {"vectorGreaterThan", &q47misc::vectorGreaterThan,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | true when each component of a is above b's | Compares two "
       "vectors."},
      {"vectorGreaterThanEqual", &q47misc::vectorGreaterThanEqual,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | true when a is greater than b (every component) or equal to "
       "it | Compares two vectors."},
      {"vectorEqual", &q47misc::vectorEqual,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | true when every component is equal | Compares two vectors."},
      {"vectorCrossProduct", &q47misc::vectorCrossProduct,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | a × b | Computes the cross product."},
      {"vectorDotProduct", &q47misc::vectorDotProduct,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | a · b | Computes the dot product."},
      {"vectorGetDistanceFrom", &q47misc::vectorGetDistanceFrom,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | the distance between a and b | Measures the distance between "
       "two points."},
      {"vectorGetDistanceFromFast", &q47misc::vectorGetDistanceFromFast,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | the distance, approximated (3 4 0 from the origin gives "
       "5.125) | Measures a distance with a fast approximate square root."},
      {"vectorGetDistanceSquaredFrom", &q47misc::vectorGetDistanceSquaredFrom,
       "a: a vector \"x y z\"; b: a vector \"x y z\" | the squared distance | Measures the squared distance between "
       "two points."},
      {"vectorGetLength", &q47misc::vectorGetLength, "a: a vector \"x y z\" | its length | Measures a vector."},
      {"vectorGetLengthFast", &q47misc::vectorGetLengthFast,
       "a: a vector \"x y z\" | its length, approximated (1 1 1 gives 1.75) | Measures a vector with a fast "
       "approximate square root."},
      {"vectorGetLengthSquared", &q47misc::vectorGetLengthSquared,
       "a: a vector \"x y z\" | its squared length | Measures a vector's squared length."},
      {"vectorMax", &q47misc::vectorMax,
       "a: a vector \"x y z\" | its largest component | Returns the largest component."},
      {"vectorMaxAbs", &q47misc::vectorMaxAbs,
       "a: a vector \"x y z\" | its largest component by magnitude, as a positive number | Returns the largest "
       "magnitude."},
      {"vectorGetX", &q47misc::vectorGetX, "a: a vector \"x y z\" | x | Returns a vector's x."},
      {"vectorGetY", &q47misc::vectorGetY, "a: a vector \"x y z\" | y | Returns a vector's y."},
      {"vectorGetZ", &q47misc::vectorGetZ, "a: a vector \"x y z\" | z | Returns a vector's z."},
      {"vectorNormalise", &q47misc::vectorNormalise,
       "a: a vector \"x y z\" | a of length 1 (the zero vector gives not-a-number components) | Normalises a vector."},
      {"vectorNormaliseFast", &q47misc::vectorNormaliseFast,
       "a: a vector \"x y z\" | a of about length 1 (3 4 0 gives 0.598 0.797 0.000; the zero vector stays zero) | "
       "Normalises a vector with a fast approximate inverse square root."},
      {"rectCreate", &q47misc::rectCreate,
       "x1: the left edge; y1: the top edge; x2: the right edge; y2: the bottom edge | the rectangle \"x1 y1 x2 "
       "y2\", corners kept as given | Makes a rectangle text (y grows downwards)."},
      {"rectSubtract", &q47misc::rectSubtract,
       "r: a rectangle \"x1 y1 x2 y2\"; q: a rectangle \"x1 y1 x2 y2\" | r - q, all four components | Subtracts two "
       "rectangles."},
      {"rectAdd", &q47misc::rectAdd,
       "r: a rectangle \"x1 y1 x2 y2\"; q: a rectangle \"x1 y1 x2 y2\" | r + q, all four components | Adds two "
       "rectangles."},
      {"rectMultiply", &q47misc::rectMultiply,
       "r: a rectangle \"x1 y1 x2 y2\"; s: the factor | r times s | Scales a rectangle."},
      {"rectDivide", &q47misc::rectDivide,
       "r: a rectangle \"x1 y1 x2 y2\"; s: the divisor (0 gives infinities, and -nan for a component that is 0) | r "
       "divided by s | Divides a rectangle."},
      {"rectNegative", &q47misc::rectNegative, "r: a rectangle \"x1 y1 x2 y2\" | -r | Flips every sign."},
      {"rectAbs", &q47misc::rectAbs,
       "r: a rectangle \"x1 y1 x2 y2\" | r with each negative component made positive | Takes the absolute value of "
       "each component."},
      {"rectLessThan", &q47misc::rectLessThan,
       "r: a rectangle \"x1 y1 x2 y2\"; q: a rectangle \"x1 y1 x2 y2\" | true when r's upper-left corner is less "
       "than q's in both coordinates | Compares the upper-left corners only."},
      {"rectLessThanEqual", &q47misc::rectLessThanEqual,
       "r: a rectangle \"x1 y1 x2 y2\"; q: a rectangle \"x1 y1 x2 y2\" | true when rectLessThan holds or all four "
       "components are equal | Compares two rectangles."},
      {"rectGreaterThan", &q47misc::rectGreaterThan,
       "r: a rectangle \"x1 y1 x2 y2\"; q: a rectangle \"x1 y1 x2 y2\" | true when r's lower-right corner is "
       "greater than q's in both coordinates | Compares the lower-right corners only."},
      {"rectGreaterThanEqual", &q47misc::rectGreaterThanEqual,
       "r: a rectangle \"x1 y1 x2 y2\"; q: a rectangle \"x1 y1 x2 y2\" | true when rectGreaterThan holds or all "
       "four components are equal | Compares two rectangles."},
      {"rectEqual", &q47misc::rectEqual,
       "r: a rectangle \"x1 y1 x2 y2\"; q: a rectangle \"x1 y1 x2 y2\" | true when all four components are equal | "
       "Compares two rectangles."},
      {"rectIsPointInside", &q47misc::rectIsPointInside,
       "r: a rectangle \"x1 y1 x2 y2\"; p: a point \"x y\" | true for a point strictly inside and for the corners "
       "(x1, y1) and (x2, y2); false for the rest of the border | Tells whether the point lies in the rectangle."},
      {"rectGetX1", &q47misc::rectGetX1,
       "r: a rectangle \"x1 y1 x2 y2\" | x1, the left edge | Returns a rectangle's x1."},
      {"rectGetY1", &q47misc::rectGetY1,
       "r: a rectangle \"x1 y1 x2 y2\" | y1, the top edge | Returns a rectangle's y1."},
      {"rectGetX2", &q47misc::rectGetX2,
       "r: a rectangle \"x1 y1 x2 y2\" | x2, the right edge | Returns a rectangle's x2."},
      {"rectGetY2", &q47misc::rectGetY2,
       "r: a rectangle \"x1 y1 x2 y2\" | y2, the bottom edge | Returns a rectangle's y2."},
      {"rectGetUpperLeftPoint", &q47misc::rectGetUpperLeftPoint,
       "r: a rectangle \"x1 y1 x2 y2\" | the point \"x1 y1\" | Returns the upper-left corner."},
      {"rectGetUpperRightPoint", &q47misc::rectGetUpperRightPoint,
       "r: a rectangle \"x1 y1 x2 y2\" | the point \"x2 y1\" | Returns the upper-right corner."},
      {"rectGetLowerLeftPoint", &q47misc::rectGetLowerLeftPoint,
       "r: a rectangle \"x1 y1 x2 y2\" | the point \"x1 y2\" | Returns the lower-left corner."},
      {"rectGetLowerRightPoint", &q47misc::rectGetLowerRightPoint,
       "r: a rectangle \"x1 y1 x2 y2\" | the point \"x2 y2\" | Returns the lower-right corner."},
      {"lineCreate", &q47misc::lineCreate,
       "a: the start \"x y z\"; b: the end \"x y z\"; components it lacks are taken from a | a new line table "
       "{start = a, end = b} | Makes a line segment."},
      {"lineClosestPoint", &q47misc::lineClosestPoint,
       "line: a line table {start = \"x y z\", end = \"x y z\"}; p: a point \"x y z\" | the point of the segment "
       "nearest to p | Finds the closest point on a segment. | a table without its two vector texts: \"m_state && "
       "IsString()\""},
      {"boxCreate", &q47misc::boxCreate,
       "a: the minimum corner \"x y z\"; b: the maximum corner \"x y z\"; components it lacks are taken from a | a "
       "new box table {min = a, max = b} | Makes an axis-aligned box; nothing sorts the corners."},
      {"boxExtendBox", &q47misc::boxExtendBox,
       "box: a box table {min = \"x y z\", max = \"x y z\"}; other: another box table | a new box table holding "
       "both boxes | Grows a box to take in another. | a table without its two vector texts: \"m_state && "
       "IsString()\""},
      {"boxExtendPoint", &q47misc::boxExtendPoint,
       "box: a box table {min = \"x y z\", max = \"x y z\"}; p: a point \"x y z\" | a new box table holding the box "
       "and the point | Grows a box to take in a point. | a table without its two vector texts: \"m_state && "
       "IsString()\""},
      {"boxGetCentre", &q47misc::boxGetCentre,
       "box: a box table {min = \"x y z\", max = \"x y z\"} | the centre \"x y z\" | Returns a box's centre. | a "
       "table without its two vector texts: \"m_state && IsString()\""},
      {"boxGetExtents", &q47misc::boxGetExtents,
       "box: a box table {min = \"x y z\", max = \"x y z\"} | the size \"x y z\" (max - min) | Returns a box's size "
       "along each axis. | a table without its two vector texts: \"m_state && IsString()\""},
      {"boxIntersectsBox", &q47misc::boxIntersectsBox,
       "box: a box table {min = \"x y z\", max = \"x y z\"}; other: another box table | true when the boxes overlap "
       "or touch | Tests two boxes for overlap. | a table without its two vector texts: \"m_state && IsString()\""},
      {"boxIntersectsLine", &q47misc::boxIntersectsLine,
       "box: a box table {min = \"x y z\", max = \"x y z\"}; line: a line table {start = \"x y z\", end = \"x y "
       "z\"} | true when the segment passes through the box | Tests a segment against a box. | a table without its "
       "two vector texts: \"m_state && IsString()\""},
      {"boxPointInside", &q47misc::boxPointInside,
       "box: a box table {min = \"x y z\", max = \"x y z\"}; p: a point \"x y z\" | true when the point lies in the "
       "box, its border included | Tells whether the point lies in the box. | a table without its two vector texts: "
       "\"m_state && IsString()\""},
      {"colorCreate", &q47misc::colorCreate,
       "r: red; g: green; b: blue; a: alpha (each 0 to 1; above 1 is divided by 255, below 0 becomes 0) | the "
       "colour \"r g b a\" with two decimals | Makes a colour text."},
      {"colorGetR", &q47misc::colorGetR,
       "c: a colour \"r g b a\" | red, 0 to 1, as the 32-bit float it is held in (0.3 answers 0.30000001192093) | "
       "Returns a colour's red channel."},
      {"colorGetG", &q47misc::colorGetG,
       "c: a colour \"r g b a\" | green, 0 to 1, as the 32-bit float it is held in (0.3 answers 0.30000001192093) | "
       "Returns a colour's green channel."},
      {"colorGetB", &q47misc::colorGetB,
       "c: a colour \"r g b a\" | blue, 0 to 1, as the 32-bit float it is held in (0.3 answers 0.30000001192093) | "
       "Returns a colour's blue channel."},
      {"colorGetA", &q47misc::colorGetA,
       "c: a colour \"r g b a\" | alpha, 0 to 1, as the 32-bit float it is held in (0.3 answers 0.30000001192093) | "
       "Returns a colour's alpha channel."},
      {"getLookAtRotations", &q47misc::getLookAtRotations,
       "a: the point to look at \"x y z\"; b: the point to look from \"x y z\" | the rotation \"pitch yaw 0\" in "
       "degrees (0 to 360) that turns +z from b towards a | Computes the rotation that makes an object at b face a."},
      {"rotateVector", &q47misc::rotateVector,
       "p: the point \"x y z\"; c: the pivot \"x y z\"; r: the rotation \"pitch yaw roll\" in degrees | the "
       "turned point, at p's distance from c (c itself when p is c): in the frame whose +z axis points from c to p, "
       "unrolled, r turns that +z as getOrientation(r) turns the world's +z. So a roll does nothing, a pitch turns "
       "the point down and a yaw to the right as seen from the pivot, and only for a point level with the pivot is a "
       "yaw a turn about the world's y axis: \"1 0 0\" about \"0 0 0\" by \"0 90 0\" gives -0.000 0.000 -1.000, but "
       "\"0 1 0\" by \"0 30 0\" gives 0.500 0.866 0.000, and \"1 0 0\" by \"0 0 90\" stays 1.000 0.000 -0.000 | "
       "Turns a point as a camera standing at the pivot turns the point it looks at, which is no turn about the "
       "world's axes: to turn a vector about those, give an entity the rotation and take getOrientation of it, or "
       "turn the vector in the script as [Rotations and turning "
       "vectors](../guide/values.md#rotations-and-turning-vectors) shows."},
      {"getOrientation", &q47misc::getOrientation,
       "r: a rotation \"pitch yaw roll\" in degrees | the unit direction the rotation faces: the world's +z turned "
       "as r turns an entity (0 0 0 faces +z, 0 90 0 faces +x, 90 0 0 faces -y; the roll leaves it as it is) | "
       "Returns the direction of a rotation."},
      {"getOrientationCross", &q47misc::getOrientationCross,
       "r: a rotation \"pitch yaw roll\" in degrees | the direction crossed with the up vector 0 1 0: the "
       "rotation's sideways direction | Returns a rotation's sideways direction."},
      {"createRay", &q47misc::createRay,
       "x: fraction of the window's width from the left, 0 to 1; y: fraction of its height from the top, 0 to 1 | "
       "the far end \"x y z\" of the picking ray from the active camera through that screen position; nil when no "
       "ray is made | Casts a picking ray through a screen position. | before q47graphics:init: "
       "\"[q47misc::createRay] No graphics device: call q47graphics:init first\"; no active camera: "
       "\"[CWorldMap::GetUnit] Unit not found.\""},
      {"convertStringToHex", &q47misc::convertStringToHex,
       "s: a string (up to its first zero byte) | its bytes as upper-case hex digits, two per byte | Encodes a "
       "string as hexadecimal text."},
      {"convertHexToString", &q47misc::convertHexToString,
       "h: hexadecimal text; other characters are skipped and an unpaired last digit dropped | the bytes, up to the "
       "first zero byte | Decodes hexadecimal text."},
      {"getUuid", &q47misc::getUuid,
       " | a new UUID text of 36 characters, such as \"2d9e9cc1-14a3-4e78-8bd1-d18965944f8d\" | Makes a new UUID."},
  };
  // The module object comes from the manager passed in, so different managers bind their own
  // object while sharing the one function table. The closing text describes the value forms for
  // the whole module, and must be kept true when a reader or a formatter changes.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47misc>("q47misc"), "Q47::q47misc", "q47misc", functions,
                   ScriptModuleText("Values as text: points \"x y\", vectors and rotations \"x y z\" (rotations in "
                                    "degrees about the world's x, y and z axes, turning an entity about x first, "
                                    "then y, then z), rectangles \"x1 y1 x2 y2\" (upper-left, then "
                                    "lower-right corner, y growing downwards) and colours \"r g b a\" (0 to 1), the "
                                    "forms every module passes; lines and boxes as tables of two vector texts. Each "
                                    "call reads its texts and answers a new value: text results have three "
                                    "decimals (two for colours), and a component a text lacks reads as 0. Every "
                                    "component is held as a 32-bit float, and a number result (a component, a "
                                    "channel, a length) comes from those floats unrounded: colorGetG(\"0 0.3 0 1\") "
                                    "and vectorGetX(\"0.3 0 0\") answer 0.30000001192093. Also hex text and "
                                    "UUIDs."));
}
