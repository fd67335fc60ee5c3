#pragma once

#include <string>
#include <type_traits>

// The system's one exception type, thrown by value and caught by reference.
// Building one from a text or a format first offers it to the Error event
// listeners; copies (throwing, rethrowing) publish nothing.
class CQ47Error {
 public:
  // The record subscribers of the Error kind see; publishes nothing.
  CQ47Error();
  // A plain message, never read as a format: a "%" in it stays as it is.
  explicit CQ47Error(const char* message);
  explicit CQ47Error(const std::string& message);
  // The handler flag tells the call layer whether a script's "_OnError"
  // handler may be offered the error.
  CQ47Error(const char* message, bool handlerFlag);
  // printf-style with at least one argument, formatted into 8192 bytes
  // (longer texts are cut there).
  template <class... Args, typename std::enable_if<(sizeof...(Args) > 0), int>::type = 0>
  CQ47Error(const char* format, Args... args) {
    static_assert(AllScalar<Args...>::value, "format arguments must be numbers or pointers");
    Assign(Format(format, args...).c_str(), true);
  }

  const char* what() const { return m_message.c_str(); }
  bool GetHandlerFlag() const { return m_handlerFlag; }

  // The printf-style formatting of the constructor, into 8192 bytes.
  static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

 private:
  template <class... Args>
  struct AllScalar : std::true_type {};
  template <class First, class... Rest>
  struct AllScalar<First, Rest...>
      : std::integral_constant<bool, std::is_scalar<First>::value && AllScalar<Rest...>::value> {};

  void Assign(const char* message, bool handlerFlag);

  std::string m_message;
  bool m_handlerFlag;
};
