/*
 * Checks the checksum, digest and CRC generators against known results, then the runner that feeds
 * them from a data source, and finally the stored settings of the custom CRC. Make turns an
 * algorithm name from a table into a fresh generator, and Digest takes it through Initialize,
 * Update in pieces and Finalize before reading the hexadecimal text. The runner tests use Digest
 * over the expected bytes as the reference for what CalculateChecksums got out of a source with
 * holes or a partial range. The acceleration switch, the allowed CPU features and the progress
 * handler outlive a single test, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ToolsTestSupport.h"
#include "foundation/XmProgress.h"
#include "tools/XmCheckNumbers.h"
#include "tools/XmCpuFeatures.h"
#include "tools/XmCustomCRCSettings.h"

#include <map>

namespace {

// Matches the name exactly and returns null for an unknown one. The callers dereference the result
// at once, so an algorithm name added to a table below needs a line here first.
std::unique_ptr<TCheckNumberGenerator> Make(const std::string& name) {
  if (name == "SHA1") return std::make_unique<TSHA1Generator>();
  if (name == "SHA256") return std::make_unique<TSHA256Generator>();
  if (name == "SHA384") return std::make_unique<TSHA384Generator>();
  if (name == "SHA512") return std::make_unique<TSHA512Generator>();
  if (name == "MD2") return std::make_unique<TMD2Generator>();
  if (name == "MD4") return std::make_unique<TMD4Generator>();
  if (name == "MD5") return std::make_unique<TMD5Generator>();
  if (name == "CRC16") return std::make_unique<TCRC16Generator>();
  if (name == "CRC16F") return std::make_unique<TCRC16CCITTFalseGenerator>();
  if (name == "CRC32") return std::make_unique<TCRC32Generator>();
  if (name == "CRC32C") return std::make_unique<TCRC32CGenerator>();
  if (name == "SUM8") return std::make_unique<TCheckSum8Generator>();
  if (name == "SUM16") return std::make_unique<TCheckSum16Generator>();
  if (name == "SUM32") return std::make_unique<TCheckSum32Generator>();
  if (name == "SUM64") return std::make_unique<TCheckSum64Generator>();
  return nullptr;
}

// The tables hold lower-case hex while the generators return upper-case wide text, so expected
// values pass through here before the comparison. Widening char by char is enough because hex
// digits are plain ASCII.
String Upper(const std::string& s) {
  String r;
  // toupper is undefined for negative values other than EOF, hence the detour through unsigned
  // char.
  for (char c : s) r += static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Feeds data in pieces of the given sizes (cycled), as the runner would.
String Digest(TCheckNumberGenerator& g, const std::string& data, std::vector<size_t> pieces = {}) {
  // The generator is told the total size up front, before any data. Finalize has to come after the
  // last Update and before the result is read.
  g.Initialize(nullptr, static_cast<int64_t>(data.size()));
  // No sizes given means one single Update with everything. For empty data the size becomes 1,
  // though the loop then never runs and the generator sees Initialize and Finalize alone.
  if (pieces.empty()) pieces.push_back(data.size() ? data.size() : 1);
  size_t pos = 0, i = 0;
  while (pos < data.size()) {
    // The index wraps around the list, and the last piece is cut to what is left: 80 bytes with
    // sizes {3, 61} go in as 3, 61, 3 and 13. Sizes must not all be zero, or pos would stop
    // advancing and the loop would never end.
    const size_t n = std::min(pieces[i++ % pieces.size()], data.size() - pos);
    g.Update(data.data() + pos, static_cast<int32_t>(n));
    pos += n;
  }
  g.Finalize();
  return g.GetResultHex();
}

// Both the accelerated and the portable paths.
class BothPaths : public ::testing::TestWithParam<bool> {
 protected:
  // The setter hands back the previous setting, which TearDown restores, so a portable run does
  // not leave acceleration switched off for the tests that follow.
  void SetUp() override { old_ = SetAcceleratedPathsEnabled(GetParam()); }
  void TearDown() override { SetAcceleratedPathsEnabled(old_); }
  bool old_ = true;
};

// One known answer: the algorithm name as Make expects it, the message, and the result in
// lower-case hex with its leading zeros.
struct Vector {
  const char* alg;
  std::string input;
  const char* hex;
};

std::string Repeat(const std::string& s, size_t times) {
  std::string r;
  for (size_t i = 0; i < times; ++i) r += s;
  return r;
}

// These strings must stay above kVectors. Objects in one source file are initialized in the order
// of their definition, and the table copies them while it is being built.
const std::string kAZ = "abcdefghijklmnopqrstuvwxyz";
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string kDigits80 = Repeat("1234567890", 8);
// 56 bytes, or 448 bits. With the 0x80 padding byte and the 8-byte length this makes 65 bytes, one
// too many for a 64-byte block, so the padding spills into a second block.
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same case for 128-byte blocks: 112 bytes plus 1 padding byte plus a 16-byte length make 129.
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// The sum rows can be checked by hand: the characters '1' to '9' are 49 to 57 and add up to 477,
// which is 0x1DD. The 8-bit sum keeps DD, and the wider ones show the same value padded with zeros
// to their full width.
const Vector kVectors[] = {
    {"MD2", "", "8350e5a3e24c153df2275c9f80692773"},
    {"MD2", "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
    {"MD2", "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
    {"MD2", "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
    {"MD2", kAZ, "4e8ddff3650292ab5a4108c3aa47940b"},
    {"MD2", kAlnum, "da33def2a42df13975352846c30338cd"},
    {"MD2", kDigits80, "d5976f79d83d3a0dc9806c3c66f3efd8"},
    {"MD4", "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {"MD4", "a", "bde52cb31de33e46245e05fbdbd6fb24"},
    {"MD4", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {"MD4", "message digest", "d9130a8164549fe818874806e1c7014b"},
    {"MD4", kAZ, "d79e1c308aa5bbcdeea8ed63df412da9"},
    {"MD4", kAlnum, "043f8582f241db351ce627e153e7f0e4"},
    {"MD4", kDigits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},
    {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"MD5", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"MD5", kAZ, "c3fcd3d76192e4007dfb496cca67e13b"},
    {"MD5", kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"MD5", kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
    {"SHA1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA1", k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"SHA1", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"SHA256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA256", k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"SHA256", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"SHA384", "", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {"SHA384", "abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"SHA384", k896, "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {"SHA512", "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {"SHA512", "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"SHA512", k896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    // The check values of the CRC catalogue and the sums over "123456789".
    {"CRC16", "123456789", "bb3d"},
    {"CRC16F", "123456789", "29b1"},
    {"CRC32", "123456789", "cbf43926"},
    {"CRC32C", "123456789", "e3069283"},
    {"SUM8", "123456789", "dd"},
    {"SUM16", "123456789", "01dd"},
    {"SUM32", "123456789", "000001dd"},
    {"SUM64", "123456789", "00000000000001dd"},
    {"CRC32", "", "00000000"},
};

// Lengths around the padding boundaries of the 64- and 128-byte block
// digests, over bytes (7i + 1) mod 256.
struct BoundaryVector {
  // The message itself is not stored; the test rebuilds it from the length.
  const char* alg;
  size_t length;
  const char* hex;
};
// In a 64-byte block, 55 bytes leave room for the padding byte and the 8-byte length (55 + 1 + 8 =
// 64), while 56 need another block; 119 and 120 repeat this one block later. In a 128-byte block,
// with a 16-byte length, the same step lies between 111 and 112. The lengths 63, 64, 127, 128 and
// 129 test full blocks and their neighbours.
const BoundaryVector kBoundary[] = {
    {"SHA1", 55, "04bb34aef4880b625e6b1564a014abd25fc02bfe"},
    {"SHA1", 56, "83b9fcb6d3e3b20f376ab989a1b6353bcc6c0f44"},
    {"SHA1", 63, "ab15090e8dbe512f3733350f9623ab11f9b5165b"},
    {"SHA1", 64, "54305ee7e4c7bc5a96afc6d1994fc52d9bcb665f"},
    {"SHA1", 111, "414108793894bbb9a18f912750410a0289258533"},
    {"SHA1", 112, "17dfea8e215aefe4589a0bf3880d58ae70402c57"},
    {"SHA1", 119, "6839d6c27f22ed884ac43ae6bd3bfcee9e04b938"},
    {"SHA1", 120, "8c40517a14ab8b78fd4b8958f4e31254a34c3fb0"},
    {"SHA1", 127, "776f9728c5649329e5db4bb60a25ea903925a112"},
    {"SHA1", 128, "22485dc0d1e1d6e9e93e4a2a4667b8e979456379"},
    {"SHA1", 129, "ee30885ff6af88e805c4b2f54fe0a205a09bf2cc"},
    {"SHA256", 55, "16fa57a0a3423a715d594516339f36189d6b5f93754a9714fef202616a9fabfe"},
    {"SHA256", 56, "c37b44e5f1b18554b36966f4f8e08bfbf3164c4b6c10374d12d89850892073c5"},
    {"SHA256", 63, "bbba992d2c85af960fb2987a1fd05e0aa82a3db3c740dd8982a9e273b75e36a3"},
    {"SHA256", 64, "66bd4633ed6f71c4ecfa4763bf7ba1c8ec7612de9aa6c0578a7b675207c71e0b"},
    {"SHA256", 111, "1796402e8fc028fc1d3a61e3e4cac839872632c2d7b381cbd802d0768f5cfd13"},
    {"SHA256", 112, "e19b57d2618b2898cb915bf2be9bf558f761faa651cd6c5f892610750714dea4"},
    {"SHA256", 119, "a3ed307b730fa77c07531300c6e4a282330011d4d4caf6bb7b63ae05950f4b66"},
    {"SHA256", 120, "8e3b15d9fea7472655aa069620b7f8c2e55ee1499f763200a7515fe826e99d20"},
    {"SHA256", 127, "44480fb9672845177f5368a08b69ea263275f2a5ec42e06a933370fe0d2968a4"},
    {"SHA256", 128, "e462c130fef8c97e34f7dc3ff3ad2f8b3533ab849af21c10531552a2852387a4"},
    {"SHA256", 129, "aa7ea4e8bf89146aeb67ff195fd8182a0e504c9d580aa7af8d2c862e14b98405"},
    {"SHA384", 55, "ff8841d726616b455ec2dae8d7c8e2c8cf99208168fba76f636d37316581231c5c4bad7b7c30d54db5d1a858eda65925"},
    {"SHA384", 56, "db60c1dfcf1e0fbf11157241d928fa48064fab5219bce456031fd0eaa62f2281ca2d2b81c53726ff9d5a683f26829223"},
    {"SHA384", 63, "53b8d40f91571c3156af39bd2af30bf07d9fbc59bd38d8bf2c7f320fc23aefb08c884faef23dc6d7889802d4d42d5e2e"},
    {"SHA384", 64, "5c03431a001926e1861dcac42a1d51fcabb7f957cd1fba2b78e14288d2e903c62b86c3e7106310515fd9350df7c73579"},
    {"SHA384", 111, "89c1d81d1cbc65ca869e61315165f6c3c2468b518cd03f641fac6cf9d1e857889807399d23113dc8ba27f5eac8b68ac2"},
    {"SHA384", 112, "7b412ee8bc1953a28becb4f3417b3f0ceb41b4fc74d40f3054156e7cb3220b9adf7589cb9a92bc17537873b7ce1161c8"},
    {"SHA384", 119, "a85358ee85933e871b25f79df7d77600a23665a18975476460d0c0d036171b46e0879ee40a7bb67da4cd4f4db1d929b3"},
    {"SHA384", 120, "91390a78b6782a5c9814d677f9af5299de5ee806ff25bbfca0e2717ab67249803c37d91b84dbffd277230e129697bb9b"},
    {"SHA384", 127, "714fa595ed33148c59e469ef0423462749b953698aaab1491ed101eb24b9e9a6b3a4e6d55b0ef14ee1dff02cc15ea103"},
    {"SHA384", 128, "147ae27db2fd5e4381c21983e753d8f761190fac65a833746ff2558abc9c3244279b8c880537ca2990aacee7bf20358e"},
    {"SHA384", 129, "ba91c6a4a8860362942120527ff39a9a15dc821434d0d51cb25a96ed90890fd940b6ff9ea17b469551dca7d081fa2b7e"},
    {"SHA512", 55, "44f6d40f3dc121a98043a1771d55650d64a6f196078beedd9c6ca6fe7301166688bf9b5cb4c5057df7345665ef7f1a4ffddd0743615d9ececca811d304e2afd3"},
    {"SHA512", 56, "acf4d3a552c68dc641082395cf73955b7a496e67e4b7968e3d3154367f9ca548b7b90e82d35bdc63c5abba19a5d8cd24ac3626c55219f311afea1c3c164a891b"},
    {"SHA512", 63, "12a188bdf4206eb6e7e7ab95a803fd7c748ffc87bf6a6f38dad0d6365913ab9ad147954ca19dfeafec3003e5e11d55e94636d498ba158c565e55a02f7582e21b"},
    {"SHA512", 64, "1df51ad9960b51cd1d186dc402e9070ead3d517047225dee450a3d0a6a85c2e33759bea36f40ab8ef53360529e8a49fb83e9d9d2f03d49be1faa06c3054925f7"},
    {"SHA512", 111, "3dfde1184fd99f233f98be4250f4edb9b535157909b668334370742204d97e047f1fd6a74bb5ba447f337286f421d9af957811f7ef62a458771457da126cb65e"},
    {"SHA512", 112, "acc96c509e6d01787330a4c6a241e2cda9dcc2529dbe4288dbbcc3812133233c4698831127cf6ed0b333632b22715a5ce53a0a1002a684367b71c98aa6d1d900"},
    {"SHA512", 119, "12f1c8b26f4083a41aefaf4c19ae5fd696d1c03700a3ccf6a087c33331ef7330cd27a480e6101a2399af3dc3a896f0906266494bc41e35ab537eda0bbc883bee"},
    {"SHA512", 120, "f651a21be2bab69bd863618a08977a846cdf0a65692b2ac191aa5285dfd8258c6b0167d5e624ed35d24b10f4f9e06ac2345634ec65d3e0a0e641732a49264357"},
    {"SHA512", 127, "a315910cb7812a8e66d87c0c49a42d93dbe97bf0240ee995792292c529256d93f40199a59b3f6266343f302651fea1589e2040a2f3756126d3fe4f421a72079d"},
    {"SHA512", 128, "31f33a52b36dc2e70c83b604fa999a5cabf33bf70e4556fbed7bff10870c1b7b241dd3f15d1ade24599f068fc58ab51e0028b0f0c98895c23358e8dee032ce06"},
    {"SHA512", 129, "748fec3280c9165199f8c260e87eea61cbbe1b23ef1567c220df65b37e3fcced15fa7f63c9a381fde38ddd4eb2b09b67f77d03c5e0a639b487e8c48343590c97"},
    {"MD5", 55, "8c3eb046bcdb1f0ffe75fdbaf890cf13"},
    {"MD5", 56, "d5e0fa3122448ddd3d843a9c5ed9e839"},
    {"MD5", 63, "1dd0d6ddeb881b118518c2881555f34b"},
    {"MD5", 64, "7b412e00d38c31b0845a4f502d39d5e3"},
    {"MD5", 111, "b349d017d9b95d354fced02f92fbcbe1"},
    {"MD5", 112, "e6d16c6ccf0b598fcf4ec660cf186b95"},
    {"MD5", 119, "dac58560b386c3d5b29ebbdec5197e10"},
    {"MD5", 120, "6818845a0494b5fade3155f6a8e47b15"},
    {"MD5", 127, "84c7b17567b70836d3b39cd28d4631b8"},
    {"MD5", 128, "912f49566518d1b4c883f811d86ddecc"},
    {"MD5", 129, "523874fe6549e794ae5195fc606bf474"},
};

TEST_P(BothPaths, PublishedVectorsWholeAndSplit) {
  // The result must not depend on how the data is cut. The sizes leave partial blocks (1, 63), hit
  // a block exactly (64), complete one with a second piece (3 + 61 = 64) or step over its end (65,
  // and 129 after 127). The empty list passes everything at once.
  const std::vector<std::vector<size_t>> splits = {{}, {1}, {3, 61}, {63}, {64}, {65, 1}, {127, 129}, {7, 200, 1}};
  for (const auto& v : kVectors) {
    for (const auto& split : splits) {
      if (v.input.size() > 100000 && split.size() == 1 && split[0] == 1) continue;  // byte-wise million: slow
      // Each run gets its own generator, so a wrong result cannot come from state left by the
      // split before it.
      auto g = Make(v.alg);
      EXPECT_EQ(Digest(*g, v.input, split), Upper(v.hex)) << v.alg << " over " << v.input.size() << " bytes";
    }
  }
}

TEST_P(BothPaths, PaddingBoundaryLengths) {
  for (const auto& v : kBoundary) {
    std::string data;
    for (size_t i = 0; i < v.length; ++i) data += static_cast<char>((i * 7 + 1) & 255);
    // With length - 1, the cycle gives everything but the last byte and then that byte alone: 55
    // goes in as 54 and 1. The pair 13 and 50 adds up to 63, so its borders move back by one byte
    // against the 64-byte blocks with every round. The shortest length in the table is 55, which
    // keeps length - 1 above zero.
    for (const auto& split : std::vector<std::vector<size_t>>{{}, {1}, {v.length - 1}, {13, 50}}) {
      auto g = Make(v.alg);
      EXPECT_EQ(Digest(*g, data, split), Upper(v.hex)) << v.alg << " length " << v.length;
    }
  }
}

// Runs every BothPaths test twice, with the switch on and off. The lambda gives the two runs
// readable names in place of the index that gtest would append.
INSTANTIATE_TEST_SUITE_P(Generators, BothPaths, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Accelerated" : "Portable"; });

// Each accelerated path, alone and together with the others, agrees with the
// portable one on every length and alignment around its block and lane sizes.
TEST(AcceleratedPaths, AgreeWithPortableOnManyLengthsAndOffsets) {
  const TCpuFeatures& cpu = DetectedCpuFeatures();
  // With none of these instructions there is no accelerated path to compare, so the test reports
  // itself as skipped instead of passing without having shown anything.
  if (!cpu.PCLMUL && !cpu.SHA && !cpu.SSE42 && !cpu.AVX2) GTEST_SKIP() << "no accelerated instructions";
  std::string data(5000, '\0');
  uint32_t x = 12345;
  // A linear congruential generator with a fixed seed, so a failure can be repeated. The unsigned
  // product wraps modulo 2^32, and the byte is taken from bit 16 upwards because the lowest bits
  // of such a sequence repeat after a few steps.
  for (auto& c : data) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  // First all features together, then one at a time, so that a path which the combination would
  // pass over in favour of another still gets its turn.
  const TCpuFeatures subsets[] = {{true, true, true, true},
                                  {true, false, false, false},
                                  {false, true, false, false},
                                  {false, false, true, false},
                                  {false, false, false, true}};
  for (const auto& allowed : subsets) {
    const TCpuFeatures oldAllowed = SetAllowedCpuFeatures(allowed);
    for (const char* alg : {"CRC32", "CRC32C", "SHA1", "SHA256", "SHA384", "SHA512"}) {
      for (size_t len : {0, 1, 7, 8, 9, 63, 64, 127, 128, 129, 143, 191, 192, 255, 256, 257, 383, 384, 385, 512, 1000,
                         4095, 4999}) {
        for (size_t off : {0, 1, 3, 15}) {
          // The longest length fits at offsets 0 and 1 only: 1 + 4999 is exactly 5000, while 3 +
          // 4999 would run past the end and is left out.
          if (off + len > data.size()) continue;
          const std::string piece = data.substr(off, len);
          // Both generators are created while acceleration is still on. The comparison therefore
          // relies on the switch being read during Digest and not in the constructor.
          auto fast = Make(alg), slow = Make(alg);
          // A piece of 300 bytes is four 64-byte blocks and 44 bytes over, and the 17 that follow
          // bring this to 61, still short of a block. Longer inputs thus continue from a partly
          // filled block.
          const String a = Digest(*fast, piece, {300, 17});
          const bool old = SetAcceleratedPathsEnabled(false);
          const String b = Digest(*slow, piece, {300, 17});
          SetAcceleratedPathsEnabled(old);
          EXPECT_EQ(a, b) << alg << " length " << len << " offset " << off << " features " << allowed.SHA
                          << allowed.PCLMUL << allowed.SSE42 << allowed.AVX2;
        }
      }
    }
    // The checks inside the loops are EXPECT and not ASSERT, so a mismatch does not leave the
    // function before this line has restored the features.
    SetAllowedCpuFeatures(oldAllowed);
  }
}

TEST(CustomCRC, ParametersWidthsAndXorOrder) {
  struct Case {
    // The width in bytes less one: 0 to 3 stand for 8, 16, 24 and 32 bits. The result has two hex
    // digits for each byte, so code 2 gives six.
    uint8_t widthCode;
    uint32_t poly, init, xorOut;
    bool refIn, refOut;
    const wchar_t* hex;
  } cases[] = {
      {3, 0, 0, 0, false, false, L"00000000"},                      // the creation parameters
      {1, 0x1021, 0, 0x0001, true, false, L"1184"},                 // XOR before the output reflection
      {1, 0x1021, 0, 0, false, false, L"31C3"},                     // CRC-16/XMODEM
      {0, 0x07, 0, 0, false, false, L"F4"},                         // CRC-8
      {2, 0x864CFB, 0xB704CE, 0, false, false, L"21CF02"},          // CRC-24/OPENPGP: three bytes
      {3, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false, L"FC891918"},  // CRC-32/BZIP2
      {3, 0x814141AB, 0, 0, false, false, L"3010BF7F"},             // CRC-32Q
      {3, 0x04C11DB7, 0xFFFFFFFF, 0, true, true, L"340BC6D9"},      // CRC-32/JAMCRC
  };
  // The row expecting 1184 fixes the order of the last two steps. With reflected input the plain
  // remainder is 2189; XOR with 0001 makes 2188, and reversing its 16 bits gives 1184. Reversing
  // first would give 9184, and the XOR then 9185.
  for (const auto& c : cases) {
    TCustomCRCGenerator g;
    // The all-zero row skips SetParams on purpose and so tests the state that the constructor
    // leaves.
    if (c.poly || c.init || c.xorOut) g.SetParams(c.widthCode, c.poly, c.init, c.xorOut, c.refIn, c.refOut);
    EXPECT_EQ(Digest(g, "123456789"), c.hex) << g.GetName();
  }
  // The name follows the current width, not the one at creation: a new generator reports 32 bits,
  // and width code 2 turns that into 24.
  TCustomCRCGenerator g;
  EXPECT_EQ(g.GetName(), L"Custom CRC (32-bit)");
  g.SetParams(2, 0x864CFB, 0, 0, false, false);
  EXPECT_EQ(g.GetName(), L"Custom CRC (24-bit)");
}

TEST(CustomCRC, ReflectedCustom32BitMatchesAcrossPaths) {
  // A reflected 32-bit custom CRC takes the folding path with its own constants.
  std::string data(4096, '\0');
  // i * 31 alone would repeat every 256 bytes. Adding i >> 8 shifts each run of 256 by one, so
  // byte 0 is 0 and byte 256 is 1, and blocks taken in the wrong order would change the result.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + (i >> 8));
  TCustomCRCGenerator fast, slow;
  fast.SetParams(3, 0x741B8CD7, 0x12345678, 0x0F0F0F0F, true, true);  // CRC-32K
  slow.SetParams(3, 0x741B8CD7, 0x12345678, 0x0F0F0F0F, true, true);
  // Without a list of sizes, Digest passes all 4096 bytes in one Update, which gives the fast path
  // one long run to work on.
  const String a = Digest(fast, data);
  const bool old = SetAcceleratedPathsEnabled(false);
  const String b = Digest(slow, data);
  SetAcceleratedPathsEnabled(old);
  EXPECT_EQ(a, b);
}

TEST(CheckSums, SixtyFourBitSumWrapsAndNarrowSumsKeepLowBits) {
  TCheckSum64Generator g64;
  g64.Initialize(nullptr, 0);
  // Total is set after Initialize so that it replaces the start value. From 2^64 - 2, adding 3
  // wraps to 1, and adding 255 gives 256, or 0x100. Reaching the wrap with real input would take
  // far too much data.
  g64.Total = UINT64_MAX - 1;
  const uint8_t bytes[] = {3, 0xFF};
  g64.Update(bytes, 2);
  EXPECT_EQ(g64.GetResultHex(), L"0000000000000100");
  TCheckSum8Generator g8;
  EXPECT_EQ(Digest(g8, std::string(300, '\xFF')), L"D4");  // 300 * 255 = 0x12AD4
  EXPECT_EQ(g8.GetName(), L"Checksum-8");
}

TEST(Generators, NamesDescriptionsAndResetState) {
  TCRC32Generator crc;
  TCRC32CGenerator crcc;
  TCRC16CCITTFalseGenerator ccitt;
  EXPECT_EQ(crc.GetDescription(), L"Ethernet and PKZIP");
  EXPECT_EQ(crcc.GetDescription(), L"VHDX hard disk images");
  EXPECT_EQ(ccitt.GetName(), L"CRC-16/CCITT-FALSE");
  EXPECT_EQ(ccitt.GetDescription(), L"");
  Digest(ccitt, "123456789");
  ccitt.Reset();
  EXPECT_EQ(ccitt.GetResultHex(), L"0000");  // zero, not the initial value
  TMD5Generator md5;
  EXPECT_EQ(md5.GetName(), L"MD-5");
  Digest(md5, "abc");
  // A reset digest shows empty text and no bytes, unlike a reset CRC, which shows zeros. The
  // cancel test below expects the same difference.
  md5.Reset();
  EXPECT_EQ(md5.GetResultHex(), L"");
  EXPECT_TRUE(md5.GetResultBytes().empty());
}

// --- The runner ---------------------------------------------------------------

class RunnerTest : public ::testing::Test {
 protected:
  // The handler is kept as a pointer to a member of this fixture, so TearDown must clear it before
  // the fixture is destroyed.
  void SetUp() override { SetProgressHandler(&progress); }
  void TearDown() override { SetProgressHandler(nullptr); }
  toolstest::TScriptedProgress progress;
};

// Since 13 is odd, the bytes take all 256 values before they repeat, and neighbouring bytes always
// differ.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + 5);
  return s;
}

TEST_F(RunnerTest, UnreadableBytesNeverReachTheGeneratorsInsideOrAcrossBlocks) {
  // Holes at the start, inside the first block, across the block boundary at
  // 128 KiB and at the end: the result equals the readable bytes alone.
  const std::string data = Pattern(300000);
  // 128 KiB is 131072, so the hole from 131000 to 131199 lies on both sides of that border. The
  // last hole ends exactly at the size of 300000.
  const std::vector<TSection> holes = {{0, 10}, {5000, 100}, {131000, 200}, {299990, 10}};
  std::string readable;
  for (int64_t i = 0; i < static_cast<int64_t>(data.size()); ++i) {
    bool hole = false;
    // Start belongs to the hole and Start + Length does not: {5000, 100} takes out bytes 5000 to
    // 5099.
    for (const auto& h : holes) hole |= i >= h.Start && i < h.Start + h.Length;
    if (!hole) readable += data[static_cast<size_t>(i)];
  }
  toolstest::TTestView source(data);
  source.SetUnreadable(holes);
  TSHA256Generator sha;
  TCRC32Generator crc;
  TCheckNumberGenerators list;
  list.Add(&sha);
  list.Add(&crc);
  list.Add(&sha);  // once only
  // Adding the same generator again must not count, because it would then receive every byte twice
  // and give a wrong digest.
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.CalculateChecksums(&source, 0));
  TSHA256Generator shaExpected;
  TCRC32Generator crcExpected;
  EXPECT_EQ(sha.GetResultHex(), Digest(shaExpected, readable));
  EXPECT_EQ(crc.GetResultHex(), Digest(crcExpected, readable));
  EXPECT_EQ(source.Locks, 1);
  EXPECT_EQ(source.Unlocks, 1);
  EXPECT_EQ(progress.Caption, L"Calculating checksums...");
  // Progress runs over the whole range, holes included, although 320 of these bytes never reach a
  // generator.
  EXPECT_EQ(progress.Max, 300000);
  EXPECT_EQ(progress.Closes, 1);
}

TEST_F(RunnerTest, PartialRangeFromThePosition) {
  const std::string data = Pattern(1000);
  toolstest::TTestView source(data);
  // The run begins at the stream's current position, and the second argument is a byte count: 100
  // and 50 cover bytes 100 to 149. Progress is reported in stream offsets, hence 100 to 150 and
  // not 0 to 50.
  source.Stream()->SetPosition(100);
  TMD5Generator md5;
  TCheckNumberGenerators list;
  list.Add(&md5);
  list.CalculateChecksums(&source, 50);
  TMD5Generator expected;
  EXPECT_EQ(md5.GetResultHex(), Digest(expected, data.substr(100, 50)));
  EXPECT_EQ(progress.Min, 100);
  EXPECT_EQ(progress.Max, 150);
}

TEST_F(RunnerTest, EmptyStreamFinalizesEveryGeneratorWithTheEmptyResult) {
  toolstest::TTestView source;
  TCRC32Generator crc;
  TSHA1Generator sha;
  TCheckNumberGenerators list;
  list.Add(&crc);
  list.Add(&sha);
  list.CalculateChecksums(&source, 0);
  EXPECT_EQ(crc.GetResultHex(), L"00000000");
  // This is the SHA-1 of an empty message, which shows that the generator was finalized even
  // though no data arrived. A digest that was merely reset would show empty text.
  EXPECT_EQ(sha.GetResultHex(), L"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST_F(RunnerTest, CancelResetsEveryGeneratorAndReturnsNormally) {
  for (int cancelAt : {1, 2}) {
    toolstest::TTestView source(Pattern(400000));
    // Assigning a fresh object clears the counters of the previous round but keeps the address
    // that SetUp registered, so the handler stays valid.
    progress = toolstest::TScriptedProgress();
    progress.CancelAt = cancelAt;
    TCRC32Generator crc;
    TSHA512Generator sha;
    TCheckNumberGenerators list;
    list.Add(&crc);
    list.Add(&sha);
    // Starts as true so that the check below can pass only if the call really returned false.
    bool finished = true;
    EXPECT_NO_THROW(finished = list.CalculateChecksums(&source, 0));
    EXPECT_FALSE(finished);  // the caller learns of the cancel
    EXPECT_EQ(crc.GetResultHex(), L"00000000");
    EXPECT_EQ(sha.GetResultHex(), L"");
    EXPECT_EQ(progress.Closes, 1);
    EXPECT_EQ(source.Unlocks, 1);
  }
}

TEST_F(RunnerTest, RefusedLockAbortsSilentlyAndIsBalanced) {
  toolstest::TTestView source(Pattern(10));
  source.Grant = false;
  TCRC32Generator crc;
  TCheckNumberGenerators list;
  list.Add(&crc);
  // A refused lock still counts as a lock call and is matched by one unlock. EAbort is the
  // exception that the VCL ends silently, without a message box.
  EXPECT_THROW(list.CalculateChecksums(&source, 0), EAbort);
  EXPECT_EQ(source.Locks, 1);
  EXPECT_EQ(source.Unlocks, 1);
}

TEST_F(RunnerTest, ReadErrorPropagatesAfterCleanUp) {
  // The range runs past the end of the stream: the short read raises.
  toolstest::TTestView source(Pattern(100));
  TCRC32Generator crc;
  TCheckNumberGenerators list;
  list.Add(&crc);
  // The exception reaches the caller, but the progress has been closed and the source unlocked by
  // then.
  EXPECT_THROW(list.CalculateChecksums(&source, 200), EReadError);
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_EQ(source.Unlocks, 1);
}

}  // namespace

namespace {

// Keeps the settings in memory. The key is path and name joined as they are, with no separator
// added, as in \CustomCRC\BitWidth. The maps are public so that the test can look at what was
// saved and plant values of its own.
class TMapStore : public TCustomCRCSettingsStore {
 public:
  int64_t ReadInt64Def(const String& path, const String& name, int64_t def) override {
    auto it = ints.find(path + name);
    return it == ints.end() ? def : it->second;
  }
  bool ReadBoolDef(const String& path, const String& name, bool def) override {
    auto it = bools.find(path + name);
    return it == bools.end() ? def : it->second;
  }
  void WriteInt64(const String& path, const String& name, int64_t value) override { ints[path + name] = value; }
  void WriteBool(const String& path, const String& name, bool value) override { bools[path + name] = value; }
  std::map<String, int64_t> ints;
  std::map<String, bool> bools;
};

TEST(CustomCRCSettings, DefaultsWidthRuleAndStoredValues) {
  TMapStore store;
  TCustomCRCSettings s;
  s.Load(store);
  EXPECT_EQ(s.BitWidth(), 32);
  EXPECT_EQ(s.Polynomial, 0u);
  s.Polynomial = 0x04C11DB7;
  s.InitialValue = 0xFF;
  s.SetWidthIndex(0);  // 8 bits: the polynomial no longer fits
  // A value too large for the new width becomes 0 instead of being cut to its low byte, which
  // would be B7. The initial value FF is just the maximum for 8 bits and stays.
  EXPECT_EQ(s.Polynomial, 0u);
  EXPECT_EQ(s.InitialValue, 0xFFu);
  EXPECT_EQ(s.MaxValue(), 0xFFu);
  s.Polynomial = 0x07;
  s.ReflectOutput = true;
  s.Save(store);
  // The store holds the width in bits, 8, and not the index 0 that was passed to SetWidthIndex.
  EXPECT_EQ(store.ints[L"\\CustomCRC\\BitWidth"], 8);
  EXPECT_EQ(store.ints[L"\\CustomCRC\\Polynom"], 7);
  EXPECT_EQ(store.ints[L"\\CustomCRC\\InitialValue"], 0xFF);
  EXPECT_EQ(store.ints[L"\\CustomCRC\\FinalXORValue"], 0);
  EXPECT_TRUE(store.bools[L"\\CustomCRC\\ReflectOutput"]);
  TCustomCRCSettings back;
  back.Load(store);
  EXPECT_EQ(back.BitWidth(), 8);
  EXPECT_EQ(back.Polynomial, 7u);
  EXPECT_TRUE(back.ReflectOutput);
  // Values a hand-edited store may hold fall back to what the dialog allows.
  store.ints[L"\\CustomCRC\\BitWidth"] = 12;
  // Out-of-range numbers are replaced, not truncated: cut to 32 bits, -5 would become FFFFFFFB,
  // but 0 is expected. An unknown width such as 12 falls back to 32.
  store.ints[L"\\CustomCRC\\Polynom"] = -5;
  store.ints[L"\\CustomCRC\\InitialValue"] = int64_t(1) << 40;
  // Loading into an object that already holds 8 bits and polynomial 7 also shows that bad entries
  // do not leave the old values in place.
  back.Load(store);
  EXPECT_EQ(back.BitWidth(), 32);
  EXPECT_EQ(back.Polynomial, 0u);
  EXPECT_EQ(back.InitialValue, 0u);
  // The settings drive the generator: CRC-16/XMODEM.
  TCustomCRCSettings xmodem;
  // Index 1 is 16 bits. It is set before the polynomial because a change of width clears a
  // polynomial that does not fit.
  xmodem.SetWidthIndex(1);
  xmodem.Polynomial = 0x1021;
  TCustomCRCGenerator g;
  xmodem.ApplyTo(g);
  EXPECT_EQ(Digest(g, "123456789"), L"31C3");
  EXPECT_EQ(g.GetName(), L"Custom CRC (16-bit)");
}

}  // namespace
