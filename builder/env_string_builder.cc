#include <builder/env_string_builder.h>
#include <builder/log_messages.h>

void Env_string_builder::append(char const *text, unsigned long n)
{
	if (used + n >= capacity) {
		log_truncated(node);
		return;
	}

	char *dst = envp[env_index] + used;
	unsigned long copied = 0;
	while (copied < n && text[copied]) {
		dst[copied] = text[copied];
		copied++;
	}
	dst[copied] = 0;

	/* the full length counts, also when a NUL ended the copy early */
	used += n;
}
