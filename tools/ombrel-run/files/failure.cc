#include <cstdio>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/files/failure.h>

int failure(std::string const &message, int status)
{
	fprintf(stderr, "ombrel-run: %s\n", printable(message).c_str());
	return status;
}
