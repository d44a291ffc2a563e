#pragma once

/*
 * The component's environment as the framework's libc hands it over
 *
 * On the host it holds the configuration text the launcher read, if any.
 * The text is borrowed: it must stay unchanged and readable for as long
 * as the environment is used.
 */

#include "../base/callable.h"
#include "../xml/xml_node.h"

namespace Libc { class Env; }
namespace Ombrel::Host { unsigned config_hand_overs(Libc::Env const &); }


class Libc::Env
{
	private:

		char const    *_config;
		unsigned long  _config_len;
		Ombrel::Xml_node const *_node = nullptr;   /* read already, by the launcher */
		mutable unsigned _hand_overs = 0;

	public:

		using Config_fn = Ombrel::Callable<void, Ombrel::Xml_node const &>::Ft;

		/* environment without configuration */
		Env();

		/* environment whose configuration is the root element of the text */
		Env(char const *config, unsigned long len);

		/* environment whose configuration the launcher read already, from a
		 * text that, like 'config' itself, outlives the environment: a start
		 * reads its configuration once */
		explicit Env(Ombrel::Xml_node const &config);

		Env(Env const &) = delete;
		Env &operator = (Env const &) = delete;

		/**
		 * Call 'fn' once, synchronously, with the configuration node
		 *
		 * 'fn' is not called when there is no configuration, nor when the
		 * text holds no well-formed element (the launcher refuses such a
		 * text before it starts anything).
		 */
		void call_with_config(Config_fn const &fn) const;

		bool has_config() const;

		friend unsigned Ombrel::Host::config_hand_overs(Env const &);
};
