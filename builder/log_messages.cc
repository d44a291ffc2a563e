/*
 * Writes the builder's two warnings to the log in pieces, each message between one '_acquire' and
 * its '_release'.
 */
#include <builder/log_messages.h>
#include <platform/log.h>

namespace { constexpr Ombrel::Log::Type MESSAGE_TYPE = Ombrel::Log::WARNING; }

void log_missing_attribute(char const *name)
{
	Ombrel::Log &log = Ombrel::Log::log();
	log._acquire(MESSAGE_TYPE);
	Ombrel::print(log.output(), "<env> node lacks '");
	Ombrel::print(log.output(), name);
	Ombrel::print(log.output(), "' attribute");
	log._release();
}


// Shows the configuration node itself, not the string assembled so far.
void log_truncated(Ombrel::Xml_node const &node)
{
	Ombrel::Log &log = Ombrel::Log::log();
	log._acquire(MESSAGE_TYPE);
	Ombrel::print(log.output(), "truncated environment variable: ");
	node.print_text(log.output());
	log._release();
}
