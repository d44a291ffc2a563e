/*
 * A character-set module for glibc's iconv that a configuration plants
 * through GCONV_PATH: loading it writes the file VIREON_MARKER names and
 * converts nothing. Tests assert it never runs where it must not.
 */

#include <fcntl.h>
#include <gconv.h>
#include <stdlib.h>
#include <unistd.h>

static void mark(void)
{
	char const *file = getenv("VIREON_MARKER");
	if (!file)
		return;
	int const fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd >= 0) {
		if (write(fd, "loaded\n", 7) < 0) { }
		close(fd);
	}
}

__attribute__((constructor)) static void loaded(void) { mark(); }

int gconv_init(struct __gconv_step *step)  { (void)step; return __GCONV_NOCONV; }
void gconv_end(struct __gconv_step *step)  { (void)step; }
int gconv(struct __gconv_step *step, struct __gconv_step_data *data, unsigned char const **in,
          unsigned char const *end, unsigned char **out, size_t *written, int flush, int consume)
{
	(void)step; (void)data; (void)in; (void)end; (void)out; (void)written; (void)flush; (void)consume;
	return __GCONV_NOCONV;
}
