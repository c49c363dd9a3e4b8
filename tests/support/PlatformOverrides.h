#pragma once
// Scoped settings of the platform's test hooks; each puts the old state back.
#include "platform/Clock.h"

#include <string>

namespace korim::test {

// Runs the clock `scale` times faster than real time.
class ScopedClockScale {
public:
    explicit ScopedClockScale(double scale);
    ~ScopedClockScale();
    ScopedClockScale(const ScopedClockScale&) = delete;
    ScopedClockScale& operator=(const ScopedClockScale&) = delete;

private:
    double previous_;
};

// Pins Now() to one date and time.
class ScopedFixedNow {
public:
    explicit ScopedFixedNow(const DateTime& value);
    ~ScopedFixedNow();
    ScopedFixedNow(const ScopedFixedNow&) = delete;
    ScopedFixedNow& operator=(const ScopedFixedNow&) = delete;
};

// Makes ExecutableFolder() answer a test's folder.
class ScopedExecutableFolder {
public:
    explicit ScopedExecutableFolder(std::string folder);
    ~ScopedExecutableFolder();
    ScopedExecutableFolder(const ScopedExecutableFolder&) = delete;
    ScopedExecutableFolder& operator=(const ScopedExecutableFolder&) = delete;
};

} // namespace korim::test
