// The pictures of the programs' screens that the README shows: each a run of a real program
// in an 80x25 pseudo-terminal, its screen read back through libvterm once it waits for a key.
#pragma once

#include <string>
#include <vector>

namespace pictures {

// The working directory a scene's program runs in.
enum class Place {
    kRepository,      // the top of the repository, as scripts/run-sample runs the pager
    kEmptyDirectory,  // a fresh empty directory; drive A is another empty one
};

struct Scene {
    std::string file;     // the picture's file name
    std::string title;    // what the picture shows, its SVG title
    std::string program;  // the built program: "pager" or "launcher"
    std::vector<std::string> arguments;
    Place place;
    std::string readyText;          // on the screen once the program's first screen is up
    std::vector<std::string> keys;  // typed one at a time, each changing the screen
};

// Every picture, in the order the README shows them.
const std::vector<Scene>& scenes();

// Runs the scene's program and draws its screen once it waits for a key, as an SVG document.
// Throws std::runtime_error, saying what did not come, when the screen is not reached.
std::string renderScene(const Scene& scene);

}  // namespace pictures
