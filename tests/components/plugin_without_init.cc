/* Test platform plug-in that lacks its initialiser */

extern "C" void initialize_something_else() { }
