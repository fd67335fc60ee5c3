#include <gtest/gtest.h>

#include "lapi.h"
#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lobject.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "lvm.h"
#include "lzio.h"

// The host and its plug-ins share script states, so the records must have
// the same 4-byte-packed layout in every build.
TEST(ScriptLayout, TaggedValueIsTypeWordThenPayload) {
  EXPECT_EQ(sizeof(TObject), 12u);
  EXPECT_EQ(offsetof(TObject, value), 4u);
  EXPECT_EQ(sizeof(Node), 2 * sizeof(TObject) + sizeof(Node *));
}

TEST(ScriptLayout, UserdataPayloadIsEightByteAligned) {
  EXPECT_EQ(sizeof(Udata) % 8, 0u);
}
