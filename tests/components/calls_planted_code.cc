/* Test component that calls into the library planted_code */

extern "C" int planted();

int main() { return planted(); }
