#include <array>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/loader_variables.h>
#include <ombrel-run/check/message.h>

namespace {

	/* what glibc removes for privileged programs, LD_ aside, and Qt's paths */
	constexpr std::string_view choosing_code[] = {
		"GCONV_PATH", "GETCONF_DIR", "HOSTALIASES", "LOCALDOMAIN", "LOCPATH",
		"MALLOC_TRACE", "NIS_PATH", "NLSPATH", "RESOLV_HOST_CONF", "RES_OPTIONS",
		"TMPDIR", "TZDIR",
		"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_GENERIC_PLUGINS",
		"QML2_IMPORT_PATH", "QML_IMPORT_PATH",
	};

	/* the first letters of those names: nearly every key is told apart by its first */
	constexpr auto first_letters = [] {
		std::array<bool, 256> first { };
		for (std::string_view name : choosing_code)
			first[(unsigned char)name[0]] = true;
		return first;
	}();

	bool chooses_code(std::string_view key)
	{
		if (key.empty() || !first_letters[(unsigned char)key[0]])
			return false;
		for (std::string_view name : choosing_code)
			if (key == name)
				return true;
		return false;
	}
}


void tell_code_loading_variable(Warnings &w, String_slot const &slot, std::string_view key,
                                bool privileged)
{
	if (key.starts_with("LD_")) {
		w.warn("loader-variable", slot.place(), cat({ slot.name(), " sets ", quoted(key), ", which the loader reads only "
		                           "when a program starts: it does not act on the component, only on "
		                           "programs the component starts" }),
		       "link what the component needs (a RUNPATH finds it), or load it with dlopen");
		return;
	}
	if (privileged && chooses_code(key))
		w.warn("code-loading-variable", slot.place(), cat({ slot.name(), " sets ", quoted(key), ", which makes a process load "
		                           "code or read files that its value names: here they are chosen by "
		                           "the configuration and used with the launcher's privileges" }),
		       "leave it out, or run ombrel-run without privileges");
}
