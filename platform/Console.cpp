/*
 * Reads one byte from standard input, switching a terminal's line buffering and echo off for that
 * read and then restoring the saved settings.
 */
#include "platform/Console.h"

#include <cerrno>

#include <termios.h>
#include <unistd.h>

namespace Platform {

namespace {

int ReadByte() {
  unsigned char byte = 0;
  while (true) {
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return -1;
    // A read interrupted by a signal is tried again; another error counts as the end of input.
    if (errno != EINTR) return -1;
  }
}

}  // namespace

int ReadConsoleKey() {
  termios saved;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return ReadByte();
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  int key = ReadByte();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return key;
}

}  // namespace Platform
