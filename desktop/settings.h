// The stand-in desktop's settings: which host directory is drive A, which modules it has, the
// version byte and the start-up answer its DMCSR gives, and the trace file. They come from
// environment variables of the desktop's own; the launcher never reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace desktop {

struct Settings {
    std::filesystem::path driveA = "/media/floppy";                  // DESKTOP_DRIVE_A
    std::vector<std::string> modules = {"DMCSR", "DMGUF", "PRGUF"};  // DESKTOP_MODULES
    std::uint8_t version = 0x40;                                     // DESKTOP_VERSION
    std::uint16_t startUpAnswer = 0;                                 // DESKTOP_STARTUP
    std::filesystem::path tracePath;                                 // DESKTOP_TRACE; empty: none
    // The directory that is the current directory: the host's working directory.
    std::filesystem::path workingDirectory;
};

// A setting that cannot be used; the message names the variable and the value.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Gives the value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Reads the settings. An unset or empty variable keeps its default, except DESKTOP_MODULES,
// where an empty list means that no module is there. Module names are taken ignoring case and
// blanks around them. The version is a byte (0-255, or -128 to -1 for 80h-FFh) and the start-up
// answer a 16-bit value (0-65535, or -32768 to -1), each in decimal or as 0x and hexadecimal
// digits. Throws SettingsError for a value that is none of these.
Settings readSettings(const EnvironmentLookup& lookup);

}  // namespace desktop
