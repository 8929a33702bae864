/*
 * Checks a holder for objects whose address travels in a message. Post keeps the object and gives
 * its address to a callback, whose result decides whether it stays; Take hands it back for that
 * address, once.
 */
#include "app/PostedObjects.h"

#include <gtest/gtest.h>

namespace {

using TLists = TPostedObjects<std::vector<String>>;

TEST(PostedObjects, AnObjectIsTakenOnceAndOnlyByTheAddressPostedForIt) {
  TLists posted;
  uintptr_t first = 0, second = 0;
  ASSERT_TRUE(posted.Post(std::make_unique<std::vector<String>>(std::vector<String>{L"a"}), [&](uintptr_t a) {
    first = a;
    return true;
  }));
  ASSERT_TRUE(posted.Post(std::make_unique<std::vector<String>>(std::vector<String>{L"b"}), [&](uintptr_t a) {
    second = a;
    return true;
  }));
  ASSERT_NE(first, second);
  // An address from elsewhere takes nothing and leaves both.
  const std::vector<String> forged{L"a"};
  // The forged list has the same contents as the first object, so only a comparison of addresses
  // can turn it away.
  EXPECT_EQ(posted.Take(reinterpret_cast<uintptr_t>(&forged)), nullptr);
  std::unique_ptr<std::vector<String>> b = posted.Take(second);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, std::vector<String>{L"b"});
  EXPECT_EQ(posted.Take(second), nullptr);
  EXPECT_FALSE(posted.Empty());
  ASSERT_NE(posted.Take(first), nullptr);
  EXPECT_TRUE(posted.Empty());
}

TEST(PostedObjects, AFailedPostKeepsNothing) {
  TLists posted;
  uintptr_t address = 0;
  // The callback has seen the address, but its false stands for a message that never left, so the
  // address must not work later.
  EXPECT_FALSE(posted.Post(std::make_unique<std::vector<String>>(), [&](uintptr_t a) {
    address = a;
    return false;
  }));
  EXPECT_TRUE(posted.Empty());
  EXPECT_EQ(posted.Take(address), nullptr);
}

TEST(PostedObjects, ATextIsPostedAsItsCharactersAndCanBeTakenWhileItIsSent) {
  TPostedObjects<String> posted;
  String seen;
  // A sent message is handled before the post returns.
  EXPECT_TRUE(posted.Post(std::make_unique<String>(L"C:\\a.bin"), [&](uintptr_t a) {
    // Copied before the take, because the taken text is freed when the callback ends.
    seen = reinterpret_cast<const wchar_t*>(a);
    std::unique_ptr<String> taken = posted.Take(a);
    return taken && *taken == L"C:\\a.bin";
  }));
  EXPECT_EQ(seen, L"C:\\a.bin");
  EXPECT_TRUE(posted.Empty());
}

}  // namespace
