/*
 * Checks the list of OpenAL devices against three kinds of library: the real one, ones that cannot
 * be used and a fake with awkward devices. The library is chosen through an environment variable,
 * which must be set before a CSoundDeviceList is constructed and is removed afterwards so that
 * later tests get the usual one. The function table behind the list is also loaded and unloaded
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "SoundTestSupport.h"
#include "sound/SoundDeviceList.h"

namespace {

TEST(SoundDeviceListTest, NullDriverEntryAndLookups) {
  CSoundDeviceList list;
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_STREQ(list.GetName(0), "OpenAL Soft");
  // Indexes just outside the list on either side answer null, and the source count below answers
  // 0, instead of failing.
  EXPECT_EQ(list.GetName(-1), nullptr);
  EXPECT_EQ(list.GetName(1), nullptr);
  EXPECT_EQ(list.GetMaxSources(0), 256);
  EXPECT_EQ(list.GetMaxSources(1), 0);
  EXPECT_EQ(list.GetDefaultIndex(), 0);
  EXPECT_TRUE(list.IsExtensionSupported(0, "alc_ext_efx")) << "compared without regard to case";
  EXPECT_TRUE(list.IsExtensionSupported(0, "AL_EXT_OFFSET"));
  EXPECT_FALSE(list.IsExtensionSupported(0, "EAX-RAM"));
  // The beginning of a supported name must not count as a match.
  EXPECT_FALSE(list.IsExtensionSupported(0, "ALC_EXT_EF"));
  EXPECT_FALSE(list.IsExtensionSupported(-1, "ALC_EXT_EFX"));
  // The starting values of -1 show that a bad index leaves the output alone, while a good one
  // fills in version 1.1.
  int major = -1, minor = -1;
  list.GetVersion(-1, major, minor);
  EXPECT_EQ(major, -1);
  list.GetVersion(0, major, minor);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 1);
}

TEST(SoundDeviceListTest, ALibraryWithoutTheEntryPointsGivesAnEmptyListAndNamesTheMissingOne) {
  const std::string log = SoundTempPath("debug-output.txt");
  setenv("Q47_DEBUG_OUTPUT", log.c_str(), 1);
  for (const char* library : {Q47_PARTIAL_LIBRARY, "libq47-no-such-library.so"}) {
    SCOPED_TRACE(library);
    setenv("Q47_OPENAL_LIBRARY", library, 1);
    CSoundDeviceList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetDefaultIndex(), 0);
    EXPECT_EQ(list.GetName(0), nullptr);
  }
  unsetenv("Q47_OPENAL_LIBRARY");
  unsetenv("Q47_DEBUG_OUTPUT");
  // Both libraries ran with this log, yet it holds one line: loading stops at the first missing
  // function, and a library that cannot be opened adds nothing.
  EXPECT_EQ(ReadBytes(log), "Failed to retrieve 'alEnable' function address\n");

  OpenALFunctionTable table;
  EXPECT_FALSE(LoadOpenALFunctionTable(nullptr, nullptr));
  ASSERT_TRUE(LoadOpenALFunctionTable("libopenal.so.1", &table));
  EXPECT_NE(table.alcGetEnumValue, nullptr) << "the last of the entry points";
  UnloadOpenALFunctionTable(&table);
  // Unloading also clears the pointers, so none is left pointing into the closed library.
  EXPECT_EQ(table.alEnable, nullptr);
}

TEST(SoundDeviceListTest, DevicesLeftOutOrRepeatedShiftTheDefaultToItsEntry) {
  // Enumerated: Broken (does not open), Alpha, Again (reports Alpha's
  // specifier), Second (the default, reports "Second Device").
  setenv("Q47_OPENAL_LIBRARY", Q47_FAKE_OPENAL_LIBRARY, 1);
  CSoundDeviceList list;
  unsetenv("Q47_OPENAL_LIBRARY");
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.GetName(0), "Alpha");
  EXPECT_STREQ(list.GetName(1), "Second Device");
  // The default is fourth among the enumerated names, but Broken and Again are left out, which
  // moves it from index 3 to 1.
  EXPECT_EQ(list.GetDefaultIndex(), 1) << "its place in the list, not among the enumerated names";
  EXPECT_EQ(list.GetMaxSources(0), CSoundDeviceList::kMaxProbedSources);
  EXPECT_TRUE(list.IsExtensionSupported(0, "eax2.0"));
  EXPECT_TRUE(list.IsExtensionSupported(1, "ALC_EXT_CAPTURE"));
  EXPECT_FALSE(list.IsExtensionSupported(1, "ALC_EXT_EFX"));
}

}  // namespace
