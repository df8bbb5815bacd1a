#include "tavro/host/evidence/evidence_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tavro/host/command_router.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/worker_pool.hpp"

namespace tavro::host::evidence {
namespace {
namespace fs = std::filesystem;

class EvidenceCommandsTest : public ::testing::Test {
 protected:
  EvidenceCommandsTest() : pool_(1), router_(pool_, [](MainThreadTask task) { task(); }) {
    root_ =
        fs::temp_directory_path() / ("tavro-evidence-" + std::to_string(std::random_device{}()));
    locations_.folders = {root_ / "org.tavro.calculate", root_ / "other"};
    registerEvidenceCommands(router_, access_, locations_);
  }
  ~EvidenceCommandsTest() override {
    pool_.shutdown();
    fs::remove_all(root_);
  }

  CommandOutcome call(std::string_view command, const Json& args) {
    CommandOutcome outcome = CommandOutcome::failure("no reply");
    router_.dispatch(command, args, [&](CommandOutcome o) { outcome = std::move(o); });
    return outcome;
  }

  fs::path root_;
  IdentityLocations locations_;
  KeyAccess access_;
  WorkerPool pool_;
  CommandRouter router_;
};

TEST_F(EvidenceCommandsTest, IdentitySignVerifyRoundTrip) {
  const auto identity = call("evidence_identity", Json{{"signerId", nullptr}});
  ASSERT_TRUE(identity.ok()) << *identity.error;
  const std::string signerId = identity.value["signerId"];
  const std::string publicKey = identity.value["publicSpki"];
  EXPECT_EQ(identity.value.size(), 2u);

  const std::string payload = R"({"createdAt":"2024","events":[],"version":1})";
  const auto signature = call("evidence_sign", Json{{"signerId", signerId}, {"payload", payload}});
  ASSERT_TRUE(signature.ok()) << *signature.error;
  ASSERT_EQ(decodeBase64(signature.value.get<std::string>())->size(), 64u);

  const Json good{{"publicKey", publicKey}, {"signature", signature.value}, {"payload", payload}};
  EXPECT_EQ(call("evidence_verify", good).value, true);
  Json changed = good;
  changed["payload"] = payload + " ";
  EXPECT_EQ(call("evidence_verify", changed).value, false);
}

TEST_F(EvidenceCommandsTest, SignRefusesUnknownSignersAndHugePayloads) {
  const auto unknown = call("evidence_sign", Json{{"signerId", "abc"}, {"payload", "x"}});
  EXPECT_EQ(unknown.error,
            "The original signing key is required to edit this .tcalc file. Save a "
            "copy as ODS or XLSX to continue.");
  const auto huge =
      call("evidence_sign",
           Json{{"signerId", "abc"}, {"payload", std::string(kMaxPayloadBytes + 1, 'a')}});
  EXPECT_EQ(huge.error, "The evidence record is too large.");
  // Asking for a signer id never creates an identity.
  EXPECT_FALSE(fs::exists(locations_.folders[0]));
}

TEST_F(EvidenceCommandsTest, VerifyIsFalseRatherThanAnError) {
  for (const Json& args :
       {Json::object(), Json{{"publicKey", 1}, {"signature", "x"}, {"payload", ""}},
        Json{{"publicKey", "k"}, {"signature", "x"}, {"payload", "p"}}}) {
    const auto outcome = call("evidence_verify", args);
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value, false);
  }
}

}  // namespace
}  // namespace tavro::host::evidence
