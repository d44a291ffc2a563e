#include <optional>

#include <platform/host.h>
#include <platform/libc_env.h>

Libc::Env::Env() : _config(nullptr), _config_len(0) { }


Libc::Env::Env(char const *config, unsigned long len)
: _config(config), _config_len(len) { }


Libc::Env::Env(Ombrel::Xml_node const &config)
: _config(nullptr), _config_len(0), _node(&config) { }


bool Libc::Env::has_config() const { return _config != nullptr || _node != nullptr; }


unsigned Ombrel::Host::config_hand_overs(Libc::Env const &env) { return env._hand_overs; }


void Libc::Env::call_with_config(Config_fn const &fn) const
{
	if (_node) {
		_hand_overs++;
		fn(*_node);
		return;
	}
	if (!_config)
		return;

	/* one scan: a text without a well-formed element is no configuration */
	std::optional<Ombrel::Xml_node> node;
	try { node.emplace(_config, _config_len); }
	catch (Ombrel::Xml_attribute::Invalid_syntax const &) { return; }

	_hand_overs++;
	fn(*node);
}
