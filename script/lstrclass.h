/*
** The character classes of patterns (%a, %d, ...) and case conversion, as
** the C runtime defines them in its current locale, for the string
** libraries' inner loops. Where the C library publishes its own
** classification and case tables (glibc), a `CharClasses' or a `CaseMap'
** reads them once per library call and answers each test with one lookup;
** elsewhere they ask the ctype functions.
*/
#ifndef lstrclass_h
#define lstrclass_h

#include <cctype>

namespace strlib {

#if defined(__GLIBC__)

class CharClasses {
 public:
  CharClasses() : bits_(*__ctype_b_loc()) {}

  /* the set of a class letter in small case; 0 for a letter that names no
  ** set of the C runtime */
  static unsigned mask(unsigned letter) {
    switch (letter) {
      case 'a': return _ISalpha;
      case 'c': return _IScntrl;
      case 'd': return _ISdigit;
      case 'l': return _ISlower;
      case 'p': return _ISpunct;
      case 's': return _ISspace;
      case 'u': return _ISupper;
      case 'w': return _ISalnum;
      case 'x': return _ISxdigit;
      default: return 0;
    }
  }
  /* whether byte c (0 to 255) is in the set `mask' */
  bool in(unsigned c, unsigned mask) const { return (bits_[c] & mask) != 0; }

 private:
  const unsigned short *bits_;
};

class CaseMap {
 public:
  CaseMap() : upper_(*__ctype_toupper_loc()), lower_(*__ctype_tolower_loc()) {}
  /* byte c (0 to 255) in the other case */
  unsigned toupper(unsigned c) const { return (unsigned)upper_[c]; }
  unsigned tolower(unsigned c) const { return (unsigned)lower_[c]; }

 private:
  const int *upper_;
  const int *lower_;
};

#else

class CharClasses {
 public:
  static unsigned mask(unsigned letter) {
    switch (letter) {
      case 'a': return 1u << 0;
      case 'c': return 1u << 1;
      case 'd': return 1u << 2;
      case 'l': return 1u << 3;
      case 'p': return 1u << 4;
      case 's': return 1u << 5;
      case 'u': return 1u << 6;
      case 'w': return 1u << 7;
      case 'x': return 1u << 8;
      default: return 0;
    }
  }
  bool in(unsigned c, unsigned mask) const {
    int i = (int)c;
    switch (mask) {
      case 1u << 0: return isalpha(i) != 0;
      case 1u << 1: return iscntrl(i) != 0;
      case 1u << 2: return isdigit(i) != 0;
      case 1u << 3: return islower(i) != 0;
      case 1u << 4: return ispunct(i) != 0;
      case 1u << 5: return isspace(i) != 0;
      case 1u << 6: return isupper(i) != 0;
      case 1u << 7: return isalnum(i) != 0;
      case 1u << 8: return isxdigit(i) != 0;
      default: return false;
    }
  }
};

class CaseMap {
 public:
  unsigned toupper(unsigned c) const { return (unsigned)::toupper((int)c); }
  unsigned tolower(unsigned c) const { return (unsigned)::tolower((int)c); }
};

#endif

} // namespace strlib

#endif
