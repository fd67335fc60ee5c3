// Two kinds of input from the same bytes:
// - the bytes as source text, which only has to compile or give a compile
//   error;
// - a program that the bytes choose through the grammar: always well formed,
//   it reaches the code generator and the virtual machine with what random
//   text hardly ever makes, long name lists and deep nesting above all.
// A chunk that compiles must pass the code verifier on its way back in from
// its own dump; a generated program is then run under an instruction budget.
// Any crash is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptFuzzSupport.h"

namespace {

struct Bytes {
  std::vector<unsigned char> data; // one spare byte past the chunk
  size_t size;
  bool done;
};

const void *readBytes(lua_State *, void *ud, size_t *size) {
  auto *b = static_cast<Bytes *>(ud);
  if (b->done) {
    *size = 0;
    return nullptr;
  }
  b->done = true;
  *size = b->size;
  return b->data.data();
}

// Compiles `text`; when it compiles, its dump must load again. The function
// is left on the stack (true) or nothing is (false).
bool compileAndReload(lua_State *L, const char *text, size_t size) {
  if (luaL_loadbuffer(L, text, size, "=fuzz") != 0) {
    lua_pop(L, 1);
    return false;
  }
  std::string chunk;
  lua_dump(L, fuzz::collect, &chunk);
  lua_pop(L, 1);
  Bytes b{std::vector<unsigned char>(chunk.begin(), chunk.end()), chunk.size(), false};
  b.data.push_back(0);
  if (lua_load(L, readBytes, &b, "=dump") != 0) abort(); // the verifier refused it
  return true;
}

// Writes a program whose every choice is taken from the input bytes.
class ProgramWriter {
 public:
  ProgramWriter(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

  std::string Write() {
    while (m_pos < m_size && m_out.size() < 60000) Statement(0);
    return m_out;
  }

 private:
  int Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  bool Deep(int depth) const { return depth > 40 || m_pos >= m_size; }

  std::string NewName() { return "v" + std::to_string(m_names++); }
  std::string AnyName() { return m_names == 0 ? "v0" : "v" + std::to_string(Byte() % m_names); }
  // Mostly short lists, now and then the longest the compiler takes.
  int Count() {
    int b = Byte();
    return b < 200 ? 1 + b % 6 : 1 + (b % 56) * 5;
  }
  std::string NameList(int n) {
    std::string list;
    for (int i = 0; i < n; i++) list += (i ? ", " : "") + NewName();
    return list;
  }
  void ExpressionList(int depth, int n) {
    for (int i = 0; i < n; i++) {
      if (i) m_out += ", ";
      Expression(depth);
    }
  }

  void Block(int depth) {
    int n = Deep(depth) ? 0 : Byte() % 4;
    for (int i = 0; i < n; i++) Statement(depth + 1);
  }

  void Statement(int depth) {
    switch (Byte() % 12) {
      case 0:
        m_out += "local " + NameList(Count()) + " = ";
        ExpressionList(depth, Count());
        break;
      case 1: { // generic for over next, a script iterator, or ipairs
        m_out += "for " + NameList(Count() + 1) + " in ";
        switch (Byte() % 3) {
          case 0: m_out += "next, {"; ExpressionList(depth, Byte() % 4); m_out += "}"; break;
          case 1:
            m_out += "function(s, k) if k < " + std::to_string(Byte() % 4) + " then return k + 1, ";
            ExpressionList(depth, Count());
            m_out += " end end, nil, 0";
            break;
          default: m_out += "ipairs({"; ExpressionList(depth, Byte() % 4); m_out += "})"; break;
        }
        m_out += " do ";
        Block(depth);
        m_out += " end";
        break;
      }
      case 2:
        m_out += "for " + NewName() + " = ";
        ExpressionList(depth, 2 + Byte() % 2);
        m_out += " do ";
        Block(depth);
        m_out += " end";
        break;
      case 3:
        m_out += "while ";
        Expression(depth);
        m_out += " do ";
        Block(depth);
        m_out += Byte() % 2 ? " break end" : " continue end";
        break;
      case 4:
        m_out += "repeat ";
        Block(depth);
        m_out += " until ";
        Expression(depth);
        break;
      case 5:
        m_out += "if ";
        Expression(depth);
        m_out += " then ";
        Block(depth);
        m_out += " elseif ";
        Expression(depth);
        m_out += " then ";
        Block(depth);
        m_out += " else ";
        Block(depth);
        m_out += " end";
        break;
      case 6:
        m_out += "do ";
        Block(depth);
        m_out += " end";
        break;
      case 7: {
        std::string name = NewName();
        m_out += "local function " + name + "(" + NameList(Byte() % 4) + ") ";
        Block(depth);
        m_out += " return ";
        ExpressionList(depth, Count());
        m_out += " end " + name + "(";
        ExpressionList(depth, Byte() % 4);
        m_out += ")";
        break;
      }
      case 8:
        m_out += AnyName() + " = ";
        Expression(depth);
        break;
      case 9:
        m_out += "pcall(function(...) ";
        Block(depth);
        m_out += " end)";
        break;
      case 10:
        m_out += AnyName() + ", " + AnyName() + " = ";
        ExpressionList(depth, Count());
        break;
      default:
        m_out += "local t = {";
        ExpressionList(depth, Count());
        m_out += "} " + AnyName() + " = t[";
        Expression(depth);
        m_out += "]";
        break;
    }
    m_out += "\n";
  }

  void Expression(int depth) {
    if (Deep(depth)) {
      m_out += std::to_string(Byte() % 10);
      return;
    }
    switch (Byte() % 12) {
      case 0: m_out += std::to_string(Byte() - 100); break;
      case 1: m_out += "\"s" + std::to_string(Byte()) + "\""; break;
      case 2: m_out += "nil"; break;
      case 3: m_out += AnyName(); break;
      case 4:
        m_out += "{";
        ExpressionList(depth + 1, Byte() % 5);
        m_out += ", k = ";
        Expression(depth + 1);
        m_out += "}";
        break;
      case 5: {
        static const char *const ops[] = {" + ", " - ", " * ", " / ", " .. ", " == ", " < ", " and ", " or "};
        m_out += "(";
        Expression(depth + 1);
        m_out += ops[Byte() % 9];
        Expression(depth + 1);
        m_out += ")";
        break;
      }
      case 6:
        m_out += "function(" + NameList(Byte() % 3) + ") ";
        Block(depth + 1);
        m_out += " return ";
        Expression(depth + 1);
        m_out += " end";
        break;
      case 7:
        m_out += "(";
        Expression(depth + 1);
        m_out += ")";
        break;
      case 8:
        m_out += "type(";
        Expression(depth + 1);
        m_out += ")";
        break;
      case 9:
        m_out += "not ";
        Expression(depth + 1);
        break;
      case 10:
        m_out += "unpack({";
        ExpressionList(depth + 1, Count());
        m_out += "})";
        break;
      default: m_out += "true"; break;
    }
  }

  const uint8_t *m_data;
  size_t m_size;
  size_t m_pos = 0;
  int m_names = 0;
  std::string m_out;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  lua_State *L = fuzz::openLimited();
  if (compileAndReload(L, reinterpret_cast<const char *>(data), size)) lua_pop(L, 1);

  fuzz::openQuietBase(L);
  const std::string program = ProgramWriter(data, size).Write();
  if (compileAndReload(L, program.data(), program.size())) fuzz::runWithBudget(L);
  lua_close(L);
  return 0;
}
