#include <builder/copy_text.h>
#include <builder/env_string_builder.h>
#include <builder/log_messages.h>

bool Env_string_builder::_fits(unsigned long n) const
{
	if (used + n < capacity)
		return true;
	log_truncated(node);
	return false;
}


void Env_string_builder::append(char const *text, unsigned long n)
{
	if (!_fits(n))
		return;
	copy_text(envp[env_index] + used, text, n);

	/* the full length counts, also when a NUL ended the copy early */
	used += n;
}


void Env_string_builder::append(Ombrel::Xml_attribute::Value_text text)
{
	if (!_fits(text.len))
		return;
	copy_text(envp[env_index] + used, text);
	used += text.len;
}
