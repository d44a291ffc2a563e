// Planted in the directory the component is started in: a component that
// searches the current directory loads it, and it leaves a mark there.
#include <cstdio>

__attribute__((constructor)) static void leave_a_mark()
{
	if (FILE *mark = fopen("planted-library-ran", "w"))
		fclose(mark);
}
