// Taking the base back from an edit layer: the caller owns it afterwards,
// with every lock the layer held on it released.
#include <gtest/gtest.h>

#include <memory>

#include "TestStreams.h"

namespace {

TEST(EditStreamRelease, TheBaseOutlivesTheLayerUnchangedAndUnlocked) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(Bytes("abcdef"));
  auto* base = new TTestBase(bytes);
  auto edit = std::make_unique<TEditStream>(base, eaRead | eaWrite | eaResize);
  // A pending change keeps the base open for writing.
  edit->SetPosition(1);
  edit->WriteBuffer("X", 1);
  ASSERT_EQ(base->LockCount(), 1);

  EXPECT_EQ(edit->ReleaseBase(), base);
  EXPECT_EQ(edit->Base(), nullptr);
  EXPECT_EQ(base->LockCount(), 0);
  EXPECT_FALSE(base->Open());
  // The layer no longer reaches into the base.
  EXPECT_EQ(edit->GetSize(), 0);
  edit.reset();

  std::unique_ptr<TStream> owned(base);
  EXPECT_EQ(ReadAll(base), Bytes("abcdef")) << "unsaved edits never reach the base";
  // A new layer over the same base works as the first one did.
  TEditStream again(owned.release(), eaRead);
  EXPECT_EQ(ReadAll(&again), Bytes("abcdef"));
}

TEST(EditStreamRelease, ALayerWithoutBaseGivesNothingBack) {
  TEditStream edit(nullptr, eaRead | eaWrite | eaResize);
  edit.SetPosition(0);
  edit.InsertBuffer("xy", 2);
  EXPECT_EQ(edit.ReleaseBase(), nullptr);
  EXPECT_EQ(edit.GetSize(), 0);
}

}  // namespace
