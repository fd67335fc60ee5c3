// The numbers scripts hold: counted up, never given twice, and refused once
// the table's last number is given.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/HandleTable.h"
#include "support/ErrorOf.h"

using TestSupport::ErrorOf;

namespace {

// Handed to the table as the maker of its error for a refused number. %.17g prints the double in
// full, so 1.5 stays 1.5 and 4294967297 keeps its last digit.
CQ47Error UnknownItem(double handle, const char* function, const char* kind) {
  return CQ47Error("[test::%s] No %s %.17g", function, kind, handle);
}

}  // namespace

TEST(HandleTableTest, NumbersAreNeverGivenTwiceAndTheLastOneEndsTheTable) {
  // The third argument is the last number to give, so the fourth Add below fails with this text,
  // although removing number 1 has left room.
  CHandleTable<int> table(ELockRank::kHandleTable, &UnknownItem, 3, "No item number is left");
  EXPECT_EQ(table.Add(std::make_shared<int>(10)), 1u);
  EXPECT_EQ(table.Add(std::make_shared<int>(20)), 2u);
  EXPECT_EQ(*table.Remove(1, "close", "item"), 10);
  EXPECT_EQ(table.Add(std::make_shared<int>(30)), 3u) << "a removed number is not given again";
  EXPECT_EQ(ErrorOf([&] { table.Add(std::make_shared<int>(40)); }), "No item number is left");
  // What the table holds is untouched by the refusal.
  EXPECT_EQ(*table.Get(2, "read", "item"), 20);
  EXPECT_EQ(*table.Get(3, "read", "item"), 30);
}

TEST(HandleTableTest, NumbersThatNameNoLiveObjectAreTheTablesOwnError) {
  CHandleTable<int> table(ELockRank::kHandleTable, &UnknownItem, 10, "full");
  table.Add(std::make_shared<int>(1));
  // Number 1 is live here, so a handle cut down before the check would wrongly find it: 1.5
  // truncates to 1, and 4294967297 is 2^32 + 1, whose low 32 bits are 1.
  const struct {
    double handle;
    const char* error;
  } cases[] = {
      {2, "[test::read] No item 2"},
      {0, "[test::read] No item 0"},
      {-1, "[test::read] No item -1"},
      {1.5, "[test::read] No item 1.5"},
      {4294967297.0, "[test::read] No item 4294967297"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { table.Get(c.handle, "read", "item"); }), c.error) << c.handle;
  // Discard answers null for an unknown number, where Get and Remove throw.
  EXPECT_EQ(table.Discard(2), nullptr);
  EXPECT_EQ(*table.Discard(1), 1);
  EXPECT_EQ(ErrorOf([&] { table.Remove(1, "close", "item"); }), "[test::close] No item 1");
}
