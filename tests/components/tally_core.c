/* Test library a component needs, found or not where the loader looks */

int tally_core(void) { return 0; }
