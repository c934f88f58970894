#pragma once
// The runtime itself: created once by main, and by each test program, before any window, and
// destroyed after the last one has closed.

namespace rt {

class Runtime {
public:
    Runtime(int& argc, char** argv);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
};

}  // namespace rt
