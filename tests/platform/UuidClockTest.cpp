/*
 * Checks UUID creation, parsing and formatting, then the clock functions. Created values are
 * judged through their text form, while parsing is judged field by field and by formatting the
 * result again. The clock test measures a sleep against the monotonic clock and checks the shape
 * of the local time text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Clock.h"
#include "platform/Uuid.h"

namespace {

TEST(Uuid, CreatesDistinctVersionFourTexts) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    Platform::Uuid uuid;
    ASSERT_TRUE(Platform::CreateUuid(uuid));
    std::string text = Platform::FormatUuid(uuid);
    // 32 hex digits and four dashes. Asserted, since the positions below are indexed.
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[8], '-');
    EXPECT_EQ(text[13], '-');
    EXPECT_EQ(text[14], '4');  // version
    // The first digit of the fourth group has the top bits 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);  // variant
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;
    seen.insert(text);
  }
  // A set drops duplicates, so a repeated value would make it smaller than 100.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ParsesEitherCaseAndFormatsLowerCase) {
  Platform::Uuid uuid;
  ASSERT_TRUE(Platform::ParseUuid("01234567-89AB-cdef-0A1b-FFEEDDCCBBAA", uuid));
  EXPECT_EQ(uuid.data1, 0x01234567u);
  EXPECT_EQ(uuid.data2, 0x89ABu);
  EXPECT_EQ(uuid.data3, 0xCDEFu);
  // The last two groups fill data4 byte by byte in text order, from 0A to AA.
  EXPECT_EQ(uuid.data4[0], 0x0A);
  EXPECT_EQ(uuid.data4[7], 0xAA);
  EXPECT_EQ(Platform::FormatUuid(uuid), "01234567-89ab-cdef-0a1b-ffeeddccbbaa");
}

TEST(Uuid, RefusesOtherTextsAndKeepsTheValue) {
  Platform::Uuid uuid;
  // Stores a recognisable value first, which the refused texts below must not alter, not even
  // partly.
  ASSERT_TRUE(Platform::ParseUuid("00000000-0000-0000-0000-000000000001", uuid));
  // The braced text is also 36 characters long, so a length check alone would not refuse it.
  for (const char* text : {"", "not a uuid", "01234567-89ab-cdef-0a1b-ffeeddccbba",
                           "01234567-89ab-cdef-0a1b-ffeeddccbbaaa", "01234567x89ab-cdef-0a1b-ffeeddccbbaa",
                           "0123456g-89ab-cdef-0a1b-ffeeddccbbaa", "{1234567-89ab-cdef-0a1b-ffeeddccbba}"}) {
    EXPECT_FALSE(Platform::ParseUuid(text, uuid)) << text;
  }
  EXPECT_FALSE(Platform::ParseUuid(nullptr, uuid));
  EXPECT_EQ(Platform::FormatUuid(uuid), "00000000-0000-0000-0000-000000000001");
}

TEST(Clock, SleepAdvancesTheMonotonicClock) {
  uint64_t before = Platform::MonotonicMilliseconds();
  Platform::Sleep(20);
  // The difference is unsigned, so a clock running backwards would give a huge number and not a
  // negative one.
  EXPECT_GE(Platform::MonotonicMilliseconds() - before, 20u);
  std::string now = Platform::LocalTimeText();
  ASSERT_EQ(now.size(), 25u);  // "Www Mmm dd hh:mm:ss yyyy\n"
  EXPECT_EQ(now.back(), '\n');
}

}  // namespace
