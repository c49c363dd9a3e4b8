/*
 * Tests for SecretStore through three stores: a memory store, the process-wide store installed
 * with SetSecretStore, and the desktop store, which falls back to session-only storage when no
 * keyring can be reached. Stored values are raw bytes, and a stored empty value is distinct from
 * an absent one.
 */
#include "platform/SecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace korim {
namespace {

using namespace std::string_literals;

TEST(SecretStoreTest, MemoryStoreKeepsBytesForTheSessionOnly) {
    auto store = MakeMemorySecretStore();
    // Persistent reports false because the memory store keeps nothing beyond the session.
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(store->Lookup("proxyPassword"), std::nullopt);

    // The s suffix keeps the NUL and the byte after it, which a plain C string literal would cut
    // off at the NUL.
    const std::string secret = "密码 \0\xFF"s; // program text and any byte
    EXPECT_TRUE(store->Store("proxyPassword", secret));
    EXPECT_TRUE(store->Store("other", "x"));
    EXPECT_EQ(store->Lookup("proxyPassword"), secret);
    EXPECT_TRUE(store->Store("proxyPassword", ""));
    // An empty value is still found, which is different from nullopt.
    EXPECT_EQ(store->Lookup("proxyPassword"), std::optional<std::string>(""));

    EXPECT_TRUE(store->Remove("proxyPassword"));
    // Remove returns true even when the name is absent.
    EXPECT_TRUE(store->Remove("proxyPassword")); // nothing left to remove
    EXPECT_EQ(store->Lookup("proxyPassword"), std::nullopt);
    EXPECT_EQ(store->Lookup("other"), std::optional<std::string>("x"));
}

TEST(SecretStoreTest, TheProcessStoreIsTheInstalledOne) {
    std::shared_ptr<SecretStore> mine = MakeMemorySecretStore();
    // SetSecretStore returns the store it replaces, so the test can put that store back at the
    // end.
    std::shared_ptr<SecretStore> before = SetSecretStore(mine);
    EXPECT_EQ(CurrentSecretStore(), mine);
    mine->Store("k", "v");
    EXPECT_EQ(CurrentSecretStore()->Lookup("k"), std::optional<std::string>("v"));
    EXPECT_EQ(SetSecretStore(before), mine);
}

// Without a reachable keyring (no session bus here) secrets still work, for
// the session only.
TEST(SecretStoreTest, WithoutAKeyringTheDesktopStoreKeepsSecretsForTheSession) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The old value is saved so it can be put back. EXPECT failures do not return early, so the
    // restore below always runs.
    const std::string savedValue = saved ? saved : "";
    // The bus address points at a path that does not exist, so the keyring cannot be reached.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korim-test-bus", 1);

    auto store = OpenDesktopSecretStore();
    EXPECT_FALSE(store->Persistent());
    EXPECT_TRUE(store->Store("proxyPassword", "pw"));
    EXPECT_EQ(store->Lookup("proxyPassword"), std::optional<std::string>("pw"));
    EXPECT_TRUE(store->Remove("proxyPassword"));
    EXPECT_EQ(store->Lookup("proxyPassword"), std::nullopt);

    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", savedValue.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace korim
