#pragma once

/* the project's own token.h, which vireon's reader must not take for its own */
namespace Project { inline char const *token_origin = "the project's xml/token.h"; }
