#pragma once

// Run by this test program's renameat2 (tests/platform/ExtensionFileSystemTest.cpp, the one
// that stands in for the C library's) just before and just after the real
// call, where set: a test's work, or its kill, at that moment.
extern void (*g_beforeEachRename)();
extern void (*g_afterEachRename)();
