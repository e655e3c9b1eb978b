// A small shared object for the module tests.
#include <cstdlib>
#include <string>

extern "C" int qxtest_add(int a, int b) {
    return a + b;
}

extern "C" int qxtest_counter() {
    static int calls = 0;
    return ++calls;
}

static unsigned attached_as = 0;

extern "C" unsigned qxtest_attached_as() {
    return attached_as;
}

// The library entry: records its module handle, refuses to start when the
// test asks, and leaves a trace of its detach in the environment.
extern "C" int DllMain(unsigned module, unsigned reason, void*) {
    if (reason == 1) {
        if (std::getenv("QXTEST_REFUSE_ATTACH")) return 0;
        attached_as = module;
    } else if (reason == 0) {
        setenv("QXTEST_DETACHED", std::to_string(module).c_str(), 1);
    }
    return 1;
}
