// The tests that a user-mode emulator (qemu-user, under which scripts/cross-test runs them)
// cannot run, each with what it cannot do: one table. They are skipped there alone, with the
// reason, and run everywhere else.
#pragma once

#include <optional>
#include <string_view>

namespace testsupport {

// Whether this process runs under a user-mode emulator: the executable of its own task is then
// the emulator, though /proc/self/exe (which the emulator answers itself) names the program.
bool underEmulator();

// Why the test named (GoogleTest's "Suite.Name", or a CTest test's name) cannot run here: under
// an emulator, for a test the table lists; nothing otherwise.
std::optional<std::string_view> emulatorLimit(std::string_view test);

}  // namespace testsupport
