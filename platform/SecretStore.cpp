/*
 * Supplies the process's secret store: a mutex-guarded memory map and, in builds with libsecret, a
 * keyring store that keeps an embedded memory store for when the keyring fails.
 * OpenDesktopSecretStore probes the keyring once and hands back a plain memory store when the
 * probe reports an error. CurrentSecretStore opens the desktop store on first use, inside one
 * Update of processStore. SetSecretStore swaps in another store and returns the old one; after a
 * null swap, the next CurrentSecretStore call opens a fresh desktop store.
 */
#include "platform/SecretStore.h"

#include "platform/Guarded.h"

#include <map>
#include <mutex>

#ifdef KORIM_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace korim {

namespace {

// Every call holds the one mutex. Store overwrites an existing name, and Remove returns true
// whether or not the name was there.
class MemorySecretStore : public SecretStore {
public:
    bool Persistent() const override { return false; }
    std::optional<std::string> Lookup(const std::string& name) override {
        std::lock_guard lock(mutex_);
        auto found = secrets_.find(name);
        if (found == secrets_.end())
            return std::nullopt;
        return found->second;
    }
    bool Store(const std::string& name, const std::string& secret) override {
        std::lock_guard lock(mutex_);
        secrets_[name] = secret;
        return true;
    }
    bool Remove(const std::string& name) override {
        std::lock_guard lock(mutex_);
        secrets_.erase(name);
        return true;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> secrets_;
};

#ifdef KORIM_HAVE_LIBSECRET

// The schema is built once as a function-local static, so the pointer stays valid for every
// keyring call. The attribute list ends with a null-named entry, which libsecret reads as its end.
const SecretSchema* KeyringSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.velmora.Korim.Secret";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Frees a GError on every path out of a keyring call; true when there was one.
class ErrorSlot {
public:
    ~ErrorSlot() {
        if (error_)
            g_error_free(error_);
    }
    GError** out() { return &error_; }
    bool failed() const { return error_ != nullptr; }

private:
    GError* error_ = nullptr;
};

// Secrets go to the keyring as raw bytes (program text stays as it is). When
// the keyring stops answering, the store keeps secrets in memory for the rest
// of the session instead of losing them.
class KeyringSecretStore : public SecretStore {
public:
    bool Persistent() const override {
        std::lock_guard lock(mutex_);
        return keyringWorks_;
    }

    // After any keyring error this store reads only session_ for good, since keyringWorks_ is
    // never set back to true. Secrets kept in the keyring before the failure are then no longer
    // found.
    std::optional<std::string> Lookup(const std::string& name) override {
        std::lock_guard lock(mutex_);
        if (!keyringWorks_)
            return session_.Lookup(name);
        ErrorSlot error;
        SecretValue* value = secret_password_lookup_binary_sync(
            KeyringSchema(), nullptr, error.out(), "name", name.c_str(), nullptr);
        if (error.failed()) {
            keyringWorks_ = false;
            return session_.Lookup(name);
        }
        // A null value without an error means nothing is stored under the name.
        if (!value)
            return std::nullopt;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // Built from pointer and length, so zero bytes inside a secret survive. The copy is made
        // before the value is released.
        std::string secret(bytes, length);
        secret_value_unref(value);
        return secret;
    }

    // A keyring store that returns false or sets an error marks the keyring broken. The secret
    // then goes to session memory, so the call still returns true.
    bool Store(const std::string& name, const std::string& secret) override {
        std::lock_guard lock(mutex_);
        if (keyringWorks_) {
            SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                                  "application/octet-stream");
            // For the name "proxyPassword" the keyring label is "Velmora proxyPassword".
            const std::string label = "Velmora " + name;
            ErrorSlot error;
            const bool stored = secret_password_store_binary_sync(
                KeyringSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr,
                error.out(), "name", name.c_str(), nullptr);
            // Released on both outcomes; the keyring call does not take over this reference.
            secret_value_unref(value);
            if (stored && !error.failed())
                return true;
            keyringWorks_ = false;
        }
        return session_.Store(name, secret);
    }

    // The session copy is dropped first, so a secret kept in memory after an earlier failure is
    // gone even if the keyring clear then fails. Unlike Lookup and Store, a clear error only
    // returns false and does not switch the store to memory.
    bool Remove(const std::string& name) override {
        std::lock_guard lock(mutex_);
        session_.Remove(name);
        if (!keyringWorks_)
            return true;
        ErrorSlot error;
        secret_password_clear_sync(KeyringSchema(), nullptr, error.out(), "name", name.c_str(),
                                   nullptr);
        return !error.failed();
    }

    // True when the keyring answers a lookup at all.
    bool Answers() {
        // Only an error counts against the keyring. A missing secret still counts as an answer,
        // and any value found is just released.
        ErrorSlot error;
        SecretValue* value = secret_password_lookup_binary_sync(KeyringSchema(), nullptr,
                                                                error.out(), "name", "", nullptr);
        if (value)
            secret_value_unref(value);
        return !error.failed();
    }

private:
    mutable std::mutex mutex_;
    // Starts true and only ever becomes false.
    bool keyringWorks_ = true;
    MemorySecretStore session_;
};

#endif

// Empty until the first CurrentSecretStore or SetSecretStore call.
Guarded<std::shared_ptr<SecretStore>> processStore;

} // namespace

std::unique_ptr<SecretStore> MakeMemorySecretStore() {
    return std::make_unique<MemorySecretStore>();
}

std::unique_ptr<SecretStore> OpenDesktopSecretStore() {
#ifdef KORIM_HAVE_LIBSECRET
    auto keyring = std::make_unique<KeyringSecretStore>();
    if (keyring->Answers())
        return keyring;
#endif
    return MakeMemorySecretStore();
}

// Callers get a shared pointer, so a store replaced by SetSecretStore lives on for whoever still
// holds it.
std::shared_ptr<SecretStore> CurrentSecretStore() {
    std::shared_ptr<SecretStore> current;
    processStore.Update([&](std::shared_ptr<SecretStore>& store) {
        if (!store)
            store = OpenDesktopSecretStore();
        current = store;
    });
    return current;
}

std::shared_ptr<SecretStore> SetSecretStore(std::shared_ptr<SecretStore> store) {
    return processStore.Exchange(std::move(store));
}

} // namespace korim
