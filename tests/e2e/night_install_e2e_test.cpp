// The suite as `cmake --install` leaves it under a prefix: stripped
// programs, kvsuite, the documents and the examples naming the prefix; and a
// night run from the installed programs alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "night_installation.h"
#include "support/background_process.h"
#include "support/fake_env.h"
#include "support/run_process.h"

namespace kv {
namespace {

using testing::bin_path;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::slurp;
namespace fs = std::filesystem;

// Installs the build tree under a fresh prefix, checks what landed there, then runs a one-store
// night with real jobs from it. The installation helper links its bin/ to the build tree, so the
// test points those links and the kv0dque script at the prefix before the night starts. The night
// must then finish its store with the demo day's figures.
TEST(Install, StrippedProgramsDocsAndExamplesThenANightFromTheInstalledPrograms) {
  for (const char* program : {"kv0pncr3", "kv0dncr3", "kv0dque", "kv0close", "kv0fin4", "regsim"})
    if (access(bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
  testing::FakeEnv fake;
  const std::string prefix = fake.path("prefix");
  const auto install =
      testing::run_process({KV_CMAKE_COMMAND, "--install", KV_BUILD_DIR, "--prefix", prefix}, fake.dir(), {}, 280);
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  for (const char* program : {"kv0dque", "kv0pncr3", "kv0dncr3", "kv0close", "kvblock", "regsim"}) {
    const std::string installed = slurp(prefix + "/bin/" + program);
    // slurp gives an empty string for a file that is not there, and the search below would find no
    // symbol table in it and pass; hence the stop here.
    ASSERT_FALSE(installed.empty()) << program;
    // Stripping an ELF program removes the .symtab section together with its name, so the bare
    // text is enough to tell.
    EXPECT_EQ(installed.find(".symtab"), std::string::npos) << program << " is not stripped";
  }
  EXPECT_EQ(access((prefix + "/bin/kvsuite").c_str(), X_OK), 0);
  EXPECT_TRUE(fs::exists(prefix + "/share/doc/kvsuite/docs/night.md"));
  EXPECT_TRUE(fs::exists(prefix + "/share/doc/kvsuite/README.md"));
  const std::string cron = slurp(prefix + "/share/kvsuite/examples/cron.txt");
  EXPECT_THAT(cron, HasSubstr("mkdir -p night && " + prefix + "/bin/kv0dque night"));
  const std::string unit = slurp(prefix + "/share/kvsuite/examples/systemd/kv-night.service");
  EXPECT_THAT(unit, HasSubstr("ExecStart=" + prefix + "/bin/kv0dque night"));
  EXPECT_THAT(unit, HasSubstr("ExecStartPre=/bin/mkdir -p /srv/kv/night"));
  // The two examples are joined so that one check covers both: a path left at /opt/kv/bin in
  // either would lead away from the chosen prefix.
  EXPECT_THAT(unit + cron, Not(HasSubstr("/opt/kv/bin")));
  EXPECT_TRUE(fs::exists(prefix + "/share/kvsuite/examples/night.conf"));

  // The real chain, each program the installed one.
  testing::Installation site(fake.path("site/"), true);
  // The set-up tools called in here still come from the build tree; the swap below concerns the
  // chain's programs.
  site.add_store(1);
  for (const auto& entry : fs::directory_iterator(site.root() + "bin")) {
    const std::string name = entry.path().filename().string();
    // Scripts are passed over. They find their neighbours through their own directory, except
    // kv0dque, which is written anew after the loop.
    if (!entry.is_symlink()) continue;
    // create_symlink fails when the name exists, so the old link goes first.
    fs::remove(entry.path());
    fs::create_symlink(prefix + "/bin/" + name, entry.path());
  }
  // Writing over the existing script keeps its mode, so it stays executable without another chmod.
  std::ofstream(site.root() + "bin/kv0dque") << "#!/bin/sh\nexec \"" << prefix << "/bin/kv0dque\"\n";
  testing::RegsimServer line(
      fake.dir(), "line1",
      {"--mode", "direct", "--scale", "50", "--tables", std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"});
  ASSERT_FALSE(line.port().empty());
  site.write_settings({line.url()});
  // Spelled out because site.argv() names the build tree's kv0dque.
  const auto night = testing::run_process({prefix + "/bin/kv0dque", "night", "--config", site.root() + "night.conf"},
                                          site.root(), site.env(), 280);
  ASSERT_EQ(night.status, 0) << night.out << night.err;
  EXPECT_THAT(night.out, HasSubstr("1 store, 1 finished, 0 not finished"));
  EXPECT_THAT(night.out, HasSubstr("store 1 finished (1 of 1 store done)"));
  EXPECT_THAT(site.file(site.night_dir() + "state.log"), HasSubstr("figures net 2598.70 trans 212"));
}

}  // namespace
}  // namespace kv
