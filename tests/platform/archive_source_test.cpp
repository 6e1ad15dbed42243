// Content from a packed archive, as the installed game and a phone's package give it: entries by
// exact path (under a prefix for a package's assets/), sizes capped, damage refused by name; a
// file that is no archive refused when opened. And the archive the build packs holds the assets
// byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/platform/ArchiveSource.h"
#include "support/ReadAll.h"
#include "support/TempFolder.h"
#include "support/ZipFile.h"

namespace rebound {
namespace {

using testing::ZipFile;

// Builds small zip files in a temporary folder, opens them with ArchiveSource and checks what it
// returns or refuses. An entry that isn't there gives an empty optional or false, while an
// unusable entry or archive throws UnusableFile, whose message names the path. Tests usually fill
// a ZipFile, write it through Pack and open the path it returns; Refusal turns a throw into text
// to search. The last test needs none of this and compares the archive made by the build with the
// asset folders on disk.
class ArchiveSourceTest : public ::testing::Test {
 protected:
  std::string Pack(const ZipFile& zip, const std::string& name = "a.zip") {
    const std::string path = folder.string() + "/" + name;
    zip.Write(path);
    return path;
  }
  // The message of what `read` throws, empty when it throws nothing.
  template <class Read>
  static std::string Refusal(Read&& read) {
    // Only UnusableFile is caught, so an exception of another type escapes and fails the test.
    try {
      read();
    } catch (const UnusableFile& e) {
      return e.what();
    }
    // An empty result also fails the callers that search for a phrase, since find then returns
    // npos.
    return {};
  }
  testing::TempFolder folder{"rebound-archive"};
};

TEST_F(ArchiveSourceTest, ReadsEntriesByTheirExactPath) {
  ZipFile zip;
  zip.Add("settings.json", R"({"settings":{}})");
  zip.Add("Object/Enemy/Object.json", "{}");
  zip.Add("Object/", "");  // a folder's entry
  zip.Add("empty.txt", "");
  const ArchiveSource archive(Pack(zip));
  EXPECT_EQ(archive.Read("settings.json", 100), R"({"settings":{}})");
  EXPECT_EQ(archive.Read("Object/Enemy/Object.json", 100), "{}");
  // An entry of zero bytes reads as an empty string, which is distinct from the nullopt of a
  // missing one.
  EXPECT_EQ(archive.Read("empty.txt", 100), "");
  EXPECT_TRUE(archive.Has("Object/Enemy/Object.json"));
  // "Object/" was packed above, yet a folder's entry doesn't count as a file. Case matters, and
  // ".." is not resolved even where the result would name a packed entry.
  for (const char* none : {"Object", "Object/", "object/enemy/object.json", "missing", "", "../settings.json",
                           "Object/../settings.json"}) {
    EXPECT_FALSE(archive.Has(none)) << none;
    EXPECT_EQ(archive.Read(none, 100), std::nullopt) << none;
  }
  const auto head = archive.ReadHead("settings.json", 4, 100);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->bytes, "{\"se");
  // The size is that of the whole entry, 15 bytes, not of the 4 asked for.
  EXPECT_EQ(head->size, 15u);
  // Nothing was packed as a/b.json: the label is formed without needing the entry.
  EXPECT_EQ(archive.Where("a/b.json"), folder.string() + "/a.zip:a/b.json");
}

TEST_F(ArchiveSourceTest, APrefixReadsAPackagesAssetsFolderOnly) {
  ZipFile zip;
  zip.Add("assets/settings.json", "inside");
  zip.Add("classes.dex", "code");
  const ArchiveSource apk(Pack(zip, "game.apk"), "assets/");
  EXPECT_EQ(apk.Read("settings.json", 100), "inside");
  EXPECT_FALSE(apk.Has("classes.dex"));
  // Names are taken below the prefix, so the full packed name doesn't match.
  EXPECT_FALSE(apk.Has("assets/settings.json"));
}

TEST_F(ArchiveSourceTest, ADamagedOrOversizedEntryIsRefusedByNameAndTheRestStillReads) {
  ZipFile zip;
  // Flipping one bit of the stored checksum leaves the 300 bytes intact but no longer matching it.
  // The cap of 1000 below keeps size from being the reason for refusal.
  zip.Add("Sounds/bounce.wav", std::string(300, 'x')).crc ^= 1;
  zip.Add("big.json", std::string(101, ' '));
  zip.Add("fine.json", "{}");
  const std::string path = Pack(zip);
  const ArchiveSource archive(path);
  const std::string damaged = Refusal([&] { archive.Read("Sounds/bounce.wav", 1000); });
  EXPECT_NE(damaged.find(path + ":Sounds/bounce.wav: damaged"), std::string::npos) << damaged;
  const std::string big = Refusal([&] { archive.Read("big.json", 100); });
  EXPECT_NE(big.find(path + ":big.json: too large"), std::string::npos) << big;
  EXPECT_NE(Refusal([&] { archive.ReadHead("big.json", 4, 100); }), "") << "capped before a byte is read";
  // The cap is inclusive: 101 bytes pass at 101 and are refused at 100.
  EXPECT_EQ(archive.Read("big.json", 101)->size(), 101u);
  EXPECT_EQ(archive.Read("fine.json", 100), "{}");
}

TEST_F(ArchiveSourceTest, WhatIsNoArchiveIsRefusedWhenOpened) {
  std::ofstream(folder.string() + "/text.zip") << "not a zip at all, just some text";
  ZipFile zip;
  zip.Add("settings.json", std::string(5000, 'x'));
  const std::string whole = zip.Bytes();
  // A zip's directory sits at its end, so the first half has lost it.
  std::ofstream(folder.string() + "/cut.zip", std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::filesystem::create_directory(folder.path() / "folder.zip");
  // A plain blocking open of a FIFO with no writer would hang, so the file's type has to be found
  // out without one.
  ASSERT_EQ(::mkfifo((folder.string() + "/fifo.zip").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {{"missing.zip", "no such file"},
               {"text.zip", "not a usable zip archive"},
               {"cut.zip", "not a usable zip archive"},
               {"folder.zip", "not a regular file"},
               {"fifo.zip", "not a regular file"}};
  for (const Case& c : cases) {
    const std::string path = folder.string() + "/" + c.name;
    // Braces matter here: with parentheses the statement would declare a new variable called path.
    const std::string refused = Refusal([&] { ArchiveSource{path}; });
    EXPECT_NE(refused.find(path + ": " + c.says), std::string::npos) << c.name << ": " << refused;
  }
}

TEST_F(ArchiveSourceTest, ThreadsReadTheSameArchiveAtOnce) {
  ZipFile zip;
  for (int i = 0; i < 8; ++i) zip.Add("f" + std::to_string(i), std::string(4096, static_cast<char>('a' + i)));
  const ArchiveSource archive(Pack(zip));
  std::vector<std::thread> readers;
  // Each thread counts in its own int, so no lock is needed.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    readers.emplace_back([&, t] {
      for (int n = 0; n < 200; ++n) {
        // Threads start on different entries and wrap round: thread 3 reads f3 first and f0 at n =
        // 5. The 200 reads go over the eight entries 25 times.
        const int i = (t + n) % 8;
        const auto bytes = archive.Read("f" + std::to_string(i), 5000);
        if (!bytes || *bytes != std::string(4096, static_cast<char>('a' + i))) ++wrong[t];
      }
    });
  // Joining comes before the counts are compared, and before the locals the threads hold by
  // reference go away.
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

// The build's own archive (deflated, as the packer writes it) holds the shipped and the generated
// assets as they are.
TEST(BuiltAssetArchive, HoldsTheAssetsByteForByte) {
  const std::string built = std::string(REBOUND_GENERATED_ASSETS_DIR) + "/../assets.zip";
  const ArchiveSource archive(built);
  for (const std::string path : {"settings.json", "Object/Enemy/Object.json", "Scenes/Main.json"})
    EXPECT_EQ(archive.Read(path, kAssetFileCap),
              testing::ReadAll(std::string(REBOUND_ASSETS_DIR) + "/" + path))
        << path;
  // These two are compared with the generated folder, the three above with the source assets; one
  // archive holds both sets.
  for (const std::string path : {"Sounds/Effect/bounce.wav", "fonts/DejaVuSans.ttf"})
    EXPECT_EQ(archive.Read(path, kAssetFileCap),
              testing::ReadAll(std::string(REBOUND_GENERATED_ASSETS_DIR) + "/" + path))
        << path;
}

}  // namespace
}  // namespace rebound
