/* Test component that needs a symbol nothing provides */

extern "C" int function_that_nothing_defines();

int main() { return function_that_nothing_defines(); }
