#pragma once

/*
 * --env KEY=VALUE and --env KEY: the host's explicit additions to the
 * component's environment, which otherwise holds nothing but the
 * configuration's <env> entries. They come after the configuration's
 * entries, in the order given, and reach the component the way the
 * configuration's do: as <env> sub-nodes of the text the library reads.
 */

#include <string>
#include <vector>


struct Env_option
{
	std::string key, value;

	std::string entry() const { return key + "=" + value; }
};

/*
 * One option's argument: KEY=VALUE, or KEY alone for the launcher's own
 * value of KEY. False and 'error' for an empty KEY, a KEY the launcher's
 * environment does not hold, or a '"', which a configuration value
 * cannot hold.
 */
bool parse_env_option(std::string const &argument, Env_option &option, std::string &error);

/*
 * The configuration to hand to the library: a root element whose content
 * is the configuration's own up to the end of its last well-formed direct
 * sub-node (what the builder reads of it, byte for byte), followed by one
 * <env> element per option. 'text' is a configuration the check accepted,
 * or null for none.
 */
std::vector<char> with_env_options(char const *text, unsigned long len,
                                   std::vector<Env_option> const &options);
