#include <builder/copy_text.h>
#include <builder/env_string_builder.h>
#include <builder/log_messages.h>

void Env_string_builder::append(char const *text, unsigned long n)
{
	/* room for the n characters and the NUL, or the piece is dropped whole */
	if (used + n >= capacity) {
		log_truncated(node);
		return;
	}
	copy_text(envp[env_index] + used, text, n);

	/* the full length counts, also when a NUL ended the copy early */
	used += n;
}
