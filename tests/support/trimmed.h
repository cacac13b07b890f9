// Text without its trailing blanks, as the tests compare screen rows.
#pragma once

#include <string>

namespace testsupport {

// The text without its trailing blanks.
inline std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace testsupport
