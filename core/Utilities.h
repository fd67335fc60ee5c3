#pragma once

#include <string>

// Path and text helpers shared by every subsystem.

// True for any existing entry, directories included.
bool FileExists(const std::string& path);

// The pieces of a path as the C runtime's path splitter gives them: the drive
// with its colon ("C:"), the directory up to and including its last separator
// (without the drive), the file name without directory and extension, and the
// extension from the last dot of the file name, dot included. Both "\" and
// "/" separate.
std::string GetDrive(const std::string& path);
std::string GetDirectory(const std::string& path);
std::string GetFileName(const std::string& path);
std::string GetExtension(const std::string& path);
bool HasExtension(const std::string& name);

// Turns the other separator ("\" when the separator is "/", "/" otherwise)
// into the separator, then collapses every run of separators into one.
void NormalisePathSeparators(std::string& path, const std::string& separator);

// Whether the pattern matches the whole text, case-sensitively. "?" is any one
// character; "*" is one or more characters, matched in a single pass without
// backtracking: it stops at the first occurrence of the pattern's next
// character.
bool WildcardMatch(const std::string& text, const std::string& pattern);

// The value of "0x" hexadecimal text. The first two characters are skipped
// unread; a character that is no hexadecimal digit counts 0 but keeps its
// place. A value of 32 bits gives those bits (0xFFFFFFFF is -1, as
// ByteToHexString writes -1); a larger one is held at the int's end, as a
// decimal text beyond it is. Texts of two characters or fewer give 0.
int HexStringToInt(const std::string& text);

// The leading decimal integer of a text as the C library's atoi reads it
// (white space, a sign, digits; 0 without digits), held at the ends of an
// int beyond them, as every integer a script gives is.
int DecimalStringToInt(const std::string& text);

// An integer text as data bags, options and key maps read it: hexadecimal
// after a leading "0x" (HexStringToInt), else decimal (DecimalStringToInt).
int IntegerStringToInt(const std::string& text);

// "0x" followed by at least two upper-case hexadecimal digits.
std::string ByteToHexString(int value);
