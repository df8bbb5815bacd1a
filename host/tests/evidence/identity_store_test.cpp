#include "tavro/host/evidence/identity_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "tavro/host/command_error.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/json.hpp"

namespace tavro::host::evidence {
namespace {
namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  std::getline(in, text, '\0');
  return text;
}

class IdentityStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("tavro-identity-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    for (const char* name : {"data/org.tavro.calculate", "data/org.tavro.calculate.previous",
                             "config/Tavro Calculate", "config/Tavro Calculate Orv"}) {
      locations_.folders.push_back(root_ / name);
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file(std::size_t location) const {
    return locations_.folders[location] / kIdentityFileName;
  }

  void write(std::size_t location, const std::string& text) const {
    fs::create_directories(locations_.folders[location]);
    std::ofstream(file(location)) << text;
  }

  // An identity written into `location` the way a host would have written it.
  SigningIdentity plant(std::size_t location) const {
    std::string error;
    const auto pair = generateKeyPair(error);
    const SigningIdentity identity{pair->publicKeyPem, pair->privateKeyPem,
                                   signerIdOf(pair->publicKeyPem)};
    write(location, Json{{"publicKey", identity.publicKeyPem},
                         {"privateKey", identity.privateKeyPem},
                         {"signerId", identity.signerId}}
                        .dump());
    return identity;
  }

  std::string failure(const std::optional<std::string>& wanted) const {
    try {
      findIdentity(locations_, wanted);
    } catch (const CommandError& error) {
      return error.what();
    }
    return "";
  }

  fs::path root_;
  IdentityLocations locations_;
};

TEST_F(IdentityStoreTest, CreatesAPrivateFileOnceAndLoadsItAfterwards) {
  const SigningIdentity created = findIdentity(locations_, std::nullopt);
  ASSERT_TRUE(fs::exists(file(0)));
  struct stat info {};
  ASSERT_EQ(::stat(file(0).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(locations_.folders[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const std::string text = readText(file(0));
  EXPECT_EQ(text.rfind("{\"publicKey\":\"-----BEGIN PUBLIC KEY-----\\n", 0), 0u);
  EXPECT_LT(text.find("\"privateKey\""), text.find("\"signerId\""));
  EXPECT_EQ(created.signerId, sha256Hex(created.publicKeyPem).substr(0, 24));

  EXPECT_EQ(findIdentity(locations_, std::nullopt).signerId, created.signerId);
  EXPECT_EQ(findIdentity(locations_, created.signerId).signerId, created.signerId);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(locations_.folders[0]), fs::directory_iterator()),
            1);
}

TEST_F(IdentityStoreTest, SearchesLocationsInOrderAndByWantedSigner) {
  const SigningIdentity first = plant(0);
  const SigningIdentity roaming = plant(2);
  EXPECT_EQ(findIdentity(locations_, std::nullopt).signerId, first.signerId);
  EXPECT_EQ(findIdentity(locations_, roaming.signerId).signerId, roaming.signerId);
  EXPECT_EQ(failure(std::string("0123456789abcdef01234567")),
            "The original signing key is required to edit this .tcalc file. Save a copy as ODS or "
            "XLSX to continue.");
}

TEST_F(IdentityStoreTest, OlderLocationsAreUsedAsTheyAreAndNeverCopied) {
  const SigningIdentity old = plant(3);
  EXPECT_EQ(findIdentity(locations_, std::nullopt).signerId, old.signerId);
  EXPECT_FALSE(fs::exists(file(0)));
}

TEST_F(IdentityStoreTest, BrokenFilesStopTheSearchWithTheirMessage) {
  std::string error;
  const auto pair = generateKeyPair(error);
  const auto other = generateKeyPair(error);
  const std::string id = signerIdOf(pair->publicKeyPem);
  const auto json = [](const std::string& pub, const std::string& priv, const std::string& signer) {
    return Json{{"publicKey", pub}, {"privateKey", priv}, {"signerId", signer}}.dump();
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "Invalid local signing identity."},
      {R"({"publicKey":"x","privateKey":"y"})", "Invalid local signing identity."},
      {json(pair->publicKeyPem, "garbage", id), "Invalid local signing key."},
      {json("garbage", pair->privateKeyPem, id), "Invalid local public key."},
      {json(other->publicKeyPem, pair->privateKeyPem, signerIdOf(other->publicKeyPem)),
       "The local signing identity does not match its public key."},
      {json(pair->publicKeyPem, pair->privateKeyPem, "000000000000000000000000"),
       "The local signing identity does not match its public key."},
  };
  plant(2);  // a good identity later in the order must not be reached
  for (const auto& [text, message] : cases) {
    write(0, text);
    EXPECT_EQ(failure(std::nullopt), message) << text;
  }
  // A corrupt file is never replaced.
  const std::string kept = readText(file(0));
  EXPECT_EQ(kept, cases.back().first);
}

TEST_F(IdentityStoreTest, UnreadableFileReportsTheSystemError) {
  fs::create_directories(file(0));  // a folder where the file should be
  EXPECT_EQ(failure(std::nullopt), "Is a directory");
}

TEST_F(IdentityStoreTest, NoFolderForANewIdentity) {
  locations_.folders = {fs::path()};
  EXPECT_EQ(failure(std::nullopt), "No directory for the signing identity.");
}

// Separate processes share no lock; the no-replace move must leave everyone with one identity.
TEST_F(IdentityStoreTest, RacingCreatorsEndWithTheSameIdentity) {
  std::vector<std::string> ids(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    threads.emplace_back([&, i] { ids[i] = findIdentity(locations_, std::nullopt).signerId; });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(locations_.folders[0]), fs::directory_iterator()),
            1);
}

}  // namespace
}  // namespace tavro::host::evidence
