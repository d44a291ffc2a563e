/* Test shared object with a main but without vireon.lib.so behind it */

int main() { return 0; }
