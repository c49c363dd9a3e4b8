#pragma once
// Where the program keeps secrets (passwords) instead of its INI files: the
// desktop keyring when one answers, otherwise memory for the running session.
// Secrets are looked up by a short name ("proxyPassword").
#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace korim {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // True when stored secrets outlive the running program (a keyring). The
    // place where a password is entered says so when this is false.
    virtual bool Persistent() const = 0;
    // The secret, or nothing when none is stored under the name.
    virtual std::optional<std::string> Lookup(const std::string& name) = 0;
    // False when the secret could not be kept.
    virtual bool Store(const std::string& name, const std::string& secret) = 0;
    // Forgets the secret; true also when there was none.
    virtual bool Remove(const std::string& name) = 0;

    // True the first time it is asked of this store: whoever keeps a secret
    // elsewhere because the store does not persist says so once.
    bool FirstNoteWithoutKeyring() { return !noteTaken_.exchange(true); }

private:
    std::atomic<bool> noteTaken_{false};
};

// Secrets in memory only, for the session or for tests. Thread-safe.
std::unique_ptr<SecretStore> MakeMemorySecretStore();

// The desktop keyring (Secret Service) when it answers now; otherwise, and in
// builds without keyring support, a memory store for this session.
std::unique_ptr<SecretStore> OpenDesktopSecretStore();

// The process's store: the desktop's, opened at first use, unless one was
// installed. Thread-safe.
std::shared_ptr<SecretStore> CurrentSecretStore();
// Installs the process's store (tests install a memory store; nullptr goes
// back to the desktop's at next use); returns the one before.
std::shared_ptr<SecretStore> SetSecretStore(std::shared_ptr<SecretStore> store);

} // namespace korim
