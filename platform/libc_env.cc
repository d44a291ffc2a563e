#include <platform/libc_env.h>

Libc::Env::Env() : _config(nullptr), _config_len(0) { }


Libc::Env::Env(char const *config, unsigned long len)
: _config(config), _config_len(len) { }


bool Libc::Env::has_config() const { return _config != nullptr; }


unsigned Libc::Env::config_hand_overs() const { return _hand_overs; }


void Libc::Env::call_with_config(Config_fn const &fn) const
{
	if (!_config)
		return;

	/* probe before constructing, so a malformed text never throws here */
	if (!Ombrel::Xml_node::Tags(_config, _config_len).valid())
		return;

	_hand_overs++;
	fn(Ombrel::Xml_node(_config, _config_len));
}
