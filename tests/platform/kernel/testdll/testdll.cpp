// A small shared object for the module tests.
extern "C" int qxtest_add(int a, int b) { return a + b; }
extern "C" int qxtest_counter() {
    static int calls = 0;
    return ++calls;
}
