// The one failure type of the handle layer. Its text is the condition that
// failed, as a constant string, so throwing it never allocates.
#ifndef LuaException_h
#define LuaException_h

namespace Q47Lua {

class LuaException {
public:
  explicit LuaException(const char *message) : m_message(message) {}
  const char *GetMessage() const { return m_message; }

private:
  const char *m_message;
};

}  // namespace Q47Lua

#endif
